// A file system for crash tests: the real one, with a test standing between it and the code.
//
// It counts the steps (the calls that change the disk: create, write, truncate, flush, rename,
// remove), numbered from 0 since construction or the last ResetSteps, and can cut them off at
// step n:
//  - kFailOnce: only step n fails (an I/O error); later steps work again.
//  - kPowerCut: the machine stops at step n. The disk is left as a real one would be after a
//    power loss that nothing was flushed against: every write to a file since that file's last
//    flush is lost (the file holds again what it held at its last flush, size included), and every
//    create, rename and removal in a folder since that folder's last flush is undone (its names
//    are again those of its last flush, each naming the same file as then). Then, when step n is
//    a write, half of it reaches the file (a torn write). Step n and every later step fail.
//
// What the test found on disk when the file system first met a file or a folder counts as
// flushed. Files stay the files they were (same device and inode) across a cut: the file system
// keeps a link to every file it met, in a folder of its own beside the test's, until it ends. A
// test that needs no power cut (and whose process may be killed before that folder goes) says so:
// a power cut then stops the steps and loses nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "os/file_system.h"

namespace os::testing {

enum class CutMode { kPowerCut, kFailOnce };

// How a cut reads in traces and in test names.
const char* CutModeName(CutMode mode);

enum class Call { kLockAttempt, kWrite, kFlush, kTruncate, kRename, kRemove, kCreate };

class TestFileSystem : public PosixFileSystem {
 public:
  enum class Losses { kAsAtAPowerCut, kNone };
  explicit TestFileSystem(Losses losses = Losses::kAsAtAPowerCut);
  ~TestFileSystem() override;
  TestFileSystem(const TestFileSystem&) = delete;
  TestFileSystem& operator=(const TestFileSystem&) = delete;

  void ResetSteps();
  std::uint64_t StepsTaken() const;
  void CutAtStep(std::uint64_t step, CutMode mode);
  void NoCut();
  // Stops the machine now, between two steps: what was not flushed is lost, as at a kPowerCut
  // cut, and every later step fails. Once is enough: a second call changes nothing.
  void CutPower();
  bool power_was_cut() const;

  // Called before each step and each lock attempt, on the calling thread, with no lock of the
  // file system held; an empty function stops it.
  void ObserveCalls(std::function<void(Call)> observer);

  Result<File> OpenExisting(const std::filesystem::path& path, Access access) override;
  Result<File> CreateOrTruncate(const std::filesystem::path& path) override;
  Result<NewFile> CreateTemporaryBeside(const std::filesystem::path& target,
                                        std::optional<std::uint32_t> permissions) override;
  Status TryLock(const File& file) override;
  Status WriteAt(const File& file, std::uint64_t offset,
                 std::span<const std::uint8_t> bytes) override;
  Status Truncate(const File& file, std::uint64_t size) override;
  Status Flush(const File& file) override;
  Status FlushFolder(const std::filesystem::path& folder) override;
  Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Status Remove(const std::filesystem::path& path) override;

 private:
  enum class Outcome { kRun, kTorn, kFail };
  struct Disk;

  // Counts one step and tells whether it runs; cuts the power when it is the cut step.
  Outcome TakeStep(Call call);
  void Notify(Call call);
  // Power off: puts every file and folder met back as of its last flush. Under mutex_.
  void DropWhatWasNotFlushed();

  mutable std::mutex mutex_;
  std::function<void(Call)> observer_;
  std::uint64_t steps_ = 0;
  std::uint64_t cut_step_ = UINT64_MAX;
  CutMode cut_mode_ = CutMode::kPowerCut;
  bool power_cut_ = false;
  std::unique_ptr<Disk> disk_;
};

}  // namespace os::testing
