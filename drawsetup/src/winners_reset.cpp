#include <filesystem>
#include <optional>
#include <string>

#include "draw/system_items.h"
#include "drawsetup/blank_winners_database.h"
#include "drawsetup/program_files.h"
#include "drawsetup/setup_handlers.h"
#include "drawsetup/setup_texts.h"
#include "jet/database.h"
#include "platform/message_box.h"
#include "platform/settings.h"

namespace drawsetup {

void OnClearWinnersClicked() {
  int successes = 0;
  // Removing the old file and writing the blank one are a single atomic replacement, so that no
  // outcome leaves zj.mdb missing or half written: it counts as both file steps at once. It fails,
  // leaving the old file as it was, while a connection (the draw program's) holds the file open.
  const jet::Status replaced =
      jet::ReplaceDatabaseFile(std::filesystem::path(DatabasePath()), BlankWinnersDatabase());
  if (replaced.ok()) successes += 2;

  if (successes == 2) {
    platform::WriteSettingsItem(SettingsPath(), draw::kWinnersLogItem, draw::kWinnersLogItem,
                                std::nullopt);
    platform::ShowMessageBox(std::string(kClearedMessage), 0);
  } else {
    platform::ShowMessageBox(std::string(kClearFailedMessage), 0);
  }
}

}  // namespace drawsetup
