// The database operations on copies of real Jet 4 files in a temporary program folder, with the
// rows they store checked by the independent readers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet_builder/blank_database.h"
#include "os/lock.h"
#include "platform/database.h"
#include "platform/gbk.h"
#include "test_support/files.h"
#include "test_support/gbk.h"
#include "test_support/program_folder.h"
#include "test_support/readers.h"

namespace platform {
namespace {

using test_support::FixturePath;
using test_support::Gbk;
using test_support::ReadFileBytes;
using test_support::RowsByMdbReader;
using test_support::TempProgramFolder;

// The winners table and its SQL texts, as the draw program runs them (GBK). The platform's tests
// know no program: they write the texts out here.
constexpr std::string_view kDatabaseFileName = "zj.mdb";
constexpr std::string_view kWinnersTable = "\xd6\xd0\xbd\xb1\xd0\xc5\xcf\xa2";   // 中奖信息
constexpr std::string_view kWinnersColumn = "\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb";  // 中奖号码
constexpr std::string_view kSelectStoredWinners =
    "SELECT * FROM \xd6\xd0\xbd\xb1\xd0\xc5\xcf\xa2";  // SELECT * FROM 中奖信息
constexpr std::string_view kInsertWinnerPrefix =
    "INSERT INTO \xd6\xd0\xbd\xb1\xd0\xc5\xcf\xa2(`\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb`) VALUES "
    "('";  // INSERT INTO 中奖信息(`中奖号码`) VALUES ('
constexpr std::string_view kInsertWinnerSuffix = "')";

// The winners table of a new winners database.
jet::builder::BlankTable WinnersTable() { return {u"中奖信息", {{u"中奖号码", 255}}}; }

std::string InsertText(std::string_view winner) {
  return std::string(kInsertWinnerPrefix) + std::string(winner) + std::string(kInsertWinnerSuffix);
}

// The winners column as our database operations read it, converted to UTF-8.
std::vector<std::string> RowsByOperations(const std::string& path) {
  DatabaseConnection connection;
  Recordset recordset;
  std::vector<std::string> rows;
  if (!OpenConnection(connection, path, "")) return {"<no open>"};
  AttachRecordset(recordset, connection);
  OpenRecordset(recordset, kSelectStoredWinners, 1);
  const std::int32_t count = GetRecordCount(recordset);
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    text = "<not read>";
    ReadFieldText(recordset, kWinnersColumn, text);
    rows.push_back(GbkToQString(text).toStdString());
    MoveNextRecord(recordset);
  }
  CloseRecordset(recordset);
  CloseConnection(connection);
  return rows;
}

class DatabaseOperations : public ::testing::Test {
 protected:
  // A writable copy of a fixture as the program folder's zj.mdb.
  std::string CopyFixture(const std::string& name) {
    const std::string path = folder_.File(kDatabaseFileName);
    test_support::CopyWritable(FixturePath("jet4/" + name), path);
    return path;
  }

  TempProgramFolder folder_;
};

TEST_F(DatabaseOperations, ReadsTheStoredWinnersAsGbkTexts) {
  const std::string path = CopyFixture("winners-4rows-by-jackcess.mdb");
  DatabaseConnection connection;
  Recordset recordset;
  ASSERT_TRUE(OpenConnection(connection, path, ""));
  EXPECT_TRUE(connection.IsOpen());
  AttachRecordset(recordset, connection);
  ASSERT_TRUE(OpenRecordset(recordset, kSelectStoredWinners, 1));
  ASSERT_EQ(GetRecordCount(recordset), 4);
  // U+0100 has no GBK code and comes back as "?".
  const std::string expected[] = {"0042", Gbk("第1名 12345"), "", "?-zero-byte-char"};
  for (const std::string& value : expected) {
    std::string text = "previous";
    EXPECT_TRUE(ReadFieldText(recordset, kWinnersColumn, text));
    EXPECT_EQ(text, value);
    MoveNextRecord(recordset);
  }
  // Past the last row nothing is read, and the count stays exact.
  std::string text = "untouched";
  EXPECT_FALSE(ReadFieldText(recordset, kWinnersColumn, text));
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(GetRecordCount(recordset), 4);
  CloseRecordset(recordset);
  EXPECT_EQ(GetRecordCount(recordset), 0);
  CloseConnection(connection);
  EXPECT_FALSE(connection.IsOpen());
}

TEST_F(DatabaseOperations, ReadsEveryRowAsMdbReaderDoes) {
  const std::string path = CopyFixture("winners-2000rows-by-jackcess.mdb");
  const std::vector<std::string> ours = RowsByOperations(path);
  EXPECT_EQ(ours.size(), 2000u);
  EXPECT_EQ(ours, RowsByMdbReader(path));
}

TEST_F(DatabaseOperations, InsertsStoreRowsThatTheIndependentReadersRead) {
  const std::string path = CopyFixture("winners-blank-by-jackcess.mdb");
  DatabaseConnection connection;
  Recordset recordset;
  ASSERT_TRUE(OpenConnection(connection, path, ""));
  AttachRecordset(recordset, connection);
  ASSERT_TRUE(OpenRecordset(recordset, kSelectStoredWinners, 1));
  EXPECT_EQ(GetRecordCount(recordset), 0);
  // One stop of five winners: the recordset is opened once per winner, never closed between.
  for (const char* winner : {"12", "7", "30", "7", ""}) {
    EXPECT_TRUE(OpenRecordset(recordset, InsertText(winner), 1)) << winner;
    EXPECT_EQ(GetRecordCount(recordset), 0);  // an insert gives no result rows
  }
  EXPECT_TRUE(OpenRecordset(recordset, InsertText(Gbk("第1名") + "''"), 1));
  CloseRecordset(recordset);
  CloseConnection(connection);

  const std::vector<std::string> expected = {"12", "7", "30", "7", "", "第1名'"};
  EXPECT_EQ(RowsByMdbReader(path), expected);
  std::vector<std::string> ours = RowsByOperations(path);
  std::vector<std::string> sorted = expected;
  std::sort(ours.begin(), ours.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(ours, sorted);
  const QByteArray exported = test_support::MdbExportOutput(path);
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 7) << exported.toStdString();
}

TEST_F(DatabaseOperations, AFileWithoutTheTableGivesNoRows) {
  const std::string path = CopyFixture("emptyJet4.mdb");
  DatabaseConnection connection;
  Recordset recordset;
  ASSERT_TRUE(OpenConnection(connection, path, ""));
  AttachRecordset(recordset, connection);
  EXPECT_FALSE(OpenRecordset(recordset, kSelectStoredWinners, 1));
  EXPECT_EQ(GetRecordCount(recordset), 0);
  std::string text = "untouched";
  EXPECT_FALSE(ReadFieldText(recordset, kWinnersColumn, text));
  EXPECT_EQ(text, "untouched");
  EXPECT_FALSE(OpenRecordset(recordset, InsertText("1"), 1));
  CloseRecordset(recordset);
  CloseConnection(connection);
}

TEST_F(DatabaseOperations, ARefusedStatementLeavesTheFileAsItWas) {
  const std::string path = CopyFixture("winners-4rows-by-jackcess.mdb");
  const std::string before = ReadFileBytes(path);
  const std::string table(kWinnersTable);
  const std::string refused[] = {
      InsertText("1'); DROP TABLE " + table + "; --"),
      InsertText("1') , ('2"),
      std::string(kInsertWinnerPrefix) + "1'",  // unterminated
      std::string(kSelectStoredWinners) + " WHERE 1=1",
      std::string(kSelectStoredWinners) + "; DELETE FROM " + table,
      "DELETE FROM " + table,
      "INSERT INTO " + table + "(`nosuchcolumn`) VALUES ('1')",
      "INSERT INTO nosuchtable(c) VALUES ('1')",
  };
  DatabaseConnection connection;
  Recordset recordset;
  ASSERT_TRUE(OpenConnection(connection, path, ""));
  AttachRecordset(recordset, connection);
  for (const std::string& text : refused) {
    ASSERT_TRUE(OpenRecordset(recordset, kSelectStoredWinners, 1));
    EXPECT_FALSE(OpenRecordset(recordset, text, 1)) << text;
    EXPECT_EQ(GetRecordCount(recordset), 0) << text;  // the earlier result is closed
  }
  CloseRecordset(recordset);
  CloseConnection(connection);
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(DatabaseOperations, OperationsOnObjectsThatAreNotOpenDoNothing) {
  const std::string missing = folder_.File(kDatabaseFileName);
  DatabaseConnection connection;
  Recordset recordset;
  std::string text = "untouched";

  // Never attached.
  EXPECT_FALSE(OpenRecordset(recordset, kSelectStoredWinners, 1));
  EXPECT_EQ(GetRecordCount(recordset), 0);
  EXPECT_FALSE(ReadFieldText(recordset, kWinnersColumn, text));
  MoveNextRecord(recordset);
  CloseRecordset(recordset);
  CloseConnection(connection);

  // A failed open: a missing file is not created, and the commit's steps all do nothing.
  EXPECT_FALSE(OpenConnection(connection, missing, ""));
  EXPECT_FALSE(connection.IsOpen());
  AttachRecordset(recordset, connection);
  EXPECT_FALSE(OpenRecordset(recordset, InsertText("5"), 1));
  EXPECT_EQ(GetRecordCount(recordset), 0);
  CloseRecordset(recordset);
  CloseConnection(connection);
  EXPECT_EQ(folder_.Listing(), "");

  // Files that are no Jet 4 database.
  std::filesystem::create_directory(missing);
  EXPECT_FALSE(OpenConnection(connection, missing, ""));
  std::filesystem::remove(missing);
  test_support::WriteFileBytes(missing, "not a database");
  EXPECT_FALSE(OpenConnection(connection, missing, ""));
  std::filesystem::copy_file(FixturePath("not-jet4/jet3-delTestV1997.mdb"), missing,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_FALSE(OpenConnection(connection, missing, ""));
  EXPECT_FALSE(ReadFieldText(recordset, kWinnersColumn, text));
  EXPECT_EQ(text, "untouched");
}

TEST_F(DatabaseOperations, AResultEndsWithItsConnection) {
  const std::string path = CopyFixture("winners-4rows-by-jackcess.mdb");
  Recordset recordset;
  {
    DatabaseConnection connection;
    ASSERT_TRUE(OpenConnection(connection, path, ""));
    AttachRecordset(recordset, connection);
    ASSERT_TRUE(OpenRecordset(recordset, kSelectStoredWinners, 1));
    CloseConnection(connection);
    EXPECT_EQ(GetRecordCount(recordset), 0);
    EXPECT_FALSE(OpenRecordset(recordset, InsertText("1"), 1));

    // Reopened, the connection serves its attached recordset again.
    ASSERT_TRUE(OpenConnection(connection, path, ""));
    ASSERT_TRUE(OpenRecordset(recordset, kSelectStoredWinners, 1));
    EXPECT_EQ(GetRecordCount(recordset), 4);
  }
  // The connection object is gone; its recordset is left with nothing to work on.
  EXPECT_EQ(GetRecordCount(recordset), 0);
  EXPECT_FALSE(OpenRecordset(recordset, kSelectStoredWinners, 1));
  MoveNextRecord(recordset);
  CloseRecordset(recordset);
}

TEST_F(DatabaseOperations, AnOpenConnectionHoldsTheFileAgainstAReplace) {
  const std::string path = CopyFixture("winners-4rows-by-jackcess.mdb");
  const auto built = jet::builder::BuildBlankDatabase(WinnersTable());
  ASSERT_TRUE(built.ok()) << built.message();
  const std::vector<std::uint8_t>& blank = built.value();
  DatabaseConnection connection;
  ASSERT_TRUE(OpenConnection(connection, path, ""));
  EXPECT_FALSE(jet::ReplaceDatabaseFile(path, blank).ok());

  // Opening another file on the same connection lets go of the first.
  const std::string other = folder_.File("other.mdb");
  std::filesystem::copy_file(path, other);
  ASSERT_TRUE(OpenConnection(connection, other, ""));
  EXPECT_TRUE(jet::ReplaceDatabaseFile(path, blank).ok());
  EXPECT_FALSE(jet::ReplaceDatabaseFile(other, blank).ok());
  CloseConnection(connection);
  EXPECT_TRUE(jet::ReplaceDatabaseFile(other, blank).ok());
  EXPECT_EQ(RowsByOperations(path), std::vector<std::string>{});
}

// Another holder of the file's lock (the settings tool's reset, say) that keeps it past the short
// wait fails the open; one that lets go during the wait (from a timer of the program's own event
// loop, which goes on meanwhile) lets it through.
TEST_F(DatabaseOperations, AnOpenWaitsBrieflyForAnotherHolderOfTheFile) {
  const std::string path = CopyFixture("winners-4rows-by-jackcess.mdb");
  const std::string before = ReadFileBytes(path);
  std::optional<os::ExclusiveLock> holder{std::filesystem::path(path)};
  ASSERT_TRUE(holder->held());
  DatabaseConnection connection;
  EXPECT_FALSE(OpenConnection(connection, path, ""));
  EXPECT_FALSE(connection.IsOpen());

  int argc = 1;
  char name[] = "database_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  QTimer::singleShot(std::chrono::milliseconds(50), &application, [&holder] { holder.reset(); });
  EXPECT_TRUE(OpenConnection(connection, path, ""));
  EXPECT_FALSE(holder.has_value());
  CloseConnection(connection);
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(RowsByOperations(path).size(), 4u);
}

}  // namespace
}  // namespace platform
