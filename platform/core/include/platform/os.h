// Every operating-system call of the system, in one place so that a port touches one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace platform::os {

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

// What a read of a whole file found.
enum class FileRead { kAbsent, kRead, kUnreadable };

// Reads the whole file at `path` into `content`. Only a regular file is read: anything else (a
// folder, a FIFO, a device) is kUnreadable, found without waiting for a FIFO's other end.
FileRead ReadRegularFile(const std::filesystem::path& path, std::string& content);

// The file that `path` names once its symbolic links are followed, a bounded number of them; the
// last name need not exist. Nullopt when the chain does not end or a link cannot be read.
std::optional<std::filesystem::path> FollowLinks(const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `target`, flushes it to disk, and renames it over
// `target`. A symbolic link at `target` is followed: the file it names is replaced, in its own
// folder, and the link stays. The replacement keeps the permission bits of the file it replaces.
// A file that the user may not write, or that is not a regular file, is not replaced. On failure
// `target` is untouched and `error` tells why.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           std::string* error = nullptr);

// Removes the temporary files that ReplaceFileAtomically left beside `target` (the file itself,
// its links followed) when it was cut off (the process killed, the power lost) between creating
// one and renaming it: the regular files whose names have exactly the form of its temporary names
// for this target, and nothing else.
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

// Gives the memory that the allocator holds free back to the system: for a program that has
// just finished a large piece of work (the draw program's start-up reading many winners) and
// runs on with far less.
void ReturnFreeMemory();

}  // namespace platform::os
