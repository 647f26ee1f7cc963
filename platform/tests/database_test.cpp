// The database operations on copies of real Jet 4 files in a temporary program folder, with the
// rows they store checked by the independent readers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <charconv>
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

  // GoogleTest builds a new fixture object for each test, so each one starts with its own folder
  // and sees no files of another.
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
  // Checked apart from the comparison below, which would also hold if both readers returned
  // nothing.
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

// The text a value reads as: texts in GBK, numbers in decimal, True as -1, null as nothing.
std::string ExpectedText(const jet::Value& value) {
  if (const auto* text = std::get_if<std::u16string>(&value)) return Utf16ToGbk(*text);
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "-1" : "0";
  if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value)) {
    return std::string(bytes->begin(), bytes->end());
  }
  char digits[64];
  char* end = digits;
  if (const auto* n = std::get_if<std::int64_t>(&value)) {
    end = std::to_chars(digits, digits + sizeof digits, *n).ptr;
  } else if (const auto* d = std::get_if<double>(&value)) {
    end = std::to_chars(digits, digits + sizeof digits, *d).ptr;
  }
  return std::string(digits, end);
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Tables of many columns and types, long values and texts of every length, read field by field
// in any order: the recordset gives for each what the engine reads.
TEST_F(DatabaseOperations, EveryFieldOfEveryTableReadsAsTheEngineReadsIt) {
  int fields = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FixturePath("jet4"))) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    std::vector<jet::Table> tables;
    {
      auto db = jet::Database::Open(entry.path(), u"");
      ASSERT_TRUE(db) << db.message();
      auto names = db->UserTableNames();
      ASSERT_TRUE(names) << names.message();
      names->push_back(u"MSysObjects");
      for (const std::u16string& name : *names) {
        auto table = db->ReadTable(name);
        ASSERT_TRUE(table) << table.message();
        tables.push_back(std::move(*table));
      }
    }
    DatabaseConnection connection;
    Recordset recordset;
    ASSERT_TRUE(OpenConnection(connection, path, ""));
    AttachRecordset(recordset, connection);
    for (const jet::Table& table : tables) {
      SCOPED_TRACE(Utf16ToGbk(table.name));
      ASSERT_TRUE(OpenRecordset(recordset, "SELECT * FROM [" + Utf16ToGbk(table.name) + "]", 1));
      ASSERT_EQ(GetRecordCount(recordset), static_cast<std::int32_t>(table.rows.size()));
      for (const std::vector<jet::Value>& row : table.rows) {
        // Last column first, then in order by a name in another case, each read twice.
        for (std::size_t i = table.columns.size(); i-- > 0;) {
          std::string text = "previous";
          ASSERT_TRUE(ReadFieldText(recordset, Utf16ToGbk(table.columns[i].name), text));
          ASSERT_EQ(text, ExpectedText(row[i])) << Utf16ToGbk(table.columns[i].name);
        }
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
          const std::string name = LowerAscii(Utf16ToGbk(table.columns[i].name));
          for (int twice = 0; twice < 2; ++twice) {
            std::string text = "previous";
            ASSERT_TRUE(ReadFieldText(recordset, name, text));
            ASSERT_EQ(text, ExpectedText(row[i])) << name;
            ++fields;
          }
        }
        std::string text = "untouched";
        EXPECT_FALSE(ReadFieldText(recordset, "no such field", text));
        EXPECT_EQ(text, "untouched");
        MoveNextRecord(recordset);
      }
      std::string text = "untouched";
      if (!table.columns.empty()) {
        EXPECT_FALSE(ReadFieldText(recordset, Utf16ToGbk(table.columns[0].name), text));
      }
      EXPECT_EQ(text, "untouched");
      // Again, reading only the first column of every other row: moving on from a row read in
      // part, or not at all.
      ASSERT_TRUE(OpenRecordset(recordset, "SELECT * FROM [" + Utf16ToGbk(table.name) + "]", 1));
      for (std::size_t r = 0; r < table.rows.size() && !table.columns.empty(); ++r) {
        if (r % 2 == 0) {
          ASSERT_TRUE(ReadFieldText(recordset, Utf16ToGbk(table.columns[0].name), text));
          ASSERT_EQ(text, ExpectedText(table.rows[r][0])) << "row " << r;
        }
        MoveNextRecord(recordset);
      }
    }
    CloseRecordset(recordset);
    CloseConnection(connection);
  }
  EXPECT_GT(fields, 10000);
}

// Texts up to the column's 255 characters, stored and read back through the operations.
TEST_F(DatabaseOperations, TextsOfEveryLengthReadBackWhole) {
  const std::string path = CopyFixture("winners-blank-by-jackcess.mdb");
  const std::string chinese = Gbk("第");
  std::vector<std::string> texts;
  for (const std::size_t length : {0u, 1u, 63u, 64u, 127u, 128u, 255u}) {
    texts.push_back(std::string(length, '7'));
    std::string wide;
    for (std::size_t i = 0; i < length; ++i) wide += chinese;
    texts.push_back(wide);
  }
  DatabaseConnection connection;
  Recordset recordset;
  ASSERT_TRUE(OpenConnection(connection, path, ""));
  AttachRecordset(recordset, connection);
  for (const std::string& text : texts) {
    ASSERT_TRUE(OpenRecordset(recordset, InsertText(text), 1)) << text.size();
  }
  ASSERT_TRUE(OpenRecordset(recordset, kSelectStoredWinners, 1));
  ASSERT_EQ(GetRecordCount(recordset), static_cast<std::int32_t>(texts.size()));
  std::vector<std::string> read;
  std::string text;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(ReadFieldText(recordset, kWinnersColumn, text));
    read.push_back(text);
    MoveNextRecord(recordset);
  }
  CloseRecordset(recordset);
  CloseConnection(connection);
  std::sort(read.begin(), read.end());
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(read, texts);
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
