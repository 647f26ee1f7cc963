// The generated blank winners database through our own engine: it opens with the empty
// password, reads with no rows, and takes appends that mdbtools and mdb-reader then read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "independent_readers.h"
#include "jet/database.h"
#include "test_blank_support.h"

namespace jet::testing {
namespace {

// Runs the blank through Database and compares what three readers make of it: our own engine,
// mdb-reader's JSON and mdbtools' export. Each append test writes through one Database in an inner
// scope, then opens the file again to read it. The expected outputs are built from the same vector
// that was appended, so they check row order as well as content.
const std::u16string kTable = u"中奖信息";
const std::u16string kColumn = u"中奖号码";

class BlankThroughEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_ / "zj.mdb";
    WriteBytes(path_, BlankWinnersDatabase());
  }
  TempFolder folder_;
  std::filesystem::path path_;
};

// mdb-reader's JSON of a one-column table whose texts need no escaping.
std::string ReaderJson(const std::vector<std::u16string>& values) {
  std::string rows;
  // The comma goes before every row but the first, so two values a and b give ["a"],["b"] and no
  // values leave the list empty.
  for (const auto& v : values) rows += (rows.empty() ? "" : ",") + ("[\"" + Utf8(v) + "\"]");
  return "{\"columns\":[\"中奖号码\"],\"rowCount\":" + std::to_string(values.size()) +
         ",\"rows\":[" + rows + "]}\n";
}

TEST_F(BlankThroughEngine, OpensWithTheEmptyPasswordAndReadsNoRows) {
  auto db = Database::Open(path_, u"");
  ASSERT_TRUE(db.ok()) << db.message();
  const auto names = db->UserTableNames();
  ASSERT_TRUE(names.ok()) << names.message();
  // The whole list is compared, so a catalog table leaking into the user tables would fail here.
  EXPECT_EQ(names.value(), std::vector<std::u16string>{kTable});

  const auto table = db->ReadTable(kTable);
  ASSERT_TRUE(table.ok()) << table.message();
  ASSERT_EQ(table->columns.size(), 1u);
  EXPECT_EQ(table->columns[0].name, kColumn);
  EXPECT_EQ(table->columns[0].type, ColumnType::kText);
  // max_length is in bytes, so Text(255) shows as 510.
  EXPECT_EQ(table->columns[0].max_length, 510);
  EXPECT_FALSE(table->columns[0].fixed_length);
  EXPECT_TRUE(table->rows.empty());
}

// The character Ā is U+0100, stored as 00 01 in UTF-16LE, so its low byte is zero and a reader
// that took a zero byte for the end of the text would lose the rest.
TEST_F(BlankThroughEngine, AppendedRowsReadTheSameInAllThreeReaders) {
  // Compressible and not, the empty text, a full 255 characters, characters beyond Latin-1.
  const std::vector<std::u16string> values = {
      u"0042",    u"7", u"", u"第1名 12345", std::u16string(255, u'9'), u"Ā-zero-byte-char",
      u"中奖号码"};
  {
    auto db = Database::Open(path_, u"");
    ASSERT_TRUE(db.ok()) << db.message();
    for (const auto& v : values) {
      const Status appended = db->AppendRow(kTable, {{kColumn, v}});
      ASSERT_TRUE(appended.ok()) << appended.message();
    }
  }

  // The writing Database is gone by now, so these rows come from the file and not from anything it
  // held in memory.
  auto db = Database::Open(path_, u"");
  ASSERT_TRUE(db.ok()) << db.message();
  const auto table = db->ReadTable(kTable);
  ASSERT_TRUE(table.ok()) << table.message();
  std::vector<std::u16string> read;
  for (const auto& row : table->rows) {
    ASSERT_EQ(row.size(), 1u);
    // get_if gives a null pointer for any other kind of value, which is how the appended empty
    // text is told apart from a null.
    const auto* text = std::get_if<std::u16string>(&row[0]);
    ASSERT_NE(text, nullptr) << "a text, not null";
    read.push_back(*text);
  }
  EXPECT_EQ(read, values);

  const auto reader = MdbReaderOutput(path_, "中奖信息");
  ASSERT_EQ(reader.exit_code, 0);
  EXPECT_EQ(reader.out, ReaderJson(values));

  // mdbtools prints the empty text as an empty field.
  std::string expected = "中奖号码\n";
  for (const auto& v : values) expected += v.empty() ? "\n" : "\"" + Utf8(v) + "\"\n";
  const auto exported = RunProgram({"mdb-export", path_.string(), "中奖信息"});
  ASSERT_EQ(exported.exit_code, 0);
  EXPECT_EQ(exported.out, expected);
}

TEST_F(BlankThroughEngine, ManyAppendsSpreadOverNewPagesAndAllReadersCountThem) {
  // The values run from 100000 to 101499, all six digits long and all different, so a lost,
  // repeated or misplaced row changes the expected output.
  constexpr int kRows = 1500;
  std::vector<std::u16string> values;
  {
    auto db = Database::Open(path_, u"");
    ASSERT_TRUE(db.ok()) << db.message();
    for (int i = 0; i < kRows; ++i) {
      std::u16string v;
      for (char c : std::to_string(100000 + i)) v.push_back(static_cast<char16_t>(c));
      values.push_back(v);
      const Status appended = db->AppendRow(kTable, {{kColumn, v}});
      ASSERT_TRUE(appended.ok()) << appended.message();
    }
  }
  const auto size = std::filesystem::file_size(path_);
  EXPECT_GT(size, 19u * kPage);
  // If the blank has 19 pages, staying below 40 leaves at most 20 new ones, so 1500 rows must
  // average at least 75 a page.
  EXPECT_LT(size, 40u * kPage) << "the file grows by pages, not by a page per row";

  auto db = Database::Open(path_, u"");
  ASSERT_TRUE(db.ok()) << db.message();
  const auto table = db->ReadTable(kTable);
  ASSERT_TRUE(table.ok()) << table.message();
  // Our own engine is checked by count here; the contents and their order are checked through the
  // two outputs below.
  EXPECT_EQ(table->rows.size(), static_cast<std::size_t>(kRows));

  const auto reader = MdbReaderOutput(path_, "中奖信息");
  ASSERT_EQ(reader.exit_code, 0);
  EXPECT_EQ(reader.out, ReaderJson(values));

  const auto exported = RunProgram({"mdb-export", path_.string(), "中奖信息"});
  ASSERT_EQ(exported.exit_code, 0);
  std::string expected = "中奖号码\n";
  for (const auto& v : values) expected += "\"" + Utf8(v) + "\"\n";
  EXPECT_EQ(exported.out, expected);
}

}  // namespace
}  // namespace jet::testing
