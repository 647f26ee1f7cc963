// The file operations of the system, behind one interface so that tests can stand between the
// code and the disk: the crash tests count the steps that change the disk, fail one of them, or
// cut the power at one and lose what a real machine loses (see os_testing/test_file_system.h).
//
// Steps are the calls that change something on disk: creating, writing, truncating, flushing,
// renaming and removing. The rest (opening, reading, locking, examining) change nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "os/file.h"
#include "os/result.h"

namespace os {

enum class Access { kReadWrite, kReadOnly };

// A file made under a name of its own, and that name.
struct NewFile {
  File file;
  std::filesystem::path path;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing regular file. Anything else (a folder, a FIFO, a device) is refused with
  // kUnsupported, without waiting for a FIFO's other end; a file or volume that refuses the
  // access asked for is kReadOnly; nothing at the path is kNotFound.
  virtual Result<File> OpenExisting(const std::filesystem::path& path, Access access) = 0;
  // Opens a file or folder read-only, only to lock it; a FIFO does not hold the open.
  virtual Result<File> OpenForLocking(const std::filesystem::path& path) = 0;
  // Creates the file, or empties an existing one. A step.
  virtual Result<File> CreateOrTruncate(const std::filesystem::path& path) = 0;
  // Creates a new file beside `target`, in its folder, under a temporary name of its own (see
  // IsTemporaryNameOf). With `permissions` the file gets exactly those bits, whatever the
  // process's umask, and is never open to wider rights in between. A step.
  virtual Result<NewFile> CreateTemporaryBeside(const std::filesystem::path& target,
                                                std::optional<std::uint32_t> permissions) = 0;

  // One try for the exclusive lock on the whole file or folder: kInUse when another open file
  // holds it, in this process or another. LockExclusive (lock.h) waits with it.
  virtual Status TryLock(const File& file) = 0;

  virtual Status ReadAt(const File& file, std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
  // A step.
  virtual Status WriteAt(const File& file, std::uint64_t offset,
                         std::span<const std::uint8_t> bytes) = 0;
  // A step.
  virtual Status Truncate(const File& file, std::uint64_t size) = 0;
  // Flushes the file's data (and the size it needs) to the device. A step.
  virtual Status Flush(const File& file) = 0;
  // Flushes a folder, so that files created, renamed or removed in it stay that way. A step.
  virtual Status FlushFolder(const std::filesystem::path& folder) = 0;
  // A step.
  virtual Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Succeeds also when there was nothing to remove. A step.
  virtual Status Remove(const std::filesystem::path& path) = 0;

  // Whether anything is at the path, a link counting as itself.
  virtual bool Exists(const std::filesystem::path& path) = 0;
  virtual Result<FileIdentity> IdentityOf(const File& file) = 0;
  // kNotFound when nothing is at the path.
  virtual Result<FileIdentity> IdentityOf(const std::filesystem::path& path) = 0;
  virtual Result<std::uint64_t> SizeOf(const File& file) = 0;
  // The file's permission bits (07777).
  virtual Result<std::uint32_t> PermissionsOf(const File& file) = 0;
};

// The real file system, on POSIX calls. Tests derive from it to stand between it and the code.
class PosixFileSystem : public FileSystem {
 public:
  Result<File> OpenExisting(const std::filesystem::path& path, Access access) override;
  Result<File> OpenForLocking(const std::filesystem::path& path) override;
  Result<File> CreateOrTruncate(const std::filesystem::path& path) override;
  Result<NewFile> CreateTemporaryBeside(const std::filesystem::path& target,
                                        std::optional<std::uint32_t> permissions) override;
  Status TryLock(const File& file) override;
  Status ReadAt(const File& file, std::uint64_t offset, std::span<std::uint8_t> bytes) override;
  Status WriteAt(const File& file, std::uint64_t offset,
                 std::span<const std::uint8_t> bytes) override;
  Status Truncate(const File& file, std::uint64_t size) override;
  Status Flush(const File& file) override;
  Status FlushFolder(const std::filesystem::path& folder) override;
  Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Status Remove(const std::filesystem::path& path) override;
  bool Exists(const std::filesystem::path& path) override;
  Result<FileIdentity> IdentityOf(const File& file) override;
  Result<FileIdentity> IdentityOf(const std::filesystem::path& path) override;
  Result<std::uint64_t> SizeOf(const File& file) override;
  Result<std::uint32_t> PermissionsOf(const File& file) override;
};

// The one real file system of the process.
FileSystem& RealFileSystem();

// Whether `name` is one that CreateTemporaryBeside(target) gives: "." + the target's name + "."
// + twelve lowercase hexadecimal digits + ".tmp".
bool IsTemporaryNameOf(std::string_view name, const std::filesystem::path& target);

}  // namespace os
