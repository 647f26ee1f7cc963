// The short wait for a busy file or folder, and the hold of one running program per program
// folder, on real files in a temporary folder and across processes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "os/lock.h"
#include "os/paths.h"
#include "os_testing/lock_holder_process.h"
#include "platform/busy_wait.h"
#include "platform/program_instance.h"
#include "test_support/files.h"
#include "test_support/program_folder.h"

namespace platform {
namespace {

using os::ExclusiveLock;
using os::testing::LockHolderProcess;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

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
  EXPECT_TRUE(ExclusiveLock(ProgramFile()).busy());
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
  ASSERT_TRUE(otherCopy.held());
  WriteFileBytes(ProgramFile(), "x");
  EXPECT_FALSE(ProgramInstanceLock().HeldElsewhere());
}

TEST_F(ProgramInstance, TheHoldOfAKilledCopyEndsWithIt) {
  WriteFileBytes(ProgramFile(), "x");
  LockHolderProcess copy{std::filesystem::path(ProgramFile())};
  ASSERT_TRUE(copy.held());
  EXPECT_TRUE(ProgramInstanceLock().HeldElsewhere());
  copy.Kill();
  EXPECT_FALSE(ProgramInstanceLock().HeldElsewhere());
}

}  // namespace
}  // namespace platform
