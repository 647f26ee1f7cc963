/*
 * Stands between a test and the real file system and keeps a record of what the disk would hold
 * after a power loss. Before a write, truncate, create, rename or remove, the file or folder
 * concerned is met, which records its current state as flushed unless it is known already.
 * TakeStep then notifies the observer, counts the step and decides whether it runs. Successful
 * flushes move the record forward, and a power cut makes Drop put the recorded state back. One
 * mutex guards the counters, the cut settings and the Disk; TakeStep locks it itself, so callers
 * release it first.
 */
#include "os_testing/test_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace os::testing {
namespace {

Error CutOff() { return Error{"input/output error (cut off by test)"}; }

// The path that the descriptor's file has now.
std::filesystem::path PathOf(const File& file) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file.fd()), error);
}

std::vector<std::uint8_t> ContentAt(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path FolderKey(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::absolute(folder.empty() ? "." : folder, error).lexically_normal();
}

bool IdentityAt(const std::filesystem::path& path, FileIdentity& identity) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

// The regular files in a folder, by name.
std::map<std::string, FileIdentity> RegularFilesIn(const std::filesystem::path& folder) {
  std::map<std::string, FileIdentity> files;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    FileIdentity identity;
    if (IdentityAt(entries->path(), identity)) {
      files.emplace(entries->path().filename().string(), identity);
    }
  }
  return files;
}

}  // namespace

const char* CutModeName(CutMode mode) {
  return mode == CutMode::kPowerCut ? "power cut" : "one I/O error";
}

// What the disk holds as of the last flushes, for every file and folder met.
struct TestFileSystem::Disk {
  explicit Disk(bool losses) : losing(losses) {}

  struct FlushedFile {
    std::filesystem::path kept;         // a link of our own, so that the file outlives its names
    std::vector<std::uint8_t> content;  // as of its last flush
  };
  const bool losing;  // whether a power cut loses anything; else nothing is kept
  std::map<std::uint64_t, std::filesystem::path> keeping;  // our folder of links, by device
  std::map<FileIdentity, FlushedFile> files;
  std::map<std::filesystem::path, std::map<std::string, FileIdentity>> folders;  // names, flushed

  ~Disk() {
    std::error_code ignored;
    for (const auto& [device, folder] : keeping) std::filesystem::remove_all(folder, ignored);
  }

  // A folder for our links beside `near`, on its volume, so that links to its files can be made.
  const std::filesystem::path* KeepingFolder(std::uint64_t device,
                                             const std::filesystem::path& near) {
    // A hard link cannot cross devices, hence one folder per device; the first file met on a
    // device decides where it stands.
    if (auto found = keeping.find(device); found != keeping.end()) return &found->second;
    std::string name = (FolderKey(near).parent_path() / ".power-cut-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) return nullptr;
    return &keeping.emplace(device, name).first->second;
  }

  // Starts following a file, reached by `path`; what it holds now counts as flushed.
  void Meet(const FileIdentity& identity, const std::filesystem::path& path) {
    // Meeting a file again must not take a new snapshot, or unflushed writes would count as
    // flushed.
    if (!losing || files.contains(identity)) return;
    const std::filesystem::path* folder = KeepingFolder(identity.device, path.parent_path());
    if (folder == nullptr) return;
    // Inode numbers are unique within a device, so they serve as names here. The link also keeps
    // the inode from being freed and given to a new file, which would mix up identities.
    const std::filesystem::path kept = *folder / std::to_string(identity.inode);
    if (::link(path.c_str(), kept.c_str()) != 0) return;
    files.emplace(identity, FlushedFile{kept, ContentAt(kept)});
  }

  void Meet(const File& file) {
    if (!losing) return;
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    Meet({static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
         PathOf(file));
  }

  // Starts following a folder: the names it holds now, and their files, count as flushed.
  void MeetFolder(const std::filesystem::path& folder) {
    if (!losing) return;
    const std::filesystem::path key = FolderKey(folder);
    if (folders.contains(key)) return;
    RecordFolder(key);
  }

  void RecordFolder(const std::filesystem::path& key) {
    if (!losing) return;
    std::map<std::string, FileIdentity> names = RegularFilesIn(key);
    // The files must be met too, since Drop can bring back a lost name only through its kept link.
    for (const auto& [name, identity] : names) Meet(identity, key / name);
    folders[key] = std::move(names);
  }

  void RecordFlush(const File& file) {
    Meet(file);
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) return;
    const FileIdentity identity{static_cast<std::uint64_t>(info.st_dev),
                                static_cast<std::uint64_t>(info.st_ino)};
    if (auto found = files.find(identity); found != files.end()) {
      // Read through the kept link, which stays valid when the file was renamed or removed.
      found->second.content = ContentAt(found->second.kept);
    }
  }

  // The power goes off: every file and folder met goes back to its last flush.
  void Drop() {
    for (const auto& [identity, file] : files) {
      // If "abc" was flushed and "abcdef" written since, pwrite puts back 3 bytes and ftruncate
      // cuts off the rest; the inode stays the same.
      const int fd = ::open(file.kept.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) continue;
      (void)!::pwrite(fd, file.content.data(), file.content.size(), 0);
      (void)!::ftruncate(fd, static_cast<off_t>(file.content.size()));
      ::close(fd);
    }
    for (const auto& [folder, flushed] : folders) {
      const std::map<std::string, FileIdentity> now = RegularFilesIn(folder);
      for (const auto& [name, identity] : now) {
        const auto was = flushed.find(name);
        // Takes away names created since the flush and names that now mean another file; the
        // latter must be free before link can restore them below.
        if (was == flushed.end() || was->second != identity) ::unlink((folder / name).c_str());
      }
      // After an unflushed rename of "t" over "f", the loop above took "f" away, and this one
      // links the old "f" back; if "t" was among the flushed names, it returns too.
      for (const auto& [name, identity] : flushed) {
        const auto is = now.find(name);
        if (is != now.end() && is->second == identity) continue;
        const auto file = files.find(identity);
        if (file == files.end()) continue;
        (void)::link(file->second.kept.c_str(), (folder / name).c_str());
      }
    }
  }
};

TestFileSystem::TestFileSystem(Losses losses)
    : disk_(std::make_unique<Disk>(losses == Losses::kAsAtAPowerCut)) {}
TestFileSystem::~TestFileSystem() = default;

void TestFileSystem::ResetSteps() {
  std::lock_guard lock(mutex_);
  steps_ = 0;
}

std::uint64_t TestFileSystem::StepsTaken() const {
  std::lock_guard lock(mutex_);
  return steps_;
}

void TestFileSystem::CutAtStep(std::uint64_t step, CutMode mode) {
  std::lock_guard lock(mutex_);
  cut_step_ = step;
  cut_mode_ = mode;
}

void TestFileSystem::NoCut() {
  std::lock_guard lock(mutex_);
  // No step count reaches the largest value, so it stands for no cut. Power that was cut already
  // stays off.
  cut_step_ = UINT64_MAX;
}

void TestFileSystem::CutPower() {
  std::lock_guard lock(mutex_);
  if (power_cut_) return;
  power_cut_ = true;
  disk_->Drop();
}

bool TestFileSystem::power_was_cut() const {
  std::lock_guard lock(mutex_);
  return power_cut_;
}

void TestFileSystem::ObserveCalls(std::function<void(Call)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void TestFileSystem::Notify(Call call) {
  std::function<void(Call)> observer;
  {
    std::lock_guard lock(mutex_);
    // The observer is copied and then called outside the mutex, so it may itself call this file
    // system, even CutPower or ObserveCalls, without a deadlock.
    observer = observer_;
  }
  if (observer) observer(call);
}

TestFileSystem::Outcome TestFileSystem::TakeStep(Call call) {
  // The observer runs first, so a CutPower from within it already stops this very step.
  Notify(call);
  std::lock_guard lock(mutex_);
  // Steps after a power cut are not counted: a cut at step 3 leaves StepsTaken at 4.
  if (power_cut_) return Outcome::kFail;
  const std::uint64_t step = steps_++;
  if (step != cut_step_) return Outcome::kRun;
  if (cut_mode_ == CutMode::kFailOnce) return Outcome::kFail;
  power_cut_ = true;
  // Dropped before the torn half is written, so that half lands on the flushed content and is not
  // undone.
  disk_->Drop();
  return call == Call::kWrite ? Outcome::kTorn : Outcome::kFail;
}

Result<File> TestFileSystem::OpenExisting(const std::filesystem::path& path, Access access) {
  Result<File> file = PosixFileSystem::OpenExisting(path, access);
  std::lock_guard lock(mutex_);
  // Opening is no step, so it works after a power cut too, and what is left on disk can still be
  // read; files are then no longer met.
  if (file && !power_cut_) disk_->Meet(*file);
  return file;
}

Result<File> TestFileSystem::CreateOrTruncate(const std::filesystem::path& path) {
  {
    std::lock_guard lock(mutex_);
    // Met before the step, so that the folder is recorded without the new name, and a cut undoes
    // the creation.
    disk_->MeetFolder(path.parent_path());
  }
  if (TakeStep(Call::kCreate) != Outcome::kRun) return CutOff();
  std::lock_guard lock(mutex_);
  Result<File> file = PosixFileSystem::CreateOrTruncate(path);
  // A new file is met empty. One that was there when the folder was met has its content recorded,
  // so a cut undoes the truncation.
  if (file) disk_->Meet(*file);
  return file;
}

Result<NewFile> TestFileSystem::CreateTemporaryBeside(const std::filesystem::path& target,
                                                      std::optional<std::uint32_t> permissions) {
  {
    std::lock_guard lock(mutex_);
    disk_->MeetFolder(target.parent_path());
  }
  if (TakeStep(Call::kCreate) != Outcome::kRun) return CutOff();
  std::lock_guard lock(mutex_);
  Result<NewFile> created = PosixFileSystem::CreateTemporaryBeside(target, permissions);
  if (created) disk_->Meet(created->file);
  return created;
}

Status TestFileSystem::TryLock(const File& file) {
  Notify(Call::kLockAttempt);
  return PosixFileSystem::TryLock(file);
}

Status TestFileSystem::WriteAt(const File& file, std::uint64_t offset,
                               std::span<const std::uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
    if (!power_cut_) disk_->Meet(file);
  }
  switch (TakeStep(Call::kWrite)) {
    case Outcome::kRun: {
      std::lock_guard lock(mutex_);
      return PosixFileSystem::WriteAt(file, offset, bytes);
    }
    // Half is rounded down: of 9 bytes the first 4 arrive, of 1 byte none.
    case Outcome::kTorn:
      (void)PosixFileSystem::WriteAt(file, offset, bytes.first(bytes.size() / 2));
      return CutOff();
    case Outcome::kFail:
      break;
  }
  return CutOff();
}

Status TestFileSystem::Truncate(const File& file, std::uint64_t size) {
  {
    std::lock_guard lock(mutex_);
    if (!power_cut_) disk_->Meet(file);
  }
  if (TakeStep(Call::kTruncate) != Outcome::kRun) return CutOff();
  std::lock_guard lock(mutex_);
  return PosixFileSystem::Truncate(file, size);
}

Status TestFileSystem::Flush(const File& file) {
  if (TakeStep(Call::kFlush) != Outcome::kRun) return CutOff();
  std::lock_guard lock(mutex_);
  Status flushed = PosixFileSystem::Flush(file);
  if (flushed) disk_->RecordFlush(file);
  return flushed;
}

Status TestFileSystem::FlushFolder(const std::filesystem::path& folder) {
  if (TakeStep(Call::kFlush) != Outcome::kRun) return CutOff();
  std::lock_guard lock(mutex_);
  Status flushed = PosixFileSystem::FlushFolder(folder);
  // Takes the folder's names anew, so creates, renames and removals up to here survive a cut. The
  // files' contents still go back to their own last flush.
  if (flushed) disk_->RecordFolder(FolderKey(folder));
  return flushed;
}

Status TestFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  {
    std::lock_guard lock(mutex_);
    // Both folders are recorded before the names change, as a cut must give the old name back and
    // take the new one away.
    disk_->MeetFolder(from.parent_path());
    disk_->MeetFolder(to.parent_path());
  }
  if (TakeStep(Call::kRename) != Outcome::kRun) return CutOff();
  std::lock_guard lock(mutex_);
  return PosixFileSystem::Rename(from, to);
}

Status TestFileSystem::Remove(const std::filesystem::path& path) {
  {
    std::lock_guard lock(mutex_);
    disk_->MeetFolder(path.parent_path());
  }
  if (TakeStep(Call::kRemove) != Outcome::kRun) return CutOff();
  std::lock_guard lock(mutex_);
  // The kept link holds the file's inode after its last name goes, so a cut can bring the name
  // back.
  return PosixFileSystem::Remove(path);
}

}  // namespace os::testing
