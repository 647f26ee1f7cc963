#include <filesystem>
#include <optional>
#include <string>

#include "drawsetup/blank_winners_database.h"
#include "drawsetup/setup_handlers.h"
#include "drawsetup/setup_texts.h"
#include "jet/database.h"
#include "os/paths.h"
#include "platform/busy_wait.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "shared/program_files.h"
#include "shared/system_items.h"

namespace drawsetup {
namespace {

// What the operator is told when zj.mdb could not be replaced: what stopped it, so that a full
// disk or a read-only folder is not taken for a draw program that holds the file.
std::string_view ReplaceFailedMessage(jet::ErrorCode cause) {
  switch (cause) {
    case jet::ErrorCode::kInUse:
      return kClearFailedMessage;
    case jet::ErrorCode::kReadOnly:
      return kDatabaseReadOnlyMessage;
    case jet::ErrorCode::kNoSpace:
      return kDiskFullMessage;
    case jet::ErrorCode::kUnsupported:
      return kDatabaseNotAFileMessage;
    default:
      return kDatabaseWriteErrorMessage;
  }
}

}  // namespace

std::string_view ResetWinners() {
  // Removing the old file and writing the blank one are a single atomic replacement, so that no
  // outcome leaves zj.mdb missing or half written: it counts as both file steps at once. It fails,
  // leaving the old file as it was, while a connection (the draw program's) holds the file open.
  const std::filesystem::path database(shared::DatabasePath());
  // Every writer of the folder's files takes its lock for a moment; one that keeps it longer
  // than the short wait fails the reset rather than freezing the window. The lock is released
  // before the log is cleared, whose write takes it again.
  std::optional<os::ExclusiveLock> folderLock;
  if (const auto file = os::FollowLinks(database); file) {
    folderLock.emplace(file->parent_path());
    if (!platform::WaitForLock(*folderLock) && folderLock->busy()) return kClearFailedMessage;
  }
  jet::Status replaced =
      jet::ReplaceDatabaseFile(database, BlankWinnersDatabase(), os::RealFileSystem(),
                               folderLock && folderLock->held() ? &*folderLock : nullptr);
  folderLock.reset();
  if (!replaced.ok()) return ReplaceFailedMessage(replaced.code());

  // With the log left in place the draw program's next start would show it over a full pool, so
  // the operator must hear of it.
  const bool logCleared = platform::WriteSettingsItem(
      shared::SettingsPath(), shared::kWinnersLogItem, shared::kWinnersLogItem, std::nullopt);
  return logCleared ? kClearedMessage : kLogNotClearedMessage;
}

void OnClearWinnersClicked() { platform::ShowMessageBox(std::string(ResetWinners()), 0); }

}  // namespace drawsetup
