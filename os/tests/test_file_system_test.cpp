// The crash tests' file system loses at a power cut exactly what a real machine may lose: every
// write since a file's last flush, and every create, rename and removal since its folder's last
// flush. The crash tests of the engine are only as good as this.
#include "os_testing/test_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "os_test_support.h"

namespace os::testing {
namespace {

// Tells the same file from a new one with equal name and content, which comparing bytes cannot do.
std::uint64_t InodeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

// Writes over the start of the file and cuts nothing off: "SECOND" over "first, and longer" gives
// "SECOND and longer".
Status Write(FileSystem& fs, const File& file, const std::string& text) {
  return fs.WriteAt(file, 0, BytesOf(text));
}

TEST(TestFileSystem, ACutLosesEveryWriteSinceTheFilesLastFlush) {
  TempFolder folder;
  WriteBytes(folder / "flushed", BytesOf("before"));
  WriteBytes(folder / "unflushed", BytesOf("before"));
  {
    // The block closes the files and ends the test file system before the final checks, which then
    // see only what was left on the disk.
    TestFileSystem fs;
    Result<File> flushed = fs.OpenExisting(folder / "flushed", Access::kReadWrite);
    Result<File> unflushed = fs.OpenExisting(folder / "unflushed", Access::kReadWrite);
    ASSERT_TRUE(flushed.ok() && unflushed.ok());
    ASSERT_TRUE(Write(fs, *flushed, "first, and longer").ok());
    ASSERT_TRUE(fs.Flush(*flushed).ok());
    ASSERT_TRUE(Write(fs, *flushed, "SECOND").ok());
    ASSERT_TRUE(fs.Truncate(*flushed, 3).ok());
    ASSERT_TRUE(Write(fs, *unflushed, "after, and longer").ok());
    // Until the cut, unflushed changes are visible to every reader, here the six bytes of "SECOND"
    // truncated to three.
    EXPECT_EQ(ReadBytes(folder / "flushed"), BytesOf("SEC"));
    fs.CutPower();
    EXPECT_TRUE(fs.power_was_cut());
    EXPECT_FALSE(Write(fs, *flushed, "too late").ok()) << "the machine is off";
    EXPECT_FALSE(fs.Flush(*flushed).ok());
  }
  // Both the later write and the truncation are undone, so the file grows back from 3 bytes to the
  // 17 it had when flushed.
  EXPECT_EQ(ReadBytes(folder / "flushed"), BytesOf("first, and longer"));
  EXPECT_EQ(ReadBytes(folder / "unflushed"), BytesOf("before"));
  EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"flushed", "unflushed"}));
}

// Names go back to the folder's last flush, each naming the same file (device and inode) as
// then, with the content of that file's own last flush.
TEST(TestFileSystem, ACutUndoesEveryNameChangeSinceTheFoldersLastFlush) {
  TempFolder folder;
  WriteBytes(folder / "kept", BytesOf("kept"));
  WriteBytes(folder / "removed", BytesOf("removed"));
  WriteBytes(folder / "renamed", BytesOf("renamed"));
  WriteBytes(folder / "replaced", BytesOf("replaced"));
  const std::uint64_t removed_inode = InodeOf(folder / "removed");
  const std::uint64_t replaced_inode = InodeOf(folder / "replaced");
  {
    TestFileSystem fs;
    // Surviving takes two flushes: the file's own for its content and the folder's for its name.
    Result<File> durable = fs.CreateOrTruncate(folder / "created and flushed");
    ASSERT_TRUE(durable.ok());
    ASSERT_TRUE(Write(fs, *durable, "durable").ok());
    ASSERT_TRUE(fs.Flush(*durable).ok());
    // The state that the cut must return to. The four files made by WriteBytes did not go through
    // this file system and count as being on the disk already.
    ASSERT_TRUE(fs.FlushFolder(folder.path()).ok());

    // Flushing the file alone does not save it: with no folder flush after the create, the name is
    // gone after the cut.
    Result<File> lost = fs.CreateOrTruncate(folder / "created");
    ASSERT_TRUE(lost.ok());
    ASSERT_TRUE(Write(fs, *lost, "flushed, but its name is not").ok());
    ASSERT_TRUE(fs.Flush(*lost).ok());
    ASSERT_TRUE(fs.Remove(folder / "removed").ok());
    ASSERT_TRUE(fs.Rename(folder / "renamed", folder / "moved").ok());
    // One rename with two things to undo: "kept" must get its name back, and the old file
    // "replaced", which has just lost its only name, must return under it.
    ASSERT_TRUE(fs.Rename(folder / "kept", folder / "replaced").ok());
    EXPECT_EQ(FolderEntries(folder.path()),
              (std::vector<std::string>{"created", "created and flushed", "moved", "replaced"}));
    fs.CutPower();
  }
  EXPECT_EQ(
      FolderEntries(folder.path()),
      (std::vector<std::string>{"created and flushed", "kept", "removed", "renamed", "replaced"}));
  EXPECT_EQ(ReadBytes(folder / "created and flushed"), BytesOf("durable"));
  EXPECT_EQ(ReadBytes(folder / "kept"), BytesOf("kept"));
  EXPECT_EQ(ReadBytes(folder / "removed"), BytesOf("removed"));
  EXPECT_EQ(ReadBytes(folder / "renamed"), BytesOf("renamed"));
  EXPECT_EQ(ReadBytes(folder / "replaced"), BytesOf("replaced"));
  // An equal inode shows that the removed file itself came back, not a copy written from its saved
  // bytes.
  EXPECT_EQ(InodeOf(folder / "removed"), removed_inode);
  EXPECT_EQ(InodeOf(folder / "replaced"), replaced_inode);
}

TEST(TestFileSystem, WithoutLossesACutOnlyStopsTheSteps) {
  TempFolder folder;
  // With kNone the unflushed write and the unflushed name both stay, while steps after the cut
  // still fail.
  TestFileSystem fs(TestFileSystem::Losses::kNone);
  Result<File> file = fs.CreateOrTruncate(folder / "file");
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(Write(fs, *file, "kept").ok());
  fs.CutPower();
  EXPECT_FALSE(fs.Flush(*file).ok());
  EXPECT_EQ(ReadBytes(folder / "file"), BytesOf("kept"));
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"file"});
}

TEST(TestFileSystem, AWriteCutOffTearsOnTopOfWhatWasFlushed) {
  TempFolder folder;
  WriteBytes(folder / "file", BytesOf("0123456789"));
  TestFileSystem fs;
  Result<File> file = fs.OpenExisting(folder / "file", Access::kReadWrite);
  ASSERT_TRUE(file.ok());
  // Nine bytes from offset 8 make the file 17 bytes long, "01234567unflushed", but without a flush
  // this is lost at the cut.
  ASSERT_TRUE(fs.WriteAt(*file, 8, BytesOf("unflushed")).ok());
  // Steps are numbered from 0, so the count of steps taken is the number of the next one, and the
  // cut falls on the write below.
  fs.CutAtStep(fs.StepsTaken(), CutMode::kPowerCut);
  EXPECT_FALSE(Write(fs, *file, "abcdefgh").ok());
  // Half of the eight bytes arrive: "abcd" lies over the flushed "0123456789", leaving "456789"
  // behind it. Nothing of the earlier unflushed write remains.
  EXPECT_EQ(ReadBytes(folder / "file"), BytesOf("abcd456789"));
  EXPECT_FALSE(fs.FlushFolder(folder.path()).ok()) << "every later step fails";
}

// Steps are the calls that change the disk; a kFailOnce cut fails just one of them.
TEST(TestFileSystem, StepsAreCountedAndOneOfThemCanFail) {
  TempFolder folder;
  TestFileSystem fs;
  std::vector<Call> calls;
  fs.ObserveCalls([&](Call call) { calls.push_back(call); });
  Result<File> file = fs.CreateOrTruncate(folder / "file");
  ASSERT_TRUE(file.ok());
  // Step numbers count from the file system's start, not from this call: the create was step 0,
  // the write is step 1, and the first flush is step 2, which fails. The same flush tried again is
  // step 3 and succeeds.
  fs.CutAtStep(2, CutMode::kFailOnce);
  EXPECT_TRUE(Write(fs, *file, "one").ok());
  EXPECT_FALSE(fs.Flush(*file).ok());
  EXPECT_TRUE(fs.Flush(*file).ok());
  EXPECT_TRUE(fs.TryLock(*file).ok());
  Bytes read(3);
  EXPECT_TRUE(fs.ReadAt(*file, 0, read).ok());
  EXPECT_TRUE(fs.Truncate(*file, 1).ok());
  EXPECT_TRUE(fs.Rename(folder / "file", folder / "other").ok());
  EXPECT_TRUE(fs.Remove(folder / "other").ok());
  EXPECT_TRUE(fs.FlushFolder(folder.path()).ok());
  // The failed flush counts too: create, write, two flushes, truncate, rename, remove and the
  // folder's flush make 8.
  EXPECT_EQ(fs.StepsTaken(), 8u) << "reads, opens and locks are no steps";
  EXPECT_FALSE(fs.power_was_cut());
  // The observer's list is not the list of steps: it has nine calls, because the lock attempt is
  // reported without being a step. The read is in neither, the failed flush is in both, and a
  // folder's flush is reported as kFlush like a file's.
  EXPECT_EQ(calls, (std::vector<Call>{Call::kCreate, Call::kWrite, Call::kFlush, Call::kFlush,
                                      Call::kLockAttempt, Call::kTruncate, Call::kRename,
                                      Call::kRemove, Call::kFlush}));
}

}  // namespace
}  // namespace os::testing
