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
// Only for a caller that holds a FolderLock on the target's folder which every writer of the
// target takes, so that no other writer is still writing one of them. What cannot be listed or
// removed stays.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// An exclusive lock on a folder, held while the object lives, so that read-modify-replace updates
// of a file in it by several processes follow one another instead of undoing each other. Waits
// for a holder to finish; holds nothing when the folder cannot be opened.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Whether the lock is held (false when the folder could not be opened or locked).
  bool Held() const { return handle_ >= 0; }

 private:
  int handle_ = -1;
};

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
