// The real file system's calls and the errors they give, on real files.
#include "os/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "os/paths.h"
#include "os_test_support.h"

namespace os::testing {
namespace {

// Each name is tried with both kinds of access and then through ReadWholeFile, so that all three
// ways in agree on the error. A nullopt code stands for success: "file" must open and read as
// "content", while "fifo" must give kUnsupported every time.
TEST(FileSystem, OpensOnlyRegularFilesAndTellsWhyNot) {
  TempFolder folder;
  WriteBytes(folder / "file", BytesOf("content"));
  std::filesystem::create_directory(folder / "folder");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);  // no writer: an open would wait
  // The link puts a character device into the folder without the privilege that mknod would need.
  std::filesystem::create_symlink("/dev/null", folder / "device");
  struct Case {
    const char* name;
    std::optional<ErrorCode> code;
  };
  for (const Case& c :
       {Case{"file", std::nullopt}, Case{"missing", ErrorCode::kNotFound},
        Case{"folder", ErrorCode::kUnsupported}, Case{"fifo", ErrorCode::kUnsupported},
        Case{"device", ErrorCode::kUnsupported}}) {
    for (Access access : {Access::kReadWrite, Access::kReadOnly}) {
      Result<File> opened = RealFileSystem().OpenExisting(folder / c.name, access);
      // A mismatch ends the test here, so code() below is asked only of a result that failed.
      ASSERT_EQ(opened.ok(), !c.code) << c.name;
      if (c.code) {
        EXPECT_EQ(opened.code(), *c.code) << c.name << ": " << opened.message();
      }
    }
    Result<std::string> read = ReadWholeFile(RealFileSystem(), folder / c.name);
    ASSERT_EQ(read.ok(), !c.code) << c.name;
    if (c.code) {
      EXPECT_EQ(read.code(), *c.code) << c.name;
    } else {
      EXPECT_EQ(*read, "content");
    }
  }
  Result<FileIdentity> identity = RealFileSystem().IdentityOf(folder / "missing");
  ASSERT_FALSE(identity.ok());
  EXPECT_EQ(identity.code(), ErrorCode::kNotFound);
}

// The kernel's own full device: every write to it fails with ENOSPC.
TEST(FileSystem, AFullVolumeIsToldApartFromOtherWriteErrors) {
  // Opened by the system call itself, since OpenExisting refuses devices.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  File full(fd);
  const Bytes bytes(4096, 1);
  Status written = RealFileSystem().WriteAt(full, 0, bytes);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.code(), ErrorCode::kNoSpace) << written.message();
}

TEST(FileSystem, ATemporaryFileGetsANameOfItsOwnAndExactlyItsPermissions) {
  TempFolder folder;
  // This umask would cut 0644 down to 0600, so the check of the mode below fails unless the
  // permissions are set in spite of it. It holds for the whole process and is put back before any
  // assertion can leave the test.
  const mode_t saved = ::umask(077);
  Result<NewFile> first = RealFileSystem().CreateTemporaryBeside(folder / "file", 0644);
  // The first file still exists beside the same target, so a fixed name would collide here.
  Result<NewFile> second = RealFileSystem().CreateTemporaryBeside(folder / "file", std::nullopt);
  ::umask(saved);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first->path, second->path);
  for (const NewFile* made : {&*first, &*second}) {
    EXPECT_EQ(made->path.parent_path(), folder.path());
    EXPECT_TRUE(IsTemporaryNameOf(made->path.filename().string(), folder / "file")) << made->path;
  }
  struct stat info {};
  ASSERT_EQ(::stat(first->path.c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits together with setuid, setgid and
  // sticky.
  EXPECT_EQ(info.st_mode & 07777, 0644u) << "whatever the umask";
}

TEST(FileSystem, LinksAreFollowedABoundedNumberOfTimes) {
  TempFolder folder;
  std::filesystem::create_symlink(folder / "middle", folder / "first");  // absolute
  std::filesystem::create_symlink("last", folder / "middle");            // relative
  // "last" is resolved against the folder that holds the link "middle", not against the working
  // directory.
  EXPECT_EQ(*FollowLinks(folder / "first"), folder / "last") << "the last name need not exist";
  // A link to itself has no last name to reach, so only the bound on the number of links ends the
  // walk.
  std::filesystem::create_symlink("loop", folder / "loop");
  Result<std::filesystem::path> loop = FollowLinks(folder / "loop");
  ASSERT_FALSE(loop.ok());
  EXPECT_EQ(loop.code(), ErrorCode::kUnsupported);
}

}  // namespace
}  // namespace os::testing
