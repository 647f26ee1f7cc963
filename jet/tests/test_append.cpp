// Appending rows: the bytes Access's own tools write, thousands of rows that every reader then
// reads alike, usage maps that grow with the file, and refusals that leave the file untouched.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "byte_order.h"
#include "data_page.h"
#include "independent_readers.h"
#include "jet/database.h"
#include "test_support.h"

namespace jet::testing {
namespace {

const std::u16string kWinnersTable = u"中奖信息";
const std::u16string kWinnerColumn = u"中奖号码";
constexpr std::uint32_t kWinnersTdefPage = 24;  // in the Jackcess-made winners files

using Texts = std::vector<std::optional<std::u16string>>;

// The values of a one-column table as mdb-reader reads them.
Texts ReaderValues(const std::filesystem::path& file, const std::string& table) {
  std::string error;
  auto read = MdbReaderTable(file, table, error);
  // EXPECT, with a return of its own below, because ASSERT cannot be used in a function that
  // returns a value. A failed read gives an empty list besides the recorded failure.
  EXPECT_TRUE(read) << error;
  Texts values;
  if (!read) return values;
  for (const auto& row : read->rows) {
    // A stored text "null" arrives as "s:null", so it cannot be taken for a null.
    if (row.at(0) == "null") {
      values.push_back(std::nullopt);
    } else {
      values.push_back(Utf16(row.at(0).substr(2)));  // drop "s:"
    }
  }
  return values;
}

// Appends through one open database, which is closed on return, before callers look at the file's
// bytes. A failed ASSERT leaves this helper but not the test that called it.
void AppendWinners(const std::filesystem::path& file, const Texts& values) {
  auto db = Database::Open(file, u"");
  ASSERT_TRUE(db) << db.message();
  for (const auto& value : values) {
    Status appended = db->AppendRow(kWinnersTable, {{kWinnerColumn, value}});
    ASSERT_TRUE(appended) << appended.message();
  }
}

// Reads with our own engine, where ReaderValues uses mdb-reader. A failure to open or read is
// recorded and gives an empty list.
Texts ReadWinners(const std::filesystem::path& file) {
  Texts values;
  auto db = Database::Open(file, u"");
  EXPECT_TRUE(db) << db.message();
  if (!db) return values;
  auto table = db->ReadTable(kWinnersTable);
  EXPECT_TRUE(table) << table.message();
  if (!table) return values;
  for (const auto& row : table->rows) {
    if (const auto* text = std::get_if<std::u16string>(&row.at(0))) {
      values.push_back(*text);
    } else {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(row.at(0)));
      values.push_back(std::nullopt);
    }
  }
  return values;
}

// Rows per data page of the table whose definition is at `tdef_page`.
std::vector<unsigned> RowsPerPage(const Bytes& file, std::uint32_t tdef_page) {
  std::vector<unsigned> rows;
  for (std::size_t at = 0; at + kPageSize <= file.size(); at += kPageSize) {
    // Bytes 4 to 7 of a data page name the definition page of the table that owns it. Pages are
    // listed in file order.
    if (file[at] == kPageTypeData && LoadU32(&file[at + 4]) == tdef_page) {
      rows.push_back(LoadU16(&file[at + kDataPageRowCountOffset]));
    }
  }
  return rows;
}

// Length of row `row` on page `page` of a file.
std::size_t RowLength(const Bytes& file, std::uint32_t page, unsigned row) {
  Page p;
  std::copy_n(file.begin() + std::size_t{page} * kPageSize, kPageSize, p.begin());
  auto slot = GetRowSlot(p, row);
  return slot ? slot->end - slot->start : 0;
}

TEST(Append, WinnersComeOutByteForByteAsInTheFilesJackcessWrote) {
  for (const char* result : {"winners-4rows-by-jackcess.mdb", "winners-2000rows-by-jackcess.mdb"}) {
    SCOPED_TRACE(result);
    const std::filesystem::path expected = FixturePath(std::string("jet4/") + result);
    // The values come from mdb-reader rather than our engine, so a mistake of ours in reading
    // cannot hide the same mistake in writing.
    const Texts values = ReaderValues(expected, Utf8(kWinnersTable));
    ASSERT_FALSE(values.empty());
    TempFolder folder(/*fast=*/true);
    const auto file = folder.CopyOf("jet4/winners-blank-by-jackcess.mdb");
    AppendWinners(file, values);
    EXPECT_TRUE(ReadBytes(file) == ReadBytes(expected));
  }
}

// Ticket numbers of all lengths, texts that do and do not compress, the empty text and null.
Texts ManyWinners(std::size_t count) {
  // The first matching rule wins: 490 is null, as 490 % 97 is 5, although it is also a multiple of
  // 10.
  Texts values;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 97 == 5) {
      values.push_back(std::nullopt);
    } else if (i % 89 == 3) {
      values.push_back(u"");
    } else if (i % 10 == 0) {
      // 200 to 255 characters, the last being the longest text the column takes; past U+00FF, so
      // stored at two bytes apiece.
      values.push_back(std::u16string(200 + i % 56, u'号'));
    } else if (i % 7 == 0) {
      // ü is U+00FC, so these texts still compress, though not ASCII.
      values.push_back(Utf16("Nr. " + std::to_string(i) + " ü"));
    } else {
      values.push_back(Utf16(std::to_string(i)));
    }
  }
  return values;
}

// The parameter names the fixture to start from. The rows it already holds are part of what the
// test expects, so they must survive the appends too.
class TenThousandAppends : public ::testing::TestWithParam<const char*> {};

TEST_P(TenThousandAppends, ReadTheSameInEveryReaderAndGrowTheFileByPages) {
  TempFolder folder(/*fast=*/true);
  const auto file = folder.CopyOf(std::string("jet4/") + GetParam());
  Texts expected = ReadWinners(file);
  const std::uintmax_t size_before = std::filesystem::file_size(file);

  const Texts added = ManyWinners(10000);
  AppendWinners(file, added);
  expected.insert(expected.end(), added.begin(), added.end());

  EXPECT_TRUE(ReadWinners(file) == expected) << "our engine reads the rows back in order";
  ExpectReadersAgree(file, kWinnersTable, expected.size());

  // Each row costs its bytes plus an offset entry: the new pages are about as many as the
  // rows fill, not one per row.
  std::size_t bytes = 0;
  for (const auto& value : added) {
    const std::size_t n = value ? value->size() : 0;
    // Repeats the rule of EncodeText: two characters would take 2 + 2 bytes compressed and 4
    // plain, so three is the least that gains. "12345" costs 9 + 7 + 2 = 18 bytes, a text of 200 号
    // costs 411. No value here has a NUL, so the upper limit is test enough.
    const bool compressed =
        value && n >= 3 &&
        std::all_of(value->begin(), value->end(), [](char16_t c) { return c < 0x100; });
    bytes += 9 + (compressed ? n + 2 : 2 * n) + 2;
  }
  const std::uintmax_t pages_added = (std::filesystem::file_size(file) - size_before) / kPageSize;
  // The extra tenth and three pages allow for page ends too short for the next row; a page per row
  // would add 10,000.
  EXPECT_LE(pages_added, bytes / kEmptyDataPageFree * 11 / 10 + 3);
  EXPECT_GE(pages_added, bytes / kEmptyDataPageFree);
}

INSTANTIATE_TEST_SUITE_P(Winners, TenThousandAppends,
                         ::testing::Values("winners-blank-by-jackcess.mdb",
                                           "winners-4rows-by-jackcess.mdb",
                                           "winners-2000rows-by-jackcess.mdb"),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           return name.substr(0, name.find("-by")).replace(name.find('-'), 1, "_");
                         });

TEST(Append, APageTakesAtMost255Rows) {
  TempFolder folder(/*fast=*/true);
  const auto file = folder.CopyOf("jet4/winners-blank-by-jackcess.mdb");
  AppendWinners(file, Texts(600, u""));  // 11 bytes each: room for 371 on a page
  // The row limit closes the first two pages, well before their space runs out, and the last takes
  // 600 - 510 = 90.
  EXPECT_EQ(RowsPerPage(ReadBytes(file), kWinnersTdefPage), (std::vector<unsigned>{255, 255, 90}));
  ExpectReadersAgree(file, kWinnersTable, 600);
}

// One connection reads the table, appends, and reads again: every read counts the rows so far.
TEST(Append, ReadsBetweenAppendsOnOneConnectionSeeEveryRow) {
  TempFolder folder(/*fast=*/true);
  const auto file = folder.CopyOf("jet4/winners-4rows-by-jackcess.mdb");
  auto db = Database::Open(file, u"");
  ASSERT_TRUE(db) << db.message();
  for (std::size_t expected = 4; expected < 8; ++expected) {
    auto table = db->ReadTable(kWinnersTable);
    ASSERT_TRUE(table) << table.message();
    EXPECT_EQ(table->rows.size(), expected);
    Status appended = db->AppendRow(kWinnersTable, {{kWinnerColumn, u"77"}});
    ASSERT_TRUE(appended) << appended.message();
  }
}

TEST(Append, InlineUsageMapsGrowWhenTheFileOutgrowsThem) {
  // An Access-made table: 9 Text(50) columns (a deleted one among them) and the 69-byte inline
  // maps Jet writes, which cover pages 0-511. Rows of about 900 bytes, four to a page, take
  // the file past 512 pages.
  TempFolder folder(/*fast=*/true);
  const auto file = folder.CopyOf("jet4/overflowTestV2000.mdb");
  const std::u16string table = u"Table1";
  const char16_t* const columns[] = {u"data1", u"data3", u"data4", u"data5", u"data6",
                                     u"data7", u"data8", u"data9", u"data10"};
  std::size_t rows_before = 0;
  {
    auto db = Database::Open(file, u"");
    ASSERT_TRUE(db) << db.message();
    rows_before = db->ReadTable(table)->rows.size();
    for (int i = 0; i < 2400; ++i) {
      std::vector<ColumnText> values;
      for (const char16_t* column : columns) {
        // Characters from U+4E00 on do not compress, so a value is 100 bytes and nine of them make
        // the 900.
        values.push_back({column, std::u16string(50, static_cast<char16_t>(u'一' + i % 500))});
      }
      if (i % 3 == 1) values.resize(4);  // the others null
      Status appended = db->AppendRow(table, values);
      ASSERT_TRUE(appended) << "row " << i << ": " << appended.message();
    }
  }
  const Bytes bytes = ReadBytes(file);
  // The growth checks below mean something only past this size: 69 bytes less the 5 of the header
  // are 64, or 512 pages.
  ASSERT_GT(bytes.size() / kPageSize, 512u);
  EXPECT_GT(RowLength(bytes, 1, 0), 69u) << "the global map grew";
  EXPECT_GT(RowLength(bytes, 25, 0), 69u) << "the owned-pages map grew";
  ExpectReadersAgree(file, table, rows_before + 2400);
}

TEST(Append, RefusedAppendsSayWhyAndLeaveTheFileAsItWas) {
  const std::u16string too_long(256, u'9');
  const struct {
    const char* fixture;
    std::u16string table;
    std::vector<ColumnText> values;
    const char* words;
    ErrorCode code;
  } cases[] = {
      {"compIndexTestV2000.mdb",
       u"Table1",
       {{u"RS_AGENTE", u"x"}},
       "has indexes",
       ErrorCode::kUnsupported},
      {"winners-blank-by-jackcess.mdb",
       u"中奖信息",
       {{u"nope", u"x"}},
       "no column",
       ErrorCode::kNotFound},
      {"winners-blank-by-jackcess.mdb",
       u"中奖信息",
       {{u"中奖号码", too_long}},
       "longer",
       ErrorCode::kUnsupported},
      {"winners-blank-by-jackcess.mdb",
       u"中奖信息",
       {{u"中奖号码", u"1"}, {u"中奖号码", u"2"}},
       "twice",
       ErrorCode::kUnsupported},
      {"winners-blank-by-jackcess.mdb",
       u"没有",
       {{u"中奖号码", u"1"}},
       "no table",
       ErrorCode::kNotFound},
      {"delColTestV2000.mdb", u"Table1", {{u"data", u"x"}}, "has indexes", ErrorCode::kUnsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.words);
    TempFolder folder;
    const auto file = folder.CopyOf(std::string("jet4/") + c.fixture);
    const Bytes before = ReadBytes(file);
    {
      auto db = Database::Open(file, u"");
      ASSERT_TRUE(db) << db.message();
      Status appended = db->AppendRow(c.table, c.values);
      ASSERT_FALSE(appended);
      EXPECT_NE(appended.message().find(c.words), std::string::npos) << appended.message();
      EXPECT_EQ(appended.code(), c.code) << appended.message();
    }
    EXPECT_TRUE(ReadBytes(file) == before);
  }
}

}  // namespace
}  // namespace jet::testing
