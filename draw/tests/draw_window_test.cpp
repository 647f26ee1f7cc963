// The draw program driven as an operator drives it: F1, F2 and mouse presses on the real window,
// on real ini.ini and zj.mdb files in a temporary program folder.
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <set>

#include "draw_test_support.h"
#include "draw_texts.h"
#include "os/lock.h"
#include "os/paths.h"
#include "platform/gbk.h"
#include "platform/program_instance.h"
#include "test_support/key_press_counter.h"

namespace draw::testing {
namespace {

// Owned strings, because the recorded messages are compared as whole vectors of std::string.
const std::string kDatabaseError(kDatabaseErrorMessage);
const std::string kAlreadyRunning(kAlreadyRunningMessage);
const std::string kLogNotSaved(kLogNotSavedMessage);

// The number in the middle is what the pool still holds, not the count that was asked for.
std::string TooFewTickets(int poolSize) {
  return std::string(kTooFewTicketsHead) + std::to_string(poolSize) +
         std::string(kTooFewTicketsTail);
}

// Rebuilds what a stop appends to the log: each winner in square brackets with no separator, so
// "3" and "7" give "[3][7]".
std::string LogOf(const std::vector<std::string>& winners) {
  std::string log;
  for (const std::string& winner : winners) log += "[" + winner + "]";
  return log;
}

// Reads the global pool through its 1-based positions, so it checks the closing of gaps as well as
// the removals: with 3 and 7 taken out of 10, position 3 must give "4".
std::vector<std::string> PoolMembers() {
  std::vector<std::string> members;
  for (std::int32_t p = 1; p <= ticketPool.Size(); ++p) members.push_back(ticketPool.MemberAt(p));
  return members;
}

using test_support::KeyPressCounter;

// The fixed texts are held as GBK bytes, which cannot be read at sight; decoding them puts the
// expected wording next to each constant.
TEST(FixedTexts, AreTheGbkFormsOfTheirChineseTexts) {
  EXPECT_EQ(platform::GbkToQString(kDatabaseErrorMessage), QStringLiteral("数据库出错"));
  EXPECT_EQ(platform::GbkToQString(kAlreadyRunningMessage), QStringLiteral("抽奖程序已在运行"));
  EXPECT_EQ(platform::GbkToQString(kLogNotSavedMessage), QStringLiteral("中奖号码保存失败"));
  EXPECT_EQ(platform::GbkToQString(TooFewTickets(3)), QStringLiteral("剩奖券数3个小于 抽奖人数"));
  EXPECT_EQ(platform::GbkToQString(kRollingAreaHeading), QStringLiteral("滚动区"));
  EXPECT_EQ(platform::GbkToQString(kCountHeading), QStringLiteral("现抽奖人数"));
  EXPECT_EQ(platform::GbkToQString(kWinnersHeading), QStringLiteral("中奖号码"));
}

using StartUp = DrawProgramTest;

// Compares the live widgets with the description itself, so moving a control needs no change here.
// Adding or hiding one does, because the totals of 21 and 13 are written out.
TEST_F(StartUp, TheWindowIsBuiltAsDescribed) {
  MakeProgramFolder("10", {}, "", "");
  Open();
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window->geometry(), QRect(50, 50, 1366, 768));
  const platform::FormDescription& description = DrawWindowDescription();
  ASSERT_EQ(description.controls.size(), 21u);
  int shown = 0;
  for (const platform::ControlDescription& control : description.controls) {
    // These two kinds are left out of the lookup by object name. Timers stay in it: they must
    // exist, but have no geometry to compare.
    if (control.kind == platform::ControlKind::kDatabaseConnection ||
        control.kind == platform::ControlKind::kRecordset) {
      continue;
    }
    QObject* object = window->findChild<QObject*>(QString::fromStdString(control.name));
    ASSERT_NE(object, nullptr) << control.name;
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) continue;  // a timer
    EXPECT_EQ(widget->isVisible(), control.visible) << control.name;
    if (!control.visible) continue;
    ++shown;
    // The one control whose width differs from its description after the window has opened.
    const int width = control.name == kCompanyLabel ? 1366 : control.width;
    EXPECT_EQ(widget->geometry(), QRect(control.left, control.top, width, control.height))
        << control.name;
    if (control.fontHeight > 0) {
      EXPECT_EQ(widget->font().pixelSize(), control.fontHeight) << control.name;
      EXPECT_EQ(widget->font().weight(), QFont::Normal) << control.name;
    }
    // Dereferencing textColor relies on Label() in the description, which sets a colour for each
    // transparent label; a label described without it would break this check.
    if (auto* label = qobject_cast<platform::TransparentLabel*>(widget)) {
      EXPECT_EQ(label->Caption(), control.caption) << control.name;
      EXPECT_EQ(label->TextColor(),
                QColor(control.textColor->red, control.textColor->green, control.textColor->blue))
          << control.name;
    }
  }
  // Counted as company label, rolling heading, panel, five number labels, count heading, combo
  // box, winners heading, log box and the empty total label.
  EXPECT_EQ(shown, 13);
  auto* combo = Control<QComboBox>(kCountComboBox);
  ASSERT_EQ(combo->count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(combo->itemText(i), QString::number(i + 1));
  EXPECT_FALSE(combo->isEditable());
  EXPECT_FALSE(Control<QPlainTextEdit>(kLogBox)->isReadOnly());
}

// The log and the rows differ on purpose: 5 is only in the log and 3 is stored twice, so the
// outcome shows which source shrinks the pool and that a repeat is harmless.
TEST_F(StartUp, ShowsTheSettingsAndLeavesTheStoredWinnersOutOfThePool) {
  const std::string company = "\xc4\xea\xbb\xe1 ACME";  // 年会 ACME
  MakeProgramFolder("10", {"3", "7", "3"}, "[3][7][5]", company);
  Open();
  EXPECT_EQ(Label(kCompanyLabel)->Caption(), company);
  EXPECT_EQ(Label(kCompanyLabel)->width(), 1366);
  EXPECT_EQ(window->LogContent(), "[3][7][5]");
  EXPECT_EQ(totalParticipantsText, "10");
  // The log plays no part: 5 stays, only the rows take 3 and 7 out (the second 3 takes nothing).
  EXPECT_EQ(PoolMembers(), (std::vector<std::string>{"1", "2", "4", "5", "6", "8", "9", "10"}));
  EXPECT_EQ(NumberCaptions(), std::vector<std::string>(5, ""));
  // An interval of 0 is a stopped timer. The draw tests read the state from these five values: 100
  // at place k means that a draw of k is rolling.
  EXPECT_EQ(Intervals(), std::vector<int>(5, 0));
  // An id of 0 means that the hot key is not registered, which a later test uses to prove that no
  // start-up ran.
  EXPECT_NE(hotKeyStartId, 0);
  EXPECT_NE(hotKeyStopId, 0);
  EXPECT_NE(hotKeyStartId, hotKeyStopId);
  EXPECT_TRUE(messages.empty());
}

// None of the four rows may remove anything: "12" exceeds N, "07" and " 7" do not begin with a
// digit from 1 to 9, and "" has no digits. The counts show how the text becomes N: "10.9" is cut
// to 10, while "0", "-3" and "" leave an empty pool.
TEST_F(StartUp, TicketCountTextsAndStoredRowsThatAreNoTicketNumbers) {
  struct Case {
    std::string count;
    std::int32_t size;
  };
  for (const Case& c : {Case{"10.9", 10}, Case{"0", 0}, Case{"-3", 0}, Case{"", 0}}) {
    MakeProgramFolder(c.count, {"12", "07", " 7", ""});
    Open();
    EXPECT_EQ(ticketPool.Size(), c.size) << c.count;
    // The window goes before the globals, in the same order as in TearDown, so that the next case
    // starts from an empty pool.
    window.reset();
    FreeGlobals();
  }
  // Rows written by another program: "0042", "第1名 12345", "" and a text with a zero byte.
  MakeProgramFolder("50");
  std::filesystem::copy_file(FixturePath("jet4/winners-4rows-by-jackcess.mdb"), DatabasePath(),
                             std::filesystem::copy_options::overwrite_existing);
  Open();
  // No row equals a member byte for byte; "0042" is not "42", so ticket 42 stays in.
  EXPECT_EQ(ticketPool.Size(), 50);
}

// The database is still there and readable, so no message is due. The absent items count as empty
// texts, and an empty ticket count gives an empty pool.
TEST_F(StartUp, WithoutItsSettingsFileTheWindowStartsEmpty) {
  MakeProgramFolder("10");
  std::filesystem::remove(SettingsPath());
  Open();
  EXPECT_EQ(Label(kCompanyLabel)->Caption(), "");
  EXPECT_EQ(window->LogContent(), "");
  EXPECT_EQ(ticketPool.Size(), 0);
  EXPECT_TRUE(messages.empty());
}

// A winners database with three rows whose data page has its first row pointing outside the
// page: the engine refuses to read that table.
void MakeDatabaseWithADamagedDataPage(const std::string& path, const std::string& scratch) {
  // Comparing with a blank twin finds the page that adding the rows altered, so no page number has
  // to be written down here.
  test_support::MakeWinnersDatabase(scratch);
  test_support::MakeWinnersDatabase(path, {"1", "2", "3"});
  const std::string blank = ReadFileBytes(scratch);
  std::string bytes = ReadFileBytes(path);
  constexpr std::size_t kPage = 4096;
  for (std::size_t page = 0; page * kPage < bytes.size(); ++page) {
    const std::size_t at = page * kPage;
    // Pages beyond the blank file's end are new. Testing that first also keeps compare from
    // getting a start position past the end of `blank`, for which it throws std::out_of_range.
    const bool changed = at >= blank.size() || bytes.compare(at, kPage, blank, at, kPage) != 0;
    // A data page (type 1) that the rows changed; its row offsets start at byte 14.
    if (changed && bytes[at] == '\x01') {
      // The offset is stored low byte first, so 00 20 reads as 0x2000 = 8192, twice the page size.
      bytes[at + 14] = '\x00';
      bytes[at + 15] = '\x20';  // 0x2000, past the page's end
      WriteFileBytes(path, bytes);
      return;
    }
  }
  // Reached only when no page matched. Without this failure the caller would go on with an intact
  // database and fail for a reason that is hard to trace.
  ADD_FAILURE() << "no data page holds the rows";
}

// Each case makes a good folder, spoils the database, then tries both the whole program and the
// opening of the window alone. Both must give up and leave the file's bytes as they were.
TEST_F(StartUp, ADatabaseThatCannotBeOpenedOrReadEndsTheProgramWithExitCodeZero) {
  std::optional<os::ExclusiveLock> holder;  // another user of the file
  const std::vector<std::pair<const char*, std::function<void()>>> databases = {
      {"missing", [this] { std::filesystem::remove(DatabasePath()); }},
      {"damaged", [this] { WriteFileBytes(DatabasePath(), std::string(8192, '\x5a')); }},
      {"Jet 3",
       [this] {
         std::filesystem::copy_file(FixturePath("not-jet4/jet3-delTestV1997.mdb"), DatabasePath(),
                                    std::filesystem::copy_options::overwrite_existing);
       }},
      {"held by another for the whole wait",
       [&holder, this] {
         // The lock lives in the outer optional, so it outlasts this lambda and stays held until
         // the reset at the end of the loop body. A failing ASSERT leaves the lambda only, not the
         // test.
         holder.emplace(std::filesystem::path(DatabasePath()));
         ASSERT_TRUE(holder->held());
       }},
      // Files that open, but whose stored winners cannot be read: they would win again.
      {"without the winners table",
       [this] {
         std::filesystem::copy_file(FixturePath("jet4/compIndexTestV2000.mdb"), DatabasePath(),
                                    std::filesystem::copy_options::overwrite_existing);
       }},
      {"a damaged winners data page",
       [this] { MakeDatabaseWithADamagedDataPage(DatabasePath(), PathOf("scratch.mdb")); }}};
  for (const auto& [what, spoil] : databases) {
    MakeProgramFolder("10");
    spoil();
    const std::string before = ReadFileBytes(DatabasePath());
    messages.clear();
    // Stays false in the case where the test holds the lock itself, since busy() would then report
    // the test's own hold.
    bool heldAtTheMessage = false;
    // Replaces the fixture's recorder, so it has to collect the texts itself.
    platform::SetMessageBoxForTesting([&](const std::string& text, int) {
      messages.push_back(text);
      // The box may stay open for long: the file must not be held meanwhile.
      heldAtTheMessage = !holder && os::ExclusiveLock(DatabasePath()).busy();
    });
    EXPECT_EQ(RunDrawProgram(), 0) << what;
    EXPECT_EQ(messages, std::vector<std::string>{kDatabaseError}) << what;
    EXPECT_FALSE(heldAtTheMessage) << what;
    EXPECT_EQ(ticketPool.Size(), 0) << "the globals are freed at the end";
    // The messages were compared before this call, so it can check the null window without
    // disturbing that count.
    EXPECT_EQ(OpenDrawWindow(), nullptr) << what;
    EXPECT_EQ(ReadFileBytes(DatabasePath()), before) << what;
    holder.reset();
  }
}

// An empty table and an unreadable one both yield no winners, but only the second may end the
// program. The check runs on a table from the project's own writer and on one written by Jackcess.
TEST_F(StartUp, AnEmptyWinnersTableGivesTheFullPool) {
  for (const char* written : {"ours", "jet4/winners-blank-by-jackcess.mdb"}) {
    MakeProgramFolder("10");
    if (std::string(written) != "ours") {
      std::filesystem::copy_file(FixturePath(written), DatabasePath(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    Open();
    EXPECT_EQ(ticketPool.Size(), 10) << written;
    EXPECT_TRUE(messages.empty()) << written;
    window.reset();
    FreeGlobals();
  }
}

// While one draw program runs on a folder, a second one started there says so and ends before
// its start-up reads or opens either file; once the first has ended, a new one starts.
TEST_F(StartUp, ASecondDrawProgramOnTheFolderSaysSoAndEndsWithExitCodeZero) {
  MakeProgramFolder("10");
  // Without a database a start-up that ran would say "数据库出错" too.
  std::filesystem::remove(DatabasePath());
  const std::string settings = ReadFileBytes(SettingsPath());
  // The program's own file in the folder, which a running draw program holds.
  WriteFileBytes(PathOf(os::ExecutableFile().filename().string()), "draw");
  {
    // The scope of this lock is the life of the first program. Its destructor at the closing brace
    // frees the folder, so the run further down gets as far as the database and reports that
    // instead.
    const platform::ProgramInstanceLock running;
    ASSERT_FALSE(running.HeldElsewhere());
    EXPECT_EQ(RunDrawProgram(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{kAlreadyRunning});
    EXPECT_EQ(hotKeyStartId, 0) << "no start-up ran";
    EXPECT_EQ(ReadFileBytes(SettingsPath()), settings);
    // The exact listing shows that the refused run left nothing behind, neither a new zj.mdb nor a
    // lock file.
    EXPECT_EQ(folder_.Listing(), os::ExecutableFile().filename().string() + ";ini.ini;");
  }
  messages.clear();
  bool heldWhileRunning = false;
  platform::SetMessageBoxForTesting([&](const std::string& text, int) {
    messages.push_back(text);
    // A second lock object, made while the message is up, sees the run's own hold: the folder
    // stays claimed during the run and not just at its start.
    heldWhileRunning = platform::ProgramInstanceLock().HeldElsewhere();
  });
  EXPECT_EQ(RunDrawProgram(), 0);
  EXPECT_EQ(messages, std::vector<std::string>{kDatabaseError}) << "the start-up ran";
  EXPECT_TRUE(heldWhileRunning);
  EXPECT_FALSE(platform::ProgramInstanceLock().HeldElsewhere()) << "the hold ends with the program";
}

// One draw of each count, started and stopped by the hot keys.
class EachCount : public DrawProgramTest, public ::testing::WithParamInterface<int> {};

// Ticket 20 is stored beforehand, so the pool starts at 20 - 1 = 19 and "20" must not win. After a
// draw of k it holds 19 - k, for example 16 for k = 3.
TEST_P(EachCount, RollsThenFixesThatManyWinnersInOrder) {
  const int k = GetParam();
  MakeProgramFolder("20", {"20"}, "[20]");
  Open();
  ChooseCount(k);
  // With "19" in all five labels, a start shows both of its effects: the first k labels keep the
  // old number until a tick, and the rest are blanked.
  for (int j = 1; j <= 5; ++j) window->SetNumberCaption(j, "19");  // a previous draw's numbers

  PressKey(Qt::Key_F1);
  // Only timer k runs, every 100 ms: a draw of 3 gives 0, 0, 100, 0, 0.
  std::vector<int> rolling(5, 0);
  rolling[k - 1] = 100;
  EXPECT_EQ(Intervals(), rolling);
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(NumberLabel(j)->Caption(), j <= k ? "19" : "") << j;

  WaitForTicks();
  for (int j = 1; j <= 5; ++j) {
    const std::string shown = NumberLabel(j)->Caption();
    if (j <= k) {
      EXPECT_TRUE(ticketPool.Contains(shown)) << j << ": " << shown;
    } else {
      EXPECT_EQ(shown, "") << j;
    }
  }
  EXPECT_EQ(ticketPool.Size(), 19) << "rolling takes nothing out";
  EXPECT_EQ(window->LogContent(), "[20]");

  // At each wait: the running timer is stopped, the labels so far are committed in full (log,
  // row, pool), and neither F1 nor a mouse press may start a draw.
  std::vector<std::string> committed;
  // Runs inside the stop, once for each wait, after the fixture has recorded that wait. At the
  // first one `done` is 1, so label 1 must be final and labels 2 to 5 blank. A draw of one has no
  // wait and skips these checks.
  duringWait = [&] {
    EXPECT_EQ(Intervals(), std::vector<int>(5, 0));
    const std::size_t done = waits.size();
    std::vector<std::string> shown = NumberCaptions();
    for (std::size_t j = 0; j < 5; ++j) {
      if (j < done) {
        EXPECT_FALSE(shown[j].empty()) << j;
        EXPECT_FALSE(ticketPool.Contains(shown[j])) << j;
      } else {
        EXPECT_EQ(shown[j], "") << j;
      }
    }
    // Cut to the labels committed so far, so that LogOf gives exactly what the stop has added by
    // now.
    shown.resize(done);
    EXPECT_EQ(window->LogContent(), "[20]" + LogOf(shown));
    EXPECT_EQ(ticketPool.Size(), 19 - static_cast<int>(done));
    // This input arrives in the middle of the stop. Starting a draw here would set an interval,
    // and a nested stop would commit extra numbers, which the pool size and the stored rows
    // checked afterwards would reveal.
    PressKey(Qt::Key_F1);
    ClickWindow();
    PressKey(Qt::Key_F2);
    EXPECT_EQ(Intervals(), std::vector<int>(5, 0));
  };
  // Read before the stop and used only for k = 1, where the number on display is the one that must
  // win.
  const std::string shownAtStop = NumberLabel(1)->Caption();
  PressKey(Qt::Key_F2);

  // The pause falls between winners and not after the last, so k = 4 waits three times and k = 1
  // not at all. The parentheses make this a count and a value; braces would make a list of two
  // numbers.
  EXPECT_EQ(waits, std::vector<int>(k - 1, 1000));
  EXPECT_EQ(Intervals(), std::vector<int>(5, 0));
  std::vector<std::string> winners = NumberCaptions();
  for (int j = k + 1; j <= 5; ++j) EXPECT_EQ(winners[j - 1], "") << j;
  winners.resize(k);
  if (k == 1) {
    EXPECT_EQ(winners[0], shownAtStop) << "count 1 fixes the number shown";
  }
  // A set drops equal texts, so the sizes agree only when the winners are distinct.
  EXPECT_EQ(std::set<std::string>(winners.begin(), winners.end()).size(), winners.size());
  for (const std::string& winner : winners) {
    EXPECT_FALSE(ticketPool.Contains(winner)) << winner;
    EXPECT_NE(winner, "20");
  }
  EXPECT_EQ(ticketPool.Size(), 20 - 1 - k);
  EXPECT_EQ(window->LogContent(), "[20]" + LogOf(winners));
  EXPECT_EQ(ReadItem(shared::kWinnersLogItem), "[20]" + LogOf(winners));
  EXPECT_TRUE(messages.empty());
  std::vector<std::string> rows = {"20"};
  rows.insert(rows.end(), winners.begin(), winners.end());
  // The rows are left unsorted, so this also checks that the winners are stored in label order
  // after the earlier row.
  EXPECT_EQ(RowsByMdbExport(DatabasePath()), rows);
}

INSTANTIATE_TEST_SUITE_P(DrawCycle, EachCount, ::testing::Values(1, 2, 3, 4, 5));

using DrawCycle = DrawProgramTest;

// Three draws on a pool of three, each stopped at once. An empty or repeated winner would remove
// nothing from the pool, and its size would not reach 0.
TEST_F(DrawCycle, ACountOfOneStoppedBeforeItsFirstTickDrawsAFreshMember) {
  MakeProgramFolder("3");
  Open();
  ChooseCount(1);
  std::vector<std::string> winners;
  for (int draw = 0; draw < 3; ++draw) {
    // Label 1 shows nothing at first, then the previous winner, who has left the pool.
    PressKey(Qt::Key_F1);
    PressKey(Qt::Key_F2);
    const std::string winner = NumberLabel(1)->Caption();
    ASSERT_FALSE(winner.empty());
    EXPECT_EQ(std::count(winners.begin(), winners.end(), winner), 0) << winner;
    winners.push_back(winner);
  }
  EXPECT_EQ(ticketPool.Size(), 0);
  EXPECT_EQ(window->LogContent(), LogOf(winners));
  EXPECT_EQ(RowsByMdbExport(DatabasePath()), winners);
  EXPECT_TRUE(messages.empty());
}

// Comparing both files byte for byte catches a stop that rewrites the log or stores a row although
// no draw is running.
TEST_F(DrawCycle, F2WhileIdleDoesNothing) {
  MakeProgramFolder("10", {}, "[4]");
  Open();
  const std::string settings = ReadFileBytes(SettingsPath());
  const std::string database = ReadFileBytes(DatabasePath());
  PressKey(Qt::Key_F2);
  EXPECT_EQ(ReadFileBytes(SettingsPath()), settings);
  EXPECT_EQ(ReadFileBytes(DatabasePath()), database);
  EXPECT_EQ(NumberCaptions(), std::vector<std::string>(5, ""));
  EXPECT_EQ(window->LogContent(), "[4]");
  EXPECT_TRUE(messages.empty());
}

// The pool size is tested even while a draw rolls: a count of 3 with 4 tickets is ignored in
// silence, whereas a count of 5 brings up the message. In neither case may the running timer
// change.
TEST_F(DrawCycle, AStartWhileRollingChangesNothingButMayReportTooFewTickets) {
  MakeProgramFolder("4");
  Open();
  ChooseCount(2);
  PressKey(Qt::Key_F1);
  WaitForTicks();
  ChooseCount(3);
  PressKey(Qt::Key_F1);
  ClickWindow();
  EXPECT_EQ(Intervals(), (std::vector<int>{0, 100, 0, 0, 0}));
  EXPECT_TRUE(messages.empty());

  ChooseCount(5);
  PressKey(Qt::Key_F1);
  EXPECT_EQ(messages, std::vector<std::string>{TooFewTickets(4)});
  EXPECT_EQ(Intervals(), (std::vector<int>{0, 100, 0, 0, 0}));
  WaitForTicks();
  EXPECT_TRUE(ticketPool.Contains(NumberLabel(2)->Caption()));
  EXPECT_EQ(NumberLabel(3)->Caption(), "");

  // The stop commits the running count, not the one chosen now.
  PressKey(Qt::Key_F2);
  // The combo box shows 5 by now, but the draw was started with 2, so 4 - 2 = 2 tickets remain.
  EXPECT_EQ(ticketPool.Size(), 2);
  EXPECT_EQ(RowsByMdbExport(DatabasePath()).size(), 2u);
}

// Each case tries both ways to start, F1 and a mouse press, and so expects the message twice. An
// empty pool is tried with each count, and 4 tickets for 5 winners misses by just one.
TEST_F(DrawCycle, TooFewTicketsStartsNothing) {
  struct Case {
    std::string ticketCount;
    int count;
    int poolSize;
  };
  for (const Case& c : {Case{"3", 5, 3}, Case{"0", 1, 0}, Case{"0", 2, 0}, Case{"0", 3, 0},
                        Case{"0", 4, 0}, Case{"0", 5, 0}, Case{"4", 5, 4}}) {
    MakeProgramFolder(c.ticketCount);
    Open();
    ChooseCount(c.count);
    messages.clear();
    PressKey(Qt::Key_F1);
    ClickWindow();
    EXPECT_EQ(messages, std::vector<std::string>(2, TooFewTickets(c.poolSize))) << c.count;
    EXPECT_EQ(Intervals(), std::vector<int>(5, 0));
    window.reset();
    FreeGlobals();
  }
}

// Five tickets for five winners is the boundary: only fewer tickets than winners is refused, so
// the draw runs and takes the whole pool. The winners come in random order, hence the sort.
TEST_F(DrawCycle, APoolOfExactlyTheCountEmptiesAndThenReportsZero) {
  MakeProgramFolder("5");
  Open();
  ChooseCount(5);
  ClickWindow(QPoint(686, 170));  // over number label 1: the press belongs to the window
  EXPECT_EQ(Intervals(), (std::vector<int>{0, 0, 0, 0, 100}));
  PressKey(Qt::Key_F2);
  std::vector<std::string> winners = NumberCaptions();
  std::sort(winners.begin(), winners.end());
  EXPECT_EQ(winners, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(ticketPool.Size(), 0);
  ChooseCount(1);
  PressKey(Qt::Key_F1);
  EXPECT_EQ(messages, std::vector<std::string>{TooFewTickets(0)});
  // Taken after the refused start, so that the F2 that follows can be shown to save nothing.
  const std::string settings = ReadFileBytes(SettingsPath());
  PressKey(Qt::Key_F2);
  EXPECT_EQ(ReadFileBytes(SettingsPath()), settings);
}

TEST_F(DrawCycle, HotKeysActWhicheverControlHasTheFocusAndNeverReachIt) {
  MakeProgramFolder("30");
  Open();
  auto* combo = Control<QComboBox>(kCountComboBox);
  auto* log = Control<QPlainTextEdit>(kLogBox);
  // Installed as event filters on the two widgets, the counters see a key press that gets as far
  // as the widget. The total of 0 at the end means that F1 and F2 were taken before that.
  KeyPressCounter comboKeys;
  KeyPressCounter logKeys;
  combo->installEventFilter(&comboKeys);
  log->installEventFilter(&logKeys);

  ChooseCount(3);
  combo->setFocus();
  PressKey(Qt::Key_F1, combo);
  EXPECT_EQ(Intervals(), (std::vector<int>{0, 0, 100, 0, 0}));
  EXPECT_EQ(combo->currentText(), "3");
  log->setFocus();
  PressKey(Qt::Key_F2, log);
  EXPECT_EQ(Intervals(), std::vector<int>(5, 0));
  std::vector<std::string> winners = NumberCaptions();
  winners.resize(3);
  EXPECT_EQ(window->LogContent(), LogOf(winners));
  EXPECT_EQ(comboKeys.presses + logKeys.presses, 0);

  // Tab moves the focus nowhere: no control is a tab stop.
  EXPECT_EQ(combo->focusPolicy(), Qt::ClickFocus);
  EXPECT_EQ(log->focusPolicy(), Qt::ClickFocus);
  combo->removeEventFilter(&comboKeys);
  log->removeEventFilter(&logKeys);
}

TEST_F(DrawCycle, TwoDrawsInARowKeepTheWholeLogAndNeverRepeatAWinner) {
  // The "[8]" is only text in the log, with no stored row, so ticket 8 is still among the 10 that
  // can win. The GBK words before it must come through both saves unchanged.
  const std::string earlierLog = "\xb5\xda\xd2\xbb\xc2\xd6\xa3\xba[8]";  // 第一轮：[8]
  MakeProgramFolder("10", {}, earlierLog);
  Open();
  std::vector<std::string> all;
  std::string log = earlierLog;
  // `all` collects the winners of both draws, so a number from the first is caught if it returns
  // in the second. Together they take 3 + 2 = 5 of the 10 tickets.
  for (const int k : {3, 2}) {
    ChooseCount(k);
    PressKey(Qt::Key_F1);
    WaitForTicks(1);
    PressKey(Qt::Key_F2);
    std::vector<std::string> winners = NumberCaptions();
    winners.resize(k);
    for (const std::string& winner : winners) {
      EXPECT_EQ(std::count(all.begin(), all.end(), winner), 0) << winner;
      all.push_back(winner);
    }
    log += LogOf(winners);
    EXPECT_EQ(window->LogContent(), log);
    EXPECT_EQ(ReadItem(shared::kWinnersLogItem), log);
  }
  EXPECT_EQ(ticketPool.Size(), 5);
  EXPECT_EQ(RowsByMdbExport(DatabasePath()), all);
}

// The stop adds the winner to what the editable box shows at that moment, not to the text loaded
// at the start, so the typed "x" ends up in the file.
TEST_F(DrawCycle, WhatTheOperatorTypedIntoTheLogIsSavedWithTheNextStop) {
  MakeProgramFolder("10", {}, "[1]");
  Open();
  QPlainTextEdit* log = Control<QPlainTextEdit>(kLogBox);
  log->setFocus();
  // Puts the cursor behind "[1]"; otherwise the "x" would be typed wherever the cursor happened to
  // be.
  QTest::keyClick(log, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(log, "x");
  ChooseCount(1);
  PressKey(Qt::Key_F1, log);
  WaitForTicks(1);
  PressKey(Qt::Key_F2, log);
  const std::string winner = NumberLabel(1)->Caption();
  EXPECT_EQ(ReadItem(shared::kWinnersLogItem), "[1]x[" + winner + "]");
}

// A stop whose winners log cannot be written to the settings file completes in full and then
// says so once, after the rows' own message when those failed too. The log box keeps the whole
// log, and the next stop that can write it saves it all.
TEST_F(DrawCycle, AStopWhoseLogCannotBeSavedSaysSoAndTheNextStopSavesItAll) {
  // Declared outside the cases so that the lock lasts from `spoil` to `mend`. Whether it is set
  // also tells the loop which case has a wait.
  std::optional<os::ExclusiveLock> writer;  // another writer of the settings file
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::function<void()> mend;
    std::vector<std::string> expected;
  };
  // With a directory at its path, ini.ini can be neither read nor written as a file.
  const auto folderInPlace = [this] {
    std::filesystem::remove(SettingsPath());
    std::filesystem::create_directory(SettingsPath());
  };
  // std::filesystem::remove deletes a directory only when it is empty, as this one is. The new
  // file is empty too, so the log found in it later must have come whole from the log box.
  const auto fileInPlace = [this] {
    std::filesystem::remove(SettingsPath());
    WriteFileBytes(SettingsPath(), "");
  };
  const std::vector<Case> cases = {
      {"a folder in place of ini.ini", folderInPlace, fileInPlace, {kLogNotSaved}},
      {"the folder held by another writer for the whole wait",
       [&writer, this] {
         // The lock is on the folder, not on ini.ini.
         writer.emplace(folder_.path());
         ASSERT_TRUE(writer->held());
       },
       [&writer] { writer.reset(); },
       {kLogNotSaved}},
      {"the database and ini.ini",
       [&] {
         std::filesystem::remove(DatabasePath());
         folderInPlace();
       },
       [&] {
         fileInPlace();
         test_support::MakeWinnersDatabase(DatabasePath());
       },
       {kDatabaseError, kLogNotSaved}}};
  for (const Case& c : cases) {
    MakeProgramFolder("10", {}, "[9]");
    Open();
    ChooseCount(2);
    PressKey(Qt::Key_F1);
    WaitForTicks(1);
    c.spoil();
    // A folder has no bytes to read, so a marker text is returned for it. Equal results before and
    // after the stop then also prove that the folder was not replaced by a file.
    const auto settingsFile = [this] {
      return std::filesystem::is_directory(SettingsPath()) ? "<a folder>"
                                                           : ReadFileBytes(SettingsPath());
    };
    const std::string settings = settingsFile();
    messages.clear();
    // The wait for a held folder keeps the window's events going: a timer fires before the
    // stop ends and reports.
    bool timerFired = false;
    bool firedAtReport = false;
    QTimer::singleShot(0, window.get(), [&timerFired] { timerFired = true; });
    // Only the first message records the timer's state, because a second one could come after more
    // events had run.
    platform::SetMessageBoxForTesting([&](const std::string& text, int) {
      if (messages.empty()) firedAtReport = timerFired;
      messages.push_back(text);
    });
    PressKey(Qt::Key_F2);
    std::vector<std::string> winners = NumberCaptions();
    winners.resize(2);
    // Keeps the draw order for the log check below, since `winners` is sorted for the comparison
    // with the rows.
    const std::vector<std::string> winnersInOrder = winners;
    EXPECT_EQ(window->LogContent(), "[9]" + LogOf(winners)) << c.what;
    EXPECT_EQ(messages, c.expected) << c.what;
    // The pause between the two winners is replaced by the fixture and runs no events, so the
    // timer is expected to have fired only in the case that waits for the held folder.
    EXPECT_EQ(firedAtReport, writer.has_value()) << c.what;
    EXPECT_EQ(settingsFile(), settings) << c.what;
    // A single expected message means that only the log failed, so both rows must have been
    // stored.
    const bool rowsStored = c.expected.size() == 1;
    if (rowsStored) {
      std::vector<std::string> rows = RowsByMdbExport(DatabasePath());
      std::sort(rows.begin(), rows.end());
      std::sort(winners.begin(), winners.end());
      EXPECT_EQ(rows, winners) << c.what;
    }

    c.mend();
    messages.clear();
    ChooseCount(1);
    PressKey(Qt::Key_F1);
    WaitForTicks(1);
    PressKey(Qt::Key_F2);
    EXPECT_TRUE(messages.empty()) << c.what;
    // The two numbers that could not be saved come out together with the new one: winners 4 and 7,
    // then 2, give "[9][4][7][2]".
    EXPECT_EQ(ReadItem(shared::kWinnersLogItem),
              "[9]" + LogOf(winnersInOrder) + LogOf({NumberCaptions()[0]}))
        << c.what;
    window.reset();
    FreeGlobals();
  }
}

// A stop whose rows cannot be stored completes in full and then says so once.
TEST_F(DrawCycle, AStopWhoseRowsCannotBeStoredCompletesThenReportsTheDatabase) {
  std::unique_ptr<platform::DatabaseConnection> held;  // another user of the file
  const std::vector<std::pair<const char*, std::function<void()>>> spoils = {
      {"deleted", [this] { std::filesystem::remove(DatabasePath()); }},
      {"damaged", [this] { WriteFileBytes(DatabasePath(), std::string(4096 * 3, '\x01')); }},
      {"locked",
       [&held, this] {
         // A second connection plays the other user of the file. The outer pointer keeps it open
         // through the whole stop.
         held = std::make_unique<platform::DatabaseConnection>();
         ASSERT_TRUE(platform::OpenConnection(*held, DatabasePath(), ""));
       }},
      {"no winners table", [this] {
         std::filesystem::copy_file(FixturePath("jet4/emptyJet4.mdb"), DatabasePath(),
                                    std::filesystem::copy_options::overwrite_existing);
       }}};
  for (const auto& [what, spoil] : spoils) {
    MakeProgramFolder("10", {}, "[9]");
    Open();
    ChooseCount(3);
    PressKey(Qt::Key_F1);
    WaitForTicks(1);
    // Spoilt only once the draw is rolling; any earlier, the start-up itself would fail and there
    // would be no stop to test.
    spoil();
    messages.clear();
    std::string logWhenReported;
    // The wait for a held file keeps the window's events going: a timer fires before the stop
    // ends and reports.
    bool timerFired = false;
    bool firedAtReport = false;
    QTimer::singleShot(0, window.get(), [&timerFired] { timerFired = true; });
    // Reading ini.ini from inside the message shows what is on disk at that moment, which proves
    // the order: first the log is saved, then the error is reported.
    platform::SetMessageBoxForTesting([&](const std::string& text, int) {
      messages.push_back(text);
      logWhenReported = ReadItem(shared::kWinnersLogItem);
      firedAtReport = timerFired;
    });
    PressKey(Qt::Key_F2);
    std::vector<std::string> winners = NumberCaptions();
    winners.resize(3);
    for (const std::string& winner : winners) EXPECT_FALSE(winner.empty()) << what;
    EXPECT_EQ(window->LogContent(), "[9]" + LogOf(winners)) << what;
    // The pool gives up the three numbers although no row was stored, so they cannot win again
    // while this window is open.
    EXPECT_EQ(ticketPool.Size(), 7) << what;
    EXPECT_EQ(messages, std::vector<std::string>{kDatabaseError}) << what;
    EXPECT_EQ(logWhenReported, "[9]" + LogOf(winners)) << "the log is saved first: " << what;
    EXPECT_EQ(Intervals(), std::vector<int>(5, 0)) << what;
    if (held) {
      EXPECT_TRUE(firedAtReport) << what;
    }
    // The file is released before the next case writes a new database at the same path.
    if (held) platform::CloseConnection(*held);
    held.reset();
    window.reset();
    FreeGlobals();
  }
}

}  // namespace
}  // namespace draw::testing
