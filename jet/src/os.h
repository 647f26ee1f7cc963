// The engine's few operating-system calls: files by descriptor, the whole-file lock, flushes,
// renames. Everything that touches the OS goes through here, so a port touches one file.
//
// Every call that changes something on disk (write, flush, truncate, rename, remove, create)
// counts as one step for the test hook below, which can cut the steps off at any point.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "jet/result.h"

namespace jet::os {

// An open file; closing it releases its lock.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool is_open() const { return fd_ >= 0; }
  void Close();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// What names a file on its volume, whatever path reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

enum class Access { kReadWrite, kReadOnly };

// Opens an existing regular file. kReadWrite falls back to read-only when the file or its volume
// refuses writing; `read_only` tells which it got. Anything but a regular file (a folder, a FIFO,
// a device) is refused with kUnsupported, without waiting for a FIFO's other end.
Result<File> OpenExisting(const std::filesystem::path& path, Access access, bool& read_only);
// Creates a new file; fails when it exists already.
Result<File> CreateNew(const std::filesystem::path& path);
// Creates a new file with a name of its own in the folder of `beside`; `path` gets its name.
// With `permissions` the file gets exactly those bits, whatever the process's umask. Only for a
// caller that holds a FolderLock on that folder, which RemoveLeftCreatedBeside relies on.
Result<File> CreateUniqueBeside(const std::filesystem::path& beside, std::filesystem::path& path,
                                std::optional<std::uint32_t> permissions = std::nullopt);
// Removes the files that CreateUniqueBeside(beside) made and that no one renamed or removed,
// because their creator was killed in between: the regular files whose names have exactly the
// form it gives, and nothing else. Only under a FolderLock on their folder, so that no creator
// is still writing one. What cannot be listed or removed stays.
void RemoveLeftCreatedBeside(const std::filesystem::path& beside);
// Creates the file, or empties an existing one.
Result<File> CreateOrTruncate(const std::filesystem::path& path);

bool Exists(const std::filesystem::path& path);
// The file that `path` names once its symbolic links are followed, a bounded number of them; the
// last name need not exist. A chain of links that does not end is kUnsupported.
Result<std::filesystem::path> FollowLinks(const std::filesystem::path& path);
Result<FileIdentity> IdentityOf(const File& file);
// An error also when nothing is at the path (`missing` is then true).
Result<FileIdentity> IdentityOf(const std::filesystem::path& path, bool& missing);
Result<std::uint64_t> SizeOf(const File& file);
// The file's permission bits (07777).
Result<std::uint32_t> PermissionsOf(const File& file);

// An exclusive lock on a folder, held while the object lives, so that the writers of files in it
// that take it follow one another. Waits for a holder to finish; holds nothing when the folder
// cannot be opened or locked. A second lock of the same folder waits even within one process, so
// they never nest.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  bool held() const { return folder_.is_open(); }

 private:
  File folder_;
};

// Takes the exclusive lock on the whole file, trying again until `wait` has passed; with a zero
// wait it tries once. `busy` is true when another open file held the lock all along.
Status LockExclusive(const File& file, std::chrono::milliseconds wait, bool& busy);

Status ReadAt(const File& file, std::uint64_t offset, std::span<std::uint8_t> bytes);
Status WriteAt(const File& file, std::uint64_t offset, std::span<const std::uint8_t> bytes);
Status Truncate(const File& file, std::uint64_t size);
// Flushes the file's data (and the size it needs) to the device.
Status Flush(const File& file);
// Flushes a folder, so that files created, renamed or removed in it stay that way.
Status FlushFolder(const std::filesystem::path& folder);
Status Rename(const std::filesystem::path& from, const std::filesystem::path& to);
// Succeeds also when there was nothing to remove.
Status Remove(const std::filesystem::path& path);

// Test hook. Steps are the disk-changing calls above, numbered from 0 since the last
// ResetSteps. A cut at step n makes that step and everything after it fail:
//  - kPowerCut: step n does half its work when it is a write (a torn write) and fails; every later
//    step fails too, as if the machine had stopped there;
//  - kFailOnce: only step n fails (an I/O error), later steps work again.
namespace testing {
enum class CutMode { kPowerCut, kFailOnce };
void ResetSteps();
std::uint64_t StepsTaken();
void CutAtStep(std::uint64_t step, CutMode mode);
void NoCut();

enum class Call { kLockAttempt, kWrite, kFlush, kTruncate, kRename, kRemove, kCreate };
// Called before each of these calls, on the calling thread; an empty function stops it.
void ObserveCalls(std::function<void(Call)> observer);
}  // namespace testing

}  // namespace jet::os
