// Exclusive locks on files and folders, the short wait for a busy one, and the hold of one
// running program per program folder, on real files in a temporary folder and across processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/busy_wait.h"
#include "platform/os.h"
#include "platform/program_instance.h"
#include "test_support/files.h"
#include "test_support/program_folder.h"

namespace platform {
namespace {

using os::ExclusiveLock;
using os::LockState;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// A child process that takes the lock on `path` and keeps it until it is killed.
class LockHolderProcess {
 public:
  explicit LockHolderProcess(const std::filesystem::path& path) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const ExclusiveLock lock(path);
      const char state = lock.Held() ? 'h' : 'n';
      (void)!::write(ready[1], &state, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char state = 0;
    EXPECT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    held_ = state == 'h';
  }
  ~LockHolderProcess() { Kill(); }
  LockHolderProcess(const LockHolderProcess&) = delete;
  LockHolderProcess& operator=(const LockHolderProcess&) = delete;

  bool Held() const { return held_; }
  // Ends the holder the hard way: no destructor of its runs.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

class ExclusiveLocks : public ::testing::Test {
 protected:
  test_support::TempProgramFolder folder_;
};

TEST_F(ExclusiveLocks, OneHolderAtATimeOnAFileOrAFolderWithinOneProcess) {
  const std::filesystem::path file = folder_.File("a file");
  WriteFileBytes(file.string(), "content");
  ::chmod(file.c_str(), 0444);  // a holder needs no write access
  for (const std::filesystem::path& path : {file, folder_.path()}) {
    std::optional<ExclusiveLock> first(path);
    ASSERT_TRUE(first->Held()) << path;
    ExclusiveLock second(path);
    EXPECT_EQ(second.State(), LockState::kBusy) << path;
    EXPECT_EQ(second.TryAgain(), LockState::kBusy) << path;
    first.reset();
    EXPECT_EQ(second.TryAgain(), LockState::kHeld) << path;
    EXPECT_EQ(second.TryAgain(), LockState::kHeld) << "a held lock stays held: " << path;
  }
  EXPECT_EQ(ReadFileBytes(file.string()), "content");
  EXPECT_EQ(folder_.Listing(), "a file;") << "the lock leaves no file of its own";
}

TEST_F(ExclusiveLocks, WhatCannotBeOpenedIsUnavailableAndAFifoDoesNotHang) {
  ExclusiveLock missing(folder_.File("missing"));
  EXPECT_EQ(missing.State(), LockState::kUnavailable);
  EXPECT_EQ(missing.TryAgain(), LockState::kUnavailable);
  const std::string fifo = folder_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const ExclusiveLock onFifo{std::filesystem::path(fifo)};  // returns at once, whatever it gives
  EXPECT_NE(onFifo.State(), LockState::kBusy);
}

TEST_F(ExclusiveLocks, AHolderKilledWithSigkillLetsGo) {
  const std::filesystem::path file = folder_.File("program");
  WriteFileBytes(file.string(), "x");
  LockHolderProcess holder(file);
  ASSERT_TRUE(holder.Held());
  ExclusiveLock lock(file);
  EXPECT_EQ(lock.State(), LockState::kBusy);
  holder.Kill();
  EXPECT_EQ(lock.TryAgain(), LockState::kHeld);
}

TEST(BusyWait, EndsAsSoonAsTheHolderLetsGoOrFailsWhenTheTimeRunsOut) {
  int calls = 0;
  EXPECT_TRUE(WaitWhileBusy([&calls] { return ++calls < 5; }));
  EXPECT_EQ(calls, 5);
  calls = 0;
  EXPECT_TRUE(WaitWhileBusy([&calls] {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1) << "a free resource is taken at once";
  EXPECT_FALSE(WaitWhileBusy([] { return true; }, std::chrono::milliseconds(30)));
}

// A program's timers (and its painting, which Qt schedules the same way) go on during the wait;
// a wait that blocked its thread would run out, since the holder only lets go from a timer.
TEST(BusyWait, TheProgramsEventsGoOnWhileItWaits) {
  int argc = 1;
  char name[] = "lock_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  bool released = false;
  QTimer::singleShot(0, &application, [&released] { released = true; });
  EXPECT_TRUE(WaitWhileBusy([&released] { return !released; }));
  EXPECT_TRUE(released);
}

class ProgramInstance : public test_support::ProgramFolderTest {
 protected:
  // The running executable's name in the program folder: the file that the hold locks.
  std::string ProgramFile() const { return PathOf(os::ExecutableFile().filename().string()); }
};

TEST_F(ProgramInstance, ASecondCopyOnTheSameFolderLearnsThatOneRuns) {
  WriteFileBytes(ProgramFile(), "the program");
  std::optional<ProgramInstanceLock> first;
  first.emplace();
  EXPECT_FALSE(first->HeldElsewhere());
  EXPECT_TRUE(ProgramInstanceLock().HeldElsewhere());
  EXPECT_TRUE(ExclusiveLock(ProgramFile()).State() == LockState::kBusy);
  first.reset();
  EXPECT_FALSE(ProgramInstanceLock().HeldElsewhere());
  EXPECT_EQ(ReadFileBytes(ProgramFile()), "the program");
  EXPECT_EQ(folder_.Listing(), os::ExecutableFile().filename().string() + ";");
}

TEST_F(ProgramInstance, AHoldOfAnotherFolderOrAFolderWithoutTheProgramFileIsNone) {
  // No file of the program's name here: nothing to hold, and the program runs unguarded.
  EXPECT_FALSE(ProgramInstanceLock().HeldElsewhere());
  // A copy running from another folder holds its own folder only.
  const test_support::TempProgramFolder other;
  const std::string otherFile = other.File(os::ExecutableFile().filename().string());
  WriteFileBytes(otherFile, "x");
  const ExclusiveLock otherCopy{std::filesystem::path(otherFile)};
  ASSERT_TRUE(otherCopy.Held());
  WriteFileBytes(ProgramFile(), "x");
  EXPECT_FALSE(ProgramInstanceLock().HeldElsewhere());
}

TEST_F(ProgramInstance, TheHoldOfAKilledCopyEndsWithIt) {
  WriteFileBytes(ProgramFile(), "x");
  LockHolderProcess copy{std::filesystem::path(ProgramFile())};
  ASSERT_TRUE(copy.Held());
  EXPECT_TRUE(ProgramInstanceLock().HeldElsewhere());
  copy.Kill();
  EXPECT_FALSE(ProgramInstanceLock().HeldElsewhere());
}

}  // namespace
}  // namespace platform
