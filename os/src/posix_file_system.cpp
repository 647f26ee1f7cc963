// The file system on POSIX calls, for Linux (glibc 2.36 or later).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "errors.h"
#include "os/file_system.h"
#include "os/random.h"

namespace os {
namespace {

// Temporary names beside a target "name": ".name." + kRandomDigits lowercase hex digits + ".tmp".
constexpr std::size_t kRandomDigits = 12;
constexpr std::string_view kTemporaryEnd = ".tmp";

// CreateTemporaryBeside builds names from this start and IsTemporaryNameOf recognises them by it,
// so both must keep using it: "a.txt" gives ".a.txt.".
std::string TemporaryNameStart(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".";
}

// A fresh name beside the target, so that the final rename stays within one volume.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
  // Each byte yields two digits, high half first: 6 bytes make the 12 digits, and 0x3f becomes
  // "3f".
  std::array<std::uint8_t, kRandomDigits / 2> random{};
  RandomBytes(random);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix;
  for (std::uint8_t byte : random) {
    suffix += kDigits[byte >> 4];
    suffix += kDigits[byte & 0x0f];
  }
  std::filesystem::path name = target;
  name.replace_filename(TemporaryNameStart(target) + suffix + std::string(kTemporaryEnd));
  return name;
}

// pwrite may take only part of the bytes, so the span and the offset advance together until
// nothing is left: if 4 of 10 bytes go out at offset 100, the next call writes 6 at 104.
Status WriteFully(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return Describe("cannot write the file", errno);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return Status::Ok();
}

Result<struct stat> Examine(const File& file) {
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) return Describe("cannot examine a file", errno);
  return info;
}

FileIdentity IdentityFrom(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

// The parent_path of a bare file name is empty, and open rejects an empty path; the current folder
// is meant.
std::filesystem::path FolderName(const std::filesystem::path& folder) {
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  // Without this test, moving a File onto itself would close its descriptor and lose it.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  // With -1 in place a second Close does nothing, rather than closing a number that may since
  // belong to another file.
  fd_ = -1;
}

bool IsTemporaryNameOf(std::string_view name, const std::filesystem::path& target) {
  const std::string start = TemporaryNameStart(target);
  // The exact length comes first, so that start, digits and end cannot overlap and substr stays in
  // range: for "a.txt" it is 7 + 12 + 4 = 23.
  if (name.size() != start.size() + kRandomDigits + kTemporaryEnd.size() ||
      !name.starts_with(start) || !name.ends_with(kTemporaryEnd)) {
    return false;
  }
  const std::string_view digits = name.substr(start.size(), kRandomDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Result<File> PosixFileSystem::OpenExisting(const std::filesystem::path& path, Access access) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer, and nothing may come. It changes
  // nothing for a regular file, and it is taken off again below.
  const int mode = access == Access::kReadOnly ? O_RDONLY : O_RDWR;
  const int fd = ::open(path.c_str(), mode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return Error{"no file at " + path.string(), ErrorCode::kNotFound};
    // Only an open for writing fails on a folder with EISDIR; a read-only open succeeds, and the
    // S_ISDIR check below catches it.
    if (error == EISDIR) {
      return Error{path.string() + " is a folder, not a file", ErrorCode::kUnsupported};
    }
    return Describe("cannot open", path, error);
  }
  File file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Describe("cannot examine", path, errno);
  if (S_ISDIR(info.st_mode)) {
    return Error{path.string() + " is a folder, not a file", ErrorCode::kUnsupported};
  }
  if (!S_ISREG(info.st_mode)) {
    return Error{path.string() + " is not a regular file", ErrorCode::kUnsupported};
  }
  const int status_flags = ::fcntl(fd, F_GETFL);
  // Only O_NONBLOCK is cleared; F_SETFL sets the flags as a whole, so the others are read first
  // and passed back.
  if (status_flags < 0 || ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    return Describe("cannot set up", path, errno);
  }
  return file;
}

Result<File> PosixFileSystem::OpenForLocking(const std::filesystem::path& path) {
  const std::filesystem::path name = FolderName(path);
  // flock needs no write access; O_NONBLOCK keeps a FIFO of that name from holding the open.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Describe("cannot open", name, errno);
  return File(fd);
}

Result<File> PosixFileSystem::CreateOrTruncate(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Describe("cannot create", path, errno);
  return File(fd);
}

Result<NewFile> PosixFileSystem::CreateTemporaryBeside(const std::filesystem::path& target,
                                                       std::optional<std::uint32_t> permissions) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path path = TemporaryNameBeside(target);
    // With permissions of its own, the file is made owner-only first, so that no one opens it
    // in between with wider rights than it gets.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions ? 0600 : 0666);
    if (fd < 0) {
      // O_EXCL makes the open fail if the name is taken, even by a link, so no other file is
      // overwritten; up to 16 random names are tried.
      if (errno == EEXIST) continue;
      return Describe("cannot create", path, errno);
    }
    File file(fd);
    // fchmod sets the bits exactly, since the umask does not apply to it; 07777 lets the
    // permission, set-id and sticky bits through.
    if (permissions && ::fchmod(fd, static_cast<mode_t>(*permissions & 07777)) != 0) {
      // Kept aside because close and unlink may change errno.
      const int error = errno;
      file.Close();
      ::unlink(path.c_str());
      return Describe("cannot set the permissions of", path, error);
    }
    return NewFile{std::move(file), std::move(path)};
  }
  return Error{"cannot find a free name for a new file beside " + target.string()};
}

// flock belongs to the open file description, not to the process: a second open of the same file
// is refused even within the process that holds the lock.
Status PosixFileSystem::TryLock(const File& file) {
  for (;;) {
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) == 0) return Status::Ok();
    if (errno == EINTR) continue;
    // Held through another open: a code of its own lets the caller tell this from a real failure.
    if (errno == EWOULDBLOCK) return Error{"in use", ErrorCode::kInUse};
    return Describe("cannot lock", errno);
  }
}

Status PosixFileSystem::ReadAt(const File& file, std::uint64_t offset,
                               std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t got = ::pread(file.fd(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Describe("cannot read the file", errno);
    }
    // The span is not empty, so 0 means the end of the file. Of 10 bytes, a read of 8 at offset 6
    // gets 4, then 0 at offset 10: an error, with 4 bytes already in the buffer.
    if (got == 0) return Error{"the file ends before the part to read"};
    bytes = bytes.subspan(static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
  return Status::Ok();
}

Status PosixFileSystem::WriteAt(const File& file, std::uint64_t offset,
                                std::span<const std::uint8_t> bytes) {
  return WriteFully(file.fd(), offset, bytes);
}

Status PosixFileSystem::Truncate(const File& file, std::uint64_t size) {
  while (::ftruncate(file.fd(), static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return Describe("cannot set the file's size", errno);
  }
  return Status::Ok();
}

// fdatasync also writes the metadata needed to read the data back, such as a changed size, but not
// the file's name in its folder: that takes FlushFolder.
Status PosixFileSystem::Flush(const File& file) {
  while (::fdatasync(file.fd()) != 0) {
    if (errno != EINTR) return Describe("cannot flush the file", errno);
  }
  return Status::Ok();
}

Status PosixFileSystem::FlushFolder(const std::filesystem::path& folder) {
  const std::filesystem::path name = FolderName(folder);
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Describe("cannot open the folder", name, errno);
  File dir(fd);
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return Describe("cannot flush the folder", name, errno);
  }
  return Status::Ok();
}

// An existing file at the new name is replaced in one step, so others see either the old or the
// new one; across file systems the call fails.
Status PosixFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return Describe("cannot rename " + from.string() + " to", to, errno);
  }
  return Status::Ok();
}

Status PosixFileSystem::Remove(const std::filesystem::path& path) {
  // A name already gone counts as removed. For a link, unlink takes the link itself, not its
  // target.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Describe("cannot remove", path, errno);
  }
  return Status::Ok();
}

bool PosixFileSystem::Exists(const std::filesystem::path& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling link counts as existing. Any failure, not only a
  // missing name, reads as false.
  return ::lstat(path.c_str(), &info) == 0;
}

Result<FileIdentity> PosixFileSystem::IdentityOf(const File& file) {
  Result<struct stat> info = Examine(file);
  if (!info) return info.status();
  return IdentityFrom(*info);
}

Result<FileIdentity> PosixFileSystem::IdentityOf(const std::filesystem::path& path) {
  struct stat info {};
  // stat follows links: a link and its target share one identity.
  if (::stat(path.c_str(), &info) != 0) return Describe("cannot examine", path, errno);
  return IdentityFrom(info);
}

Result<std::uint64_t> PosixFileSystem::SizeOf(const File& file) {
  Result<struct stat> info = Examine(file);
  if (!info) return info.status();
  return static_cast<std::uint64_t>(info->st_size);
}

Result<std::uint32_t> PosixFileSystem::PermissionsOf(const File& file) {
  Result<struct stat> info = Examine(file);
  if (!info) return info.status();
  // Masks off the file type: 0100644 becomes 0644, the form CreateTemporaryBeside takes.
  return static_cast<std::uint32_t>(info->st_mode & 07777);
}

FileSystem& RealFileSystem() {
  static PosixFileSystem real;
  return real;
}

}  // namespace os
