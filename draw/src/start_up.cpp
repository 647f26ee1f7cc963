#include "start_up.h"

#include <string>
#include <vector>

#include "draw_texts.h"
#include "globals.h"
#include "platform/database.h"
#include "platform/hot_key.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/text_number.h"
#include "program_files.h"
#include "start_sequence.h"

namespace draw {

void OnMainWindowCreated(DrawControls& window) {
  std::vector<std::string> storedWinners;
  std::string field;

  // Neither registration is tested: a key that cannot be registered simply never acts.
  hotKeyStartId = window.RegisterHotKey(platform::kModifierNone, platform::kVirtualKeyF1);
  hotKeyStopId = window.RegisterHotKey(platform::kModifierNone, platform::kVirtualKeyF2);

  // The company name stands centred across the whole window.
  window.SetCompanyLabelWidth(window.WindowWidth());
  window.SetCompanyName(
      platform::ReadSettingsItem(SettingsPath(), kCompanyNameItem, kCompanyNameItem));
  totalParticipantsText =
      platform::ReadSettingsItem(SettingsPath(), kTicketCountItem, kTicketCountItem);
  window.SetLogContent(
      platform::ReadSettingsItem(SettingsPath(), kWinnersLogItem, kWinnersLogItem));

  ticketPool.BuildTicketPool(platform::TicketCountFromText(totalParticipantsText));

  platform::DatabaseConnection& connection = window.Connection();
  platform::Recordset& records = window.Records();
  if (!platform::OpenConnection(connection, DatabasePath(), "")) {
    platform::ShowMessageBox(std::string(kDatabaseErrorMessage), 0);
    EndProgram(0);
    return;
  }
  platform::AttachRecordset(records, connection);
  // A database without the winners table leaves the count at 0: no stored winner is excluded.
  platform::OpenRecordset(records, kSelectStoredWinners, 1);
  const std::int32_t count = platform::GetRecordCount(records);
  for (std::int32_t i = 1; i <= count; ++i) {
    platform::ReadFieldText(records, kWinnersColumn, field);
    storedWinners.push_back(field);
    platform::MoveNextRecord(records);
  }
  // Only the database decides which numbers are out; the winners log plays no part.
  for (const std::string& winner : storedWinners) ticketPool.RemoveTicket(winner);
  platform::CloseRecordset(records);
  platform::CloseConnection(connection);
}

}  // namespace draw
