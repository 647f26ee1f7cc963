// Every operating-system call of the system, in one place so that a port touches one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace platform::os {

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

// Writes `bytes` to a temporary file beside `target`, flushes it to disk, and renames it over
// `target`. On failure `target` is untouched and `error` tells why.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           std::string* error = nullptr);

// Removes the temporary files that ReplaceFileAtomically left beside `target` when it was cut off
// (the process killed, the power lost) between creating one and renaming it: the regular files
// whose names have exactly the form of its temporary names for this target, and nothing else.
// Only for a caller that holds an ExclusiveLock on the target's folder which every writer of the
// target takes, so that no other writer is still writing one of them. What cannot be listed or
// removed stays.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// What a try for an exclusive lock found.
enum class LockState {
  kHeld,         // this object holds the lock
  kBusy,         // another holder has it, in this process or another
  kUnavailable,  // the file or folder cannot be opened or locked (missing, not permitted)
};

// An exclusive operating-system lock on a file or a folder, tried without waiting and held while
// the object lives. The system drops it when the process ends, however it ends. The file or
// folder is opened read-only and never changed; its mere presence means nothing. Each object is
// a holder of its own, so two objects on one path exclude each other in one process too.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const std::filesystem::path& path);
  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  // Tries once more while the lock is busy; otherwise nothing changes. Returns the state after.
  LockState TryAgain();
  LockState State() const { return state_; }
  bool Held() const { return state_ == LockState::kHeld; }

 private:
  int handle_ = -1;
  LockState state_ = LockState::kUnavailable;
};

// The running executable file itself.
std::filesystem::path ExecutableFile();

// Fills `out` from the system's cryptographic generator.
void RandomBytes(std::span<std::uint8_t> out);

// A uniform value in [0, count) from the system's cryptographic generator, without modulo bias.
// `count` is 1 to 2^32.
std::uint32_t RandomBelow(std::uint64_t count);

}  // namespace platform::os
