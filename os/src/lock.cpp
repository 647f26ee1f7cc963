/*
 * Polls for an exclusive lock with growing pauses, keeping the file open between tries, since the
 * lock belongs to that open file.
 */
#include "os/lock.h"

#include <algorithm>
#include <thread>

namespace os {

Status LockExclusive(FileSystem& fs, const File& file, std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  // Adding the largest duration to now() would overflow, so an endless wait gets its own deadline.
  const Clock::time_point deadline =
      wait == kWaitForever ? Clock::time_point::max() : Clock::now() + wait;
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    Status tried = fs.TryLock(file);
    if (tried || tried.code() != ErrorCode::kInUse || Clock::now() >= deadline) return tried;
    std::this_thread::sleep_for(pause);
    // Doubles from 200 to 12800 microseconds, then stays at 20000.
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
}

ExclusiveLock::ExclusiveLock(const std::filesystem::path& path, std::chrono::milliseconds wait,
                             FileSystem& fs)
    : fs_(&fs) {
  Result<File> opened = fs.OpenForLocking(path);
  if (!opened) {
    status_ = opened.status();
    return;
  }
  file_ = std::move(*opened);
  status_ = LockExclusive(fs, file_, wait);
  // While busy, the file stays open for TryAgain to use.
  if (!status_ && !busy()) file_.Close();
}

const Status& ExclusiveLock::TryAgain() {
  if (busy()) {
    status_ = fs_->TryLock(file_);
    if (!status_ && !busy()) file_.Close();
  }
  return status_;
}

}  // namespace os
