// The generated blank winners database, checked by the independent readers and against the
// catalog that the Jet engine itself writes into a new file.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "jet/database.h"
#include "test_blank_support.h"

namespace {

using blank_test::Bytes;
using blank_test::DataRows;
using blank_test::kPage;
using blank_test::LeafEntries;
using blank_test::PageOf;
using blank_test::U16;
using blank_test::U32;

// Builds the blank database in memory, writes it to disk and checks it from two sides: the raw
// bytes directly, and the file as mdbtools and mdb-reader list it. SetUp runs before each test, so
// every case has its own build in its own temporary folder. The reader cases compare output text,
// down to table order and line ends.
class BlankDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = jet::BuildBlankWinnersDatabase();
    path_ = folder_ / "zj.mdb";
    blank_test::WriteBytes(path_, bytes_);
  }
  blank_test::TempFolder folder_;
  Bytes bytes_;
  std::filesystem::path path_;
};

TEST_F(BlankDatabase, IsAWholeJet4FileBuiltTheSameEveryTime) {
  // An empty build would pass the size check, since 0 % 4096 is 0, and the 21 bytes read below
  // have to exist.
  ASSERT_FALSE(bytes_.empty());
  EXPECT_EQ(bytes_.size() % kPage, 0u);
  const std::string start(bytes_.begin(), bytes_.begin() + 21);
  // The length is explicit because the text holds zero bytes: 4 + 15 + 2 = 21. Without it the
  // string would end at the first zero.
  EXPECT_EQ(start, std::string("\x00\x01\x00\x00Standard Jet DB\x00\x01", 21));
  EXPECT_EQ(jet::BuildBlankWinnersDatabase(), bytes_);
}

TEST_F(BlankDatabase, MdbtoolsSeeOnlyTheWinnersTableWithItsTextColumnAndNoRows) {
  const auto tables = blank_test::Run({"mdb-tables", "-1", path_.string()});
  ASSERT_EQ(tables.exit_code, 0);
  EXPECT_EQ(tables.out, "中奖信息\n");

  const auto all = blank_test::Run({"mdb-tables", "-1", "-S", path_.string()});
  EXPECT_EQ(all.out, "MSysObjects\nMSysACEs\nMSysQueries\nMSysRelationships\n中奖信息\n");

  const auto schema = blank_test::Run({"mdb-schema", path_.string()});
  ASSERT_EQ(schema.exit_code, 0);
  EXPECT_NE(schema.out.find("CREATE TABLE [中奖信息]\n (\n\t[中奖号码]\t\t\tText (255)\n);"),
            std::string::npos)
      << schema.out;
  // The first and last match coincide only when there is a single table; the check above rules out
  // none at all.
  EXPECT_EQ(schema.out.find("CREATE TABLE"), schema.out.rfind("CREATE TABLE")) << schema.out;
  EXPECT_EQ(schema.out.find("INDEX"), std::string::npos) << schema.out;

  const auto rows = blank_test::Run({"mdb-export", path_.string(), "中奖信息"});
  ASSERT_EQ(rows.exit_code, 0);
  EXPECT_EQ(rows.out, "中奖号码\n");
}

TEST_F(BlankDatabase, MdbReaderSeesOnlyTheWinnersTableWithNoRows) {
  const auto tables = blank_test::MdbReader(path_);
  ASSERT_EQ(tables.exit_code, 0);
  EXPECT_EQ(tables.out, "[\"中奖信息\"]\n");

  const auto table = blank_test::MdbReader(path_, "中奖信息");
  ASSERT_EQ(table.exit_code, 0);
  EXPECT_EQ(table.out, "{\"columns\":[\"中奖号码\"],\"rowCount\":0,\"rows\":[]}\n");
}

}  // namespace
