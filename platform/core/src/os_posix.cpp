// The operating-system calls of the platform layer, for Linux (glibc 2.36 or later).
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/os.h"

namespace platform::os {

namespace {

// Reads errno, so it has to run before any cleanup call that could change it.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Closes the descriptor on every path out of a scope.
class FileDescriptor {
 public:
  // Takes ownership of `fd`; nobody else may close it.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    // Forgotten before the close, even one that fails, so that the destructor cannot close the
    // same number again after the system has given it to another file.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// write may take fewer bytes than offered, so the loop goes on from where it stopped: if 6 of 10
// bytes are taken, the next call offers the last 4. A call interrupted by a signal is repeated.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Temporary names beside a target "name": ".name." + kRandomDigits lowercase hex digits + ".tmp".
constexpr std::size_t kRandomDigits = 12;
constexpr std::string_view kTemporaryEnd = ".tmp";

std::string TemporaryNameStart(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".";
}

// A fresh name beside the target, so that the final rename stays within one file system.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
  // Each byte becomes two hex digits, so 6 random bytes give the 12 digits.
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

// Whether `name` is one that TemporaryNameBeside(target) can give.
bool IsTemporaryNameOf(std::string_view name, const std::filesystem::path& target) {
  const std::string start = TemporaryNameStart(target);
  // The exact length is checked first, so the start and the end cannot overlap and the 12
  // characters between them are all there is left to test. For a target "data" that is 6 + 12 + 4
  // = 22 characters.
  if (name.size() != start.size() + kRandomDigits + kTemporaryEnd.size() ||
      !name.starts_with(start) || !name.ends_with(kTemporaryEnd)) {
    return false;
  }
  const std::string_view digits = name.substr(start.size(), kRandomDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::filesystem::path ExecutableFile() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::filesystem::path ExecutableFolder() {
  const std::filesystem::path exe = ExecutableFile();
  std::error_code error;
  if (exe.empty()) return std::filesystem::current_path(error);
  return exe.parent_path();
}

FileRead ReadRegularFile(const std::filesystem::path& path, std::string& content) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer, and nothing may come.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return errno == ENOENT ? FileRead::kAbsent : FileRead::kUnreadable;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileRead::kUnreadable;
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return FileRead::kUnreadable;
  }
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileRead::kUnreadable;
    }
    if (n == 0) return FileRead::kRead;
    content.append(chunk, static_cast<std::size_t>(n));
  }
}

std::optional<std::filesystem::path> FollowLinks(const std::filesystem::path& path) {
  constexpr int kMostLinks = 40;  // as many as the system itself follows in one path
  std::filesystem::path current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return current;  // the name that a write creates
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) return current;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return std::nullopt;
    // A relative target counts from the link's own folder.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return std::nullopt;
}

bool ReplaceFileAtomically(const std::filesystem::path& linkOrFile,
                           std::span<const std::uint8_t> bytes, std::string* error) {
  const std::optional<std::filesystem::path> followed = FollowLinks(linkOrFile);
  if (!followed) {
    SetError(error, "cannot follow the links from " + linkOrFile.string());
    return false;
  }
  const std::filesystem::path& target = *followed;

  // The replacement keeps the permissions of the file it replaces. It is a new file, which a
  // writable folder would let through, so the old file's own write permission is asked here.
  mode_t mode = 0666;
  bool keepMode = false;
  {
    FileDescriptor existing(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (existing.get() >= 0) {
      struct stat info {};
      if (::fstat(existing.get(), &info) != 0) {
        SetError(error, ErrnoText("cannot examine the file"));
        return false;
      }
      if (!S_ISREG(info.st_mode)) {
        SetError(error, target.string() + " is not a regular file");
        return false;
      }
      mode = info.st_mode & 07777;
      keepMode = true;
    } else if (errno != ENOENT) {
      // EACCES, EPERM or EROFS: the file may not be written; EISDIR, ENXIO: no regular file.
      SetError(error, ErrnoText("cannot write the file"));
      return false;
    }
  }

  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = TemporaryNameBeside(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    SetError(error, ErrnoText("cannot create a temporary file"));
    return false;
  }
  FileDescriptor file(fd);
  auto fail = [&](const char* what) {
    SetError(error, ErrnoText(what));
    file.Close();
    ::unlink(temporary.c_str());
    return false;
  };
  if (keepMode && ::fchmod(file.get(), mode) != 0) return fail("cannot set the file mode");
  if (!WriteAll(file.get(), bytes)) return fail("cannot write the temporary file");
  if (::fsync(file.get()) != 0) return fail("cannot flush the temporary file");
  if (!file.Close()) return fail("cannot close the temporary file");
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail("cannot replace the file");

  // Make the rename itself durable; the new content is already complete either way.
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

void RemoveStaleTemporaries(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  // An error, whether in opening the folder or in moving to the next entry, ends the loop quietly.
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::filesystem::directory_entry& entry = *entries;
    std::error_code ignored;
    // A link or a folder of that name is none of ours.
    if (IsTemporaryNameOf(entry.path().filename().string(), target) &&
        entry.symlink_status(ignored).type() == std::filesystem::file_type::regular) {
      ::unlink(entry.path().c_str());
    }
  }
}

ExclusiveLock::ExclusiveLock(const std::filesystem::path& path) {
  const std::filesystem::path name = path.empty() ? std::filesystem::path(".") : path;
  // Non-blocking, so that a FIFO of that name cannot hold the open; flock needs no write access.
  handle_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (handle_ < 0) return;
  state_ = LockState::kBusy;
  TryAgain();
}

LockState ExclusiveLock::TryAgain() {
  if (state_ != LockState::kBusy) return state_;
  while (::flock(handle_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return state_;
    ::close(handle_);
    handle_ = -1;
    return state_ = LockState::kUnavailable;
  }
  return state_ = LockState::kHeld;
}

ExclusiveLock::~ExclusiveLock() {
  if (handle_ >= 0) ::close(handle_);  // closing releases the lock
}

void RandomBytes(std::span<std::uint8_t> out) { ::arc4random_buf(out.data(), out.size()); }

std::uint32_t RandomBelow(std::uint64_t count) {
  // 2^32 does not fit the 32-bit bound of arc4random_uniform: the cast below would turn it into 0.
  if (count > 0xffffffffu) return ::arc4random();  // the whole 32-bit range
  if (count <= 1) return 0;
  return ::arc4random_uniform(static_cast<std::uint32_t>(count));
}

void ReturnFreeMemory() { ::malloc_trim(0); }

}  // namespace platform::os
