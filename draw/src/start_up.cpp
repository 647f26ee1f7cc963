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
#include "shared/program_files.h"
#include "shared/system_items.h"
#include "start_sequence.h"

namespace draw {

// From the module that both programs share.
using shared::DatabasePath;
using shared::kCompanyNameItem;
using shared::kSelectStoredWinners;
using shared::kTicketCountItem;
using shared::kWinnersColumn;
using shared::kWinnersLogItem;
using shared::SettingsPath;

namespace {

// Appends the winners stored in the winners table to `storedWinners`, in the order the records
// come. False when the table cannot be read or one of its records cannot.
bool ReadStoredWinners(platform::Recordset& records, std::vector<std::string>& storedWinners) {
  if (!platform::OpenRecordset(records, kSelectStoredWinners, 1)) return false;
  std::string field;
  const std::int32_t count = platform::GetRecordCount(records);
  for (std::int32_t i = 1; i <= count; ++i) {
    if (!platform::ReadFieldText(records, kWinnersColumn, field)) return false;
    storedWinners.push_back(field);
    platform::MoveNextRecord(records);
  }
  return true;
}

void EndWithDatabaseError() {
  platform::ShowMessageBox(std::string(kDatabaseErrorMessage), 0);
  EndProgram(0);
}

}  // namespace

void OnMainWindowCreated(DrawControls& window) {
  std::vector<std::string> storedWinners;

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
    EndWithDatabaseError();
    return;
  }
  platform::AttachRecordset(records, connection);
  // Winners that cannot be read would stay in the pool and could win again: a file without the
  // winners table, or with rows that cannot be read, is as unusable as one that does not open.
  if (!ReadStoredWinners(records, storedWinners)) {
    platform::CloseRecordset(records);
    platform::CloseConnection(connection);
    EndWithDatabaseError();
    return;
  }
  // Only the database decides which numbers are out; the winners log plays no part.
  for (const std::string& winner : storedWinners) ticketPool.RemoveTicket(winner);
  platform::CloseRecordset(records);
  platform::CloseConnection(connection);
}

}  // namespace draw
