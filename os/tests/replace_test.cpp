// The one atomic replace, which the settings file, the database reset and the build's blank
// database go through: on real files, and cut off at every step by the crash tests' file system.
#include "os/replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "os_test_support.h"
#include "os_testing/test_file_system.h"

namespace os::testing {
namespace {

const Bytes kOld = BytesOf("the old content");
const Bytes kNew = BytesOf("the new content, which is longer");

std::uint32_t PermissionsAt(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(AtomicReplace, PutsTheBytesThereKeepingThePermissionsAndTheLinks) {
  TempFolder folder, elsewhere;
  ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), folder / "new", kNew).ok());
  EXPECT_EQ(ReadBytes(folder / "new"), kNew);

  WriteBytes(elsewhere / "target", kOld);
  ::chmod((elsewhere / "target").c_str(), 0640);
  std::filesystem::create_symlink(elsewhere / "target", folder / "middle");  // absolute
  std::filesystem::create_symlink("middle", folder / "link");                // relative, to a link
  ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), folder / "link", kNew).ok());
  EXPECT_EQ(ReadBytes(elsewhere / "target"), kNew);
  EXPECT_EQ(PermissionsAt(elsewhere / "target"), 0640u);
  EXPECT_EQ(std::filesystem::read_symlink(folder / "link"), "middle");
  EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"link", "middle", "new"}));
  EXPECT_EQ(FolderEntries(elsewhere.path()), std::vector<std::string>{"target"});
}

TEST(AtomicReplace, RefusesWhatIsNoRegularFileAndLeavesIt) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "folder");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);
  std::filesystem::create_symlink("loop", folder / "loop");
  for (const char* name : {"folder", "fifo", "loop"}) {
    Status replaced = ReplaceFileAtomically(RealFileSystem(), folder / name, kNew);
    ASSERT_FALSE(replaced.ok()) << name;
    EXPECT_EQ(replaced.code(), ErrorCode::kUnsupported) << name << ": " << replaced.message();
  }
  EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"fifo", "folder", "loop"}));
}

// The step just before the rename sees the file to be replaced, and its failure stops the
// replace with nothing changed and nothing left beside.
TEST(AtomicReplace, AFailureJustBeforeTheRenameLeavesTheOldFile) {
  TempFolder folder;
  WriteBytes(folder / "file", kOld);
  bool saw_old_file = false;
  Status replaced = ReplaceFileAtomically(RealFileSystem(), folder / "file", kNew,
                                          {.before_rename = [&](const File* old_file) -> Status {
                                            saw_old_file =
                                                old_file != nullptr && old_file->is_open();
                                            return Error{"stopped", ErrorCode::kInUse};
                                          }});
  EXPECT_TRUE(saw_old_file);
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.code(), ErrorCode::kInUse);
  EXPECT_EQ(ReadBytes(folder / "file"), kOld);
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"file"});
}

// A replace given its caller's lock on the folder does not wait for that lock.
TEST(AtomicReplace, RunsUnderTheCallersLockOfTheFolder) {
  TempFolder folder;
  WriteBytes(folder / "file", kOld);
  WriteBytes(folder / ".file.0123456789ab.tmp", BytesOf("left by a killed replace"));
  const ExclusiveLock lock(folder.path());
  ASSERT_TRUE(lock.held());
  ASSERT_TRUE(
      ReplaceFileAtomically(RealFileSystem(), folder / "file", kNew, {.folder_lock = &lock}).ok());
  EXPECT_EQ(ReadBytes(folder / "file"), kNew);
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"file"});
}

// Cut at any step, by a power loss or an I/O error, the name holds the old file or the new one;
// a replace that returned stays done after a power cut.
TEST(AtomicReplace, CutAtAnyStepLeavesTheOldOrTheNewFile) {
  for (CutMode mode : {CutMode::kPowerCut, CutMode::kFailOnce}) {
    for (std::uint64_t step = 0;; ++step) {
      SCOPED_TRACE(std::string(CutModeName(mode)) + " at step " + std::to_string(step));
      TempFolder folder;
      WriteBytes(folder / "file", kOld);
      TestFileSystem fs;
      fs.CutAtStep(step, mode);
      const bool replaced = ReplaceFileAtomically(fs, folder / "file", kNew).ok();
      const bool uncut = step >= fs.StepsTaken();
      if (mode == CutMode::kPowerCut) fs.CutPower();
      const Bytes now = ReadBytes(folder / "file");
      if (uncut || (mode == CutMode::kFailOnce && replaced)) {
        EXPECT_EQ(now, kNew);
      } else if (!replaced) {
        EXPECT_EQ(now, kOld);
      } else {
        EXPECT_TRUE(now == kOld || now == kNew);
      }
      std::vector<std::string> names = FolderEntries(folder.path());
      if (mode == CutMode::kPowerCut) {
        // A machine stopped mid-way cannot tidy up: the next replace does.
        std::erase_if(names, [&](const auto& name) { return IsTemporaryNameOf(name, "file"); });
      }
      EXPECT_EQ(names, std::vector<std::string>{"file"});
      if (uncut) break;
    }
  }
}

}  // namespace
}  // namespace os::testing
