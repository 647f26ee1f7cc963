// POSIX implementation of the engine's operating-system calls.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "os.h"

namespace jet::os {
namespace {

// What kind of failure an errno value is; callers choose their reaction and their message by it.
ErrorCode CodeForErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorCode::kReadOnly;
    case ENOSPC:
    case EDQUOT:
      return ErrorCode::kNoSpace;
    case EWOULDBLOCK:  // a lock or a lease that another open file holds
      return ErrorCode::kInUse;
    case ENOENT:
      return ErrorCode::kNotFound;
    case EISDIR:  // a folder
    case ENXIO:   // a socket, or a FIFO with no reader
    case ELOOP:   // links that do not end
      return ErrorCode::kUnsupported;
    default:
      return ErrorCode::kIo;
  }
}

// The errno value comes in as an argument, so nothing called while the message is built can change
// which error is reported.
Error Describe(const std::string& what, const std::filesystem::path& path, int error) {
  return Error{what + " " + path.string() + ": " + std::strerror(error), CodeForErrno(error)};
}

Error Describe(const std::string& what, int error) {
  return Error{what + ": " + std::strerror(error), CodeForErrno(error)};
}

// The test hook's state. Steps are counted always (cheaply); cuts only when a test asks.
std::atomic<std::uint64_t> steps_taken{0};
// UINT64_MAX stands for no cut: step numbers stay below it, so TakeStep lets them all run.
std::atomic<std::uint64_t> cut_step{UINT64_MAX};
std::atomic<testing::CutMode> cut_mode{testing::CutMode::kPowerCut};
std::mutex observer_mutex;
// Guarded by observer_mutex. The flag below repeats whether it is set, so that calls without an
// observer skip the lock.
std::function<void(testing::Call)> observer;
std::atomic<bool> observing{false};

void Notify(testing::Call call) {
  if (!observing.load()) return;
  // The observer runs from a copy, after the lock is released, so it may itself call ObserveCalls
  // without deadlocking on the mutex.
  std::function<void(testing::Call)> copy;
  {
    std::lock_guard lock(observer_mutex);
    copy = observer;
  }
  // The flag and the function are read at different moments; an observer removed in between leaves
  // an empty copy, and calling that would throw.
  if (copy) copy(call);
}

enum class StepOutcome { kRun, kTorn, kFail };

// Counts one disk-changing step and tells whether the test hook lets it run.
StepOutcome TakeStep(testing::Call call) {
  // With a cut at step 3, steps 0 to 2 run. Under kPowerCut step 3 is torn if it is a write and
  // fails otherwise, and step 4 fails too; under kFailOnce step 3 fails and step 4 runs. The
  // observer is told first, even of a step that is then cut.
  Notify(call);
  const std::uint64_t step = steps_taken.fetch_add(1);
  const std::uint64_t cut = cut_step.load();
  if (step < cut) return StepOutcome::kRun;
  if (cut_mode.load() == testing::CutMode::kFailOnce) {
    return step == cut ? StepOutcome::kFail : StepOutcome::kRun;
  }
  return step == cut && call == testing::Call::kWrite ? StepOutcome::kTorn : StepOutcome::kFail;
}

Error CutOff() { return Error{"input/output error (cut off by test)"}; }

// Files made by CreateUniqueBeside are named: the name beside, this mark, then the process id,
// a counter and a clock reading, each in decimal digits, joined by "-".
constexpr std::string_view kCreatedBesideMark = ".new-";

// With the start "a.mdb.new-", the name "a.mdb.new-4321-0-345678" matches, while
// "a.mdb.new-4321-0" lacks its third number and does not. The caller deletes what matches, so the
// test must stay as strict as the names CreateUniqueBeside builds.
bool IsCreatedBesideName(std::string_view name, std::string_view start) {
  if (!name.starts_with(start)) return false;
  name.remove_prefix(start.size());
  for (int field = 0; field < 3; ++field) {
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0) return false;
    name.remove_prefix(digits);
    if (field < 2) {
      if (!name.starts_with('-')) return false;
      name.remove_prefix(1);
    }
  }
  // Anything after the third number, such as ".bak", makes it some other file's name.
  return name.empty();
}

// pwrite may take fewer bytes than it was given, so the rest is written from where it stopped. An
// error can leave the earlier bytes in the file.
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

Result<File> OpenWithFlags(const std::filesystem::path& path, int flags, const char* what) {
  // The step is taken before the open, so a cut one neither creates nor empties the file.
  if (TakeStep(testing::Call::kCreate) != StepOutcome::kRun) return CutOff();
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return Describe(what, path, errno);
  return File(fd);
}

}  // namespace

// Closes the file held so far, which also gives up its lock, then takes over the descriptor. The
// source is left at -1 so that its destructor does not close what this object now owns.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  // A second Close, or the destructor after one, must not close a number the system may have given
  // to another file by then.
  fd_ = -1;
}

Result<File> OpenExisting(const std::filesystem::path& path, Access access, bool& read_only) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer, and nothing may come. It changes
  // nothing for a regular file, and it is taken off again below.
  constexpr int kFlags = O_NONBLOCK | O_CLOEXEC;
  read_only = access == Access::kReadOnly;
  int fd = -1;
  if (!read_only) {
    fd = ::open(path.c_str(), O_RDWR | kFlags);
    // EACCES, EPERM and EROFS all count as refused writing and lead to the second open below. If
    // that fails as well, its error is the one reported.
    if (fd < 0 && CodeForErrno(errno) == ErrorCode::kReadOnly) read_only = true;
  }
  if (read_only) fd = ::open(path.c_str(), O_RDONLY | kFlags);
  if (fd < 0) {
    // Building the messages below may change errno, so it is kept first.
    const int error = errno;
    if (error == ENOENT) return Error{"no database file at " + path.string(), ErrorCode::kNotFound};
    if (error == EISDIR) {
      return Error{path.string() + " is a folder, not a database file", ErrorCode::kUnsupported};
    }
    return Describe("cannot open", path, error);
  }
  // From here on the descriptor has an owner, and every early return closes it.
  File file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Describe("cannot examine", path, errno);
  // A read-only open of a folder succeeds, so the EISDIR case above does not catch it.
  if (S_ISDIR(info.st_mode)) {
    return Error{path.string() + " is a folder, not a database file", ErrorCode::kUnsupported};
  }
  if (!S_ISREG(info.st_mode)) {
    return Error{path.string() + " is not a regular file", ErrorCode::kUnsupported};
  }
  // The flags are read first so that only O_NONBLOCK is cleared and the others stay.
  const int status_flags = ::fcntl(fd, F_GETFL);
  if (status_flags < 0 || ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    return Describe("cannot set up", path, errno);
  }
  return file;
}

Result<File> CreateNew(const std::filesystem::path& path) {
  // O_EXCL makes the check and the creation one operation: of two callers racing for the same
  // name, only one gets the file.
  return OpenWithFlags(path, O_RDWR | O_CREAT | O_EXCL, "cannot create");
}

Result<File> CreateUniqueBeside(const std::filesystem::path& beside, std::filesystem::path& path,
                                std::optional<std::uint32_t> permissions) {
  static std::atomic<std::uint32_t> counter{0};
  const auto clock =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = beside;
    // The suffix is appended to the file name itself, so the new file lands in the same folder.
    // For "a.mdb", process 4321, counter 0 and a clock reading of 12345678, the name is
    // "a.mdb.new-4321-0-345678". IsCreatedBesideName must be changed along with this form.
    path += std::string(kCreatedBesideMark) + std::to_string(::getpid()) + "-" +
            std::to_string(counter.fetch_add(1)) + "-" + std::to_string(clock % 1000000);
    // Each attempt counts as a step of its own, so a name already taken shifts the numbers of
    // later steps.
    if (TakeStep(testing::Call::kCreate) != StepOutcome::kRun) return CutOff();
    // With permissions of its own, the file is made owner-only first, so that no one opens it
    // in between with wider rights than it gets.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions ? 0600 : 0666);
    if (fd >= 0) {
      File file(fd);
      // fchmod ignores the umask, unlike the mode given to open, so the file ends up with exactly
      // the bits asked for.
      if (permissions && ::fchmod(fd, static_cast<mode_t>(*permissions & 07777)) != 0) {
        // Closing and unlinking may overwrite errno. The unlink is made directly, not through
        // Remove, so this cleanup is not counted as a step.
        const int error = errno;
        file.Close();
        ::unlink(path.c_str());
        return Describe("cannot set the permissions of", path, error);
      }
      return file;
    }
    // Only a taken name is worth another try, and the next attempt draws a new counter value;
    // other errors would just repeat.
    if (errno != EEXIST) return Describe("cannot create", path, errno);
  }
  return Error{"cannot find a free name for a new file beside " + beside.string()};
}

void RemoveLeftCreatedBeside(const std::filesystem::path& beside) {
  std::filesystem::path folder = beside.parent_path();
  // A bare file name has no parent path, which means the current folder.
  if (folder.empty()) folder = ".";
  const std::string start = beside.filename().string() + std::string(kCreatedBesideMark);
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  // The error_code forms keep the iterator from throwing. A folder that cannot be opened, or an
  // error midway, ends the loop, and files not yet reached stay.
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    std::error_code ignored;
    // A link or a folder of that name is none of ours.
    if (IsCreatedBesideName(name, start) &&
        entries->symlink_status(ignored).type() == std::filesystem::file_type::regular) {
      (void)Remove(entries->path());
    }
  }
}

Result<File> CreateOrTruncate(const std::filesystem::path& path) {
  return OpenWithFlags(path, O_RDWR | O_CREAT | O_TRUNC, "cannot create");
}

bool Exists(const std::filesystem::path& path) {
  struct stat info {};
  // lstat looks at the name itself, so a link whose target is gone still counts as existing. Any
  // failure, not just a missing name, gives false.
  return ::lstat(path.c_str(), &info) == 0;
}

Result<std::filesystem::path> FollowLinks(const std::filesystem::path& path) {
  constexpr int kMostLinks = 40;  // as many as the system itself follows in one path
  std::filesystem::path current = path;
  // The loop examines up to 41 names: the one given and one after each of 40 links. If the last is
  // still a link, the chain counts as endless. Only links in the final name are followed here;
  // lstat resolves those in the folders before it.
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return current;  // the name that a write creates
      return Describe("cannot examine", current, errno);
    }
    if (!S_ISLNK(info.st_mode)) return current;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return Describe("cannot read the link", current, error.value());
    // A relative target counts from the link's own folder.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return Error{"too many links from " + path.string(), ErrorCode::kUnsupported};
}

// Asks the open descriptor, so the answer stays with this file even if its path is renamed or
// replaced meanwhile.
Result<FileIdentity> IdentityOf(const File& file) {
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) return Describe("cannot examine a file", errno);
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

Result<FileIdentity> IdentityOf(const std::filesystem::path& path, bool& missing) {
  struct stat info {};
  missing = false;
  // stat follows links, so a link and its target give the same identity. Comparing this with the
  // identity of an open file shows whether the path still leads to it.
  if (::stat(path.c_str(), &info) != 0) {
    missing = errno == ENOENT;
    return Describe("cannot examine", path, errno);
  }
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

Result<std::uint64_t> SizeOf(const File& file) {
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) return Describe("cannot examine a file", errno);
  return static_cast<std::uint64_t>(info.st_size);
}

Result<std::uint32_t> PermissionsOf(const File& file) {
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) return Describe("cannot examine a file", errno);
  // st_mode also holds the file type; the mask leaves the permission, set-id and sticky bits.
  return static_cast<std::uint32_t>(info.st_mode & 07777);
}

FolderLock::FolderLock(const std::filesystem::path& folder) {
  const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
  // Until the lock is obtained the descriptor stays in this local, so the early returns close it
  // and held() stays false. Callers have to ask held(), since a failure is not reported otherwise.
  File opened(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.is_open()) return;
  // The wait has no time limit; a signal only restarts it.
  while (::flock(opened.fd(), LOCK_EX) != 0) {
    if (errno != EINTR) return;
  }
  folder_ = std::move(opened);
}

// flock locks belong to the open file description, so two opens of the same file exclude each
// other within one process as well as across processes, and a read-only descriptor can hold it.
Status LockExclusive(const File& file, std::chrono::milliseconds wait, bool& busy) {
  using Clock = std::chrono::steady_clock;
  // A steady clock keeps the wait right when the system time is changed.
  const auto deadline = Clock::now() + wait;
  // The pause doubles from 0.2 ms up to 12.8 ms and then stays at 20 ms, so a short hold is
  // noticed soon and a long one costs little processor time.
  auto pause = std::chrono::microseconds(200);
  busy = false;
  for (;;) {
    // Attempts are shown to the observer but take no step, as locking changes nothing on disk.
    Notify(testing::Call::kLockAttempt);
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) == 0) return Status::Ok();
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return Describe("cannot lock the database file", errno);
    // The deadline is checked after an attempt, so a zero wait still tries once. The last pause
    // may run past the deadline, and one more attempt follows it.
    if (Clock::now() >= deadline) {
      busy = true;
      return Error{"database in use", ErrorCode::kInUse};
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
}

// Fills the whole span or fails, and after a failure the span may be partly overwritten. pread
// leaves the file's shared position alone.
Status ReadAt(const File& file, std::uint64_t offset, std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t got = ::pread(file.fd(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Describe("cannot read the file", errno);
    }
    // Zero bytes means the end of the file; without this check the loop would never finish.
    if (got == 0) return Error{"the file ends before the part to read"};
    bytes = bytes.subspan(static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
  return Status::Ok();
}

Status WriteAt(const File& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  switch (TakeStep(testing::Call::kWrite)) {
    case StepOutcome::kRun:
      return WriteFully(file.fd(), offset, bytes);
    // The first half really reaches the file: of 4096 bytes, 2048 are written, and the caller
    // still gets an error.
    case StepOutcome::kTorn:
      (void)WriteFully(file.fd(), offset, bytes.first(bytes.size() / 2));
      return CutOff();
    case StepOutcome::kFail:
      break;
  }
  return CutOff();
}

Status Truncate(const File& file, std::uint64_t size) {
  if (TakeStep(testing::Call::kTruncate) != StepOutcome::kRun) return CutOff();
  // This also grows a file: when the size is beyond the current end, the added part reads as
  // zeros.
  while (::ftruncate(file.fd(), static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return Describe("cannot set the file's size", errno);
  }
  return Status::Ok();
}

Status Flush(const File& file) {
  if (TakeStep(testing::Call::kFlush) != StepOutcome::kRun) return CutOff();
  while (::fdatasync(file.fd()) != 0) {
    if (errno != EINTR) return Describe("cannot flush the file", errno);
  }
  return Status::Ok();
}

Status FlushFolder(const std::filesystem::path& folder) {
  // Counted and observed as kFlush, just like the flush of a file, so a test sees both in one
  // sequence.
  if (TakeStep(testing::Call::kFlush) != StepOutcome::kRun) return CutOff();
  const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Describe("cannot open the folder", name, errno);
  File dir(fd);
  // A rename or a new name lives in the folder's own data, which flushing the file alone need not
  // cover.
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return Describe("cannot flush the folder", name, errno);
  }
  return Status::Ok();
}

Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (TakeStep(testing::Call::kRename) != StepOutcome::kRun) return CutOff();
  // An existing file at the new name is replaced in one operation, so others see either the old
  // file or the new one there.
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return Describe("cannot rename " + from.string() + " to", to, errno);
  }
  return Status::Ok();
}

Status Remove(const std::filesystem::path& path) {
  if (TakeStep(testing::Call::kRemove) != StepOutcome::kRun) return CutOff();
  // ENOENT counts as done, so a removal can be repeated after an interruption.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Describe("cannot remove", path, errno);
  }
  return Status::Ok();
}

namespace testing {
// Restarts only the numbering; a cut set earlier stays and applies to the new numbers.
void ResetSteps() { steps_taken.store(0); }
std::uint64_t StepsTaken() { return steps_taken.load(); }
void CutAtStep(std::uint64_t step, CutMode mode) {
  // The mode is stored before the step, and TakeStep reads them in the opposite order, so a thread
  // that sees the new cut also sees its mode.
  cut_mode.store(mode);
  cut_step.store(step);
}
void NoCut() { cut_step.store(UINT64_MAX); }
void ObserveCalls(std::function<void(Call)> new_observer) {
  std::lock_guard lock(observer_mutex);
  // The flag is taken before the move, because a moved-from function no longer tells whether it
  // held anything.
  observing.store(static_cast<bool>(new_observer));
  observer = std::move(new_observer);
}
}  // namespace testing

}  // namespace jet::os
