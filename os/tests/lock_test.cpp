// Exclusive locks on files and folders, on real files in a temporary folder and across
// processes.
#include "os/lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <thread>

#include "os_test_support.h"
#include "os_testing/lock_holder_process.h"

namespace os::testing {
namespace {

using std::chrono::milliseconds;

TEST(ExclusiveLocks, OneHolderAtATimeOnAFileOrAFolderWithinOneProcess) {
  TempFolder folder;
  const std::filesystem::path file = folder / "a file";
  WriteBytes(file, BytesOf("content"));
  ::chmod(file.c_str(), 0444);  // a holder needs no write access
  for (const std::filesystem::path& path : {file, folder.path()}) {
    std::optional<ExclusiveLock> first(path);
    ASSERT_TRUE(first->held()) << path;
    ExclusiveLock second(path);
    EXPECT_TRUE(second.busy()) << path;
    EXPECT_EQ(second.status().code(), ErrorCode::kInUse) << path;
    EXPECT_FALSE(second.TryAgain().ok()) << path;
    EXPECT_TRUE(second.busy()) << path;
    first.reset();
    EXPECT_TRUE(second.TryAgain().ok()) << path;
    EXPECT_TRUE(second.TryAgain().ok()) << "a held lock stays held: " << path;
  }
  EXPECT_EQ(ReadBytes(file), BytesOf("content"));
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"a file"})
      << "the lock leaves no file of its own";
}

TEST(ExclusiveLocks, WhatCannotBeOpenedIsNoLockAndAFifoDoesNotHang) {
  TempFolder folder;
  ExclusiveLock missing(folder / "missing");
  EXPECT_FALSE(missing.held());
  EXPECT_EQ(missing.status().code(), ErrorCode::kNotFound);
  EXPECT_FALSE(missing.TryAgain().ok());
  EXPECT_FALSE(missing.busy());
  const std::filesystem::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const ExclusiveLock on_fifo(fifo);  // returns at once, whatever it gives
  EXPECT_FALSE(on_fifo.busy());
}

TEST(ExclusiveLocks, AHolderKilledWithSigkillLetsGo) {
  TempFolder folder;
  const std::filesystem::path file = folder / "program";
  WriteBytes(file, BytesOf("x"));
  LockHolderProcess holder(file);
  ASSERT_TRUE(holder.held());
  ExclusiveLock lock(file);
  EXPECT_TRUE(lock.busy());
  holder.Kill();
  EXPECT_TRUE(lock.TryAgain().ok());
}

// A wait gives up with kInUse once its time is out, and takes the lock as soon as the holder
// lets go within it.
TEST(ExclusiveLocks, AWaitEndsWhenTheHolderLetsGoOrTheTimeRunsOut) {
  TempFolder folder;
  std::optional<ExclusiveLock> holder(folder.path());
  ASSERT_TRUE(holder->held());
  const auto start = std::chrono::steady_clock::now();
  ExclusiveLock refused(folder.path(), milliseconds(100));
  EXPECT_TRUE(refused.busy());
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));

  std::thread release([&] {
    std::this_thread::sleep_for(milliseconds(50));
    holder.reset();
  });
  ExclusiveLock waited(folder.path(), kWaitForever);
  release.join();
  EXPECT_TRUE(waited.held()) << waited.status().message();
}

}  // namespace
}  // namespace os::testing
