// Exclusive operating-system locks on files and folders. A lock belongs to the open file it was
// taken through: two opens of one file exclude each other within one process as well as across
// processes, and the system drops the lock when the file closes or the process ends, however it
// ends.
#pragma once

#include <chrono>
#include <filesystem>

#include "os/file_system.h"
#include "os/result.h"

namespace os {

// A wait that does not end until the lock is had.
inline constexpr std::chrono::milliseconds kWaitForever = std::chrono::milliseconds::max();

// Takes the exclusive lock on the open file, trying again until `wait` has passed; with a zero
// wait it tries once. kInUse when another open file held it all along.
Status LockExclusive(FileSystem& fs, const File& file, std::chrono::milliseconds wait);

// An exclusive lock on a file or a folder, held while the object lives. The file or folder is
// opened read-only and never changed; its mere presence means nothing. Writers of the files in
// a folder that take its lock follow one another. A second lock of the same path waits even
// within one process, so they never nest.
class ExclusiveLock {
 public:
  // Tries to take the lock on `path`, waiting up to `wait` for another holder.
  explicit ExclusiveLock(const std::filesystem::path& path,
                         std::chrono::milliseconds wait = std::chrono::milliseconds(0),
                         FileSystem& fs = RealFileSystem());

  // Ok while this object holds the lock; kInUse while another holder has it; another code when
  // the path cannot be opened or locked.
  const Status& status() const { return status_; }
  bool held() const { return status_.ok(); }
  // Another holder had it at the last try.
  bool busy() const { return !status_.ok() && status_.code() == ErrorCode::kInUse; }
  // Tries once more while busy; otherwise changes nothing. Returns the status after.
  const Status& TryAgain();

 private:
  FileSystem* fs_;
  File file_;
  Status status_;
};

}  // namespace os
