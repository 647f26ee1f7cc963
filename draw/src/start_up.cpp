#include "start_up.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "draw_texts.h"
#include "globals.h"
#include "os/memory.h"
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
// come, as the numbers of the pool's tickets they are: a million of them take 4 MB where their
// texts took tens, and the others (above N, no ticket's text) would remove nothing. False when
// the table cannot be read or one of its records cannot.
bool ReadStoredWinners(platform::Recordset& records, std::vector<std::int32_t>& storedWinners) {
  if (!platform::OpenRecordset(records, kSelectStoredWinners, 1)) return false;
  std::string field;
  const std::int32_t count = platform::GetRecordCount(records);
  storedWinners.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t i = 1; i <= count; ++i) {
    if (!platform::ReadFieldText(records, kWinnersColumn, field)) return false;
    if (const auto number = ticketPool.NumberOf(field)) storedWinners.push_back(*number);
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
  std::vector<std::int32_t> storedWinners;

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
  // Reading many stored winners takes a while: the operator sees the window meanwhile.
  window.ShowNow();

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
  ticketPool.RemoveNumbers(std::move(storedWinners));
  platform::CloseRecordset(records);
  platform::CloseConnection(connection);
  // The program runs on with the pool's removed numbers and the log: the memory the read took
  // goes back to the system.
  os::ReturnFreeMemory();
}

}  // namespace draw
