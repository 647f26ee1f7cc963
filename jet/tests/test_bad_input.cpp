// Files that are not whole, sound Jet 4 databases: every one gives an error with a message,
// never a crash, and an append to a damaged file leaves it as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "byte_order.h"
#include "data_page.h"
#include "header.h"
#include "independent_readers.h"
#include "jet/database.h"
#include "test_support.h"

namespace jet::testing {
namespace {

const std::string kWinners = "winners-4rows-by-jackcess.mdb";

Bytes Fixture(const std::string& name) { return ReadBytes(FixturePath("jet4/" + name)); }

TEST(BadInput, FilesThatAreNoWholeDatabaseFailToOpenWithAMessage) {
  const Bytes winners = Fixture(kWinners);
  std::mt19937 random(20240601);
  Bytes noise(16 * kPageSize);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  Bytes noise_after_header(winners.begin(), winners.begin() + kPageSize);
  noise_after_header.insert(noise_after_header.end(), noise.begin(), noise.end());

  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"an empty file", {}},
      {"one byte", Bytes(winners.begin(), winners.begin() + 1)},
      {"half a header", Bytes(winners.begin(), winners.begin() + 2048)},
      {"the header alone", Bytes(winners.begin(), winners.begin() + kPageSize)},
      {"five pages", Bytes(winners.begin(), winners.begin() + 5 * kPageSize)},
      {"cut inside a page", Bytes(winners.begin(), winners.begin() + 10 * kPageSize + 17)},
      {"the last page lost", Bytes(winners.begin(), winners.end() - kPageSize)},
      {"zeros", Bytes(winners.size(), 0)},
      {"random bytes", noise},
      {"random pages after a sound header", noise_after_header},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = folder / "zj.mdb";
    WriteBytes(file, c.bytes);
    auto db = Database::Open(file, u"");
    EXPECT_FALSE(db);
    if (!db) {
      EXPECT_FALSE(db.message().empty());
      EXPECT_EQ(db.code(), ErrorCode::kDamaged) << db.message();
    }
  }
}

TEST(BadInput, AFolderOrNothingAtThePathFailsToOpenWithAMessage) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "zj.mdb");
  for (const char* name : {"zj.mdb", "absent.mdb"}) {
    auto db = Database::Open(folder / name, u"");
    ASSERT_FALSE(db) << name;
    EXPECT_FALSE(db.message().empty());
  }
}

// Changes the masked header of a database file: `edit` gets page 0 unmasked.
template <class Edit>
void EditHeader(const std::filesystem::path& file, Edit edit) {
  Bytes bytes = ReadBytes(file);
  Page page0;
  std::copy_n(bytes.begin(), kPageSize, page0.begin());
  ToggleHeaderMask(page0);
  edit(page0);
  ToggleHeaderMask(page0);
  std::copy(page0.begin(), page0.end(), bytes.begin());
  WriteBytes(file, bytes);
}

TEST(BadInput, AnEncryptedDatabaseIsRefused) {
  TempFolder folder;
  const auto file = folder.CopyOf("jet4/" + kWinners);
  EditHeader(file,
             [](Page& page0) { StoreU32(page0.data() + kHeaderDatabaseKeyOffset, 0x12345678); });
  auto db = Database::Open(file, u"");
  ASSERT_FALSE(db);
  EXPECT_NE(db.message().find("encrypted"), std::string::npos) << db.message();
}

TEST(BadInput, APasswordOpensOnlyWithThatPassword) {
  TempFolder folder;
  const auto file = folder.CopyOf("jet4/" + kWinners);
  // The password field is masked a second time with the integer part of the creation date.
  EditHeader(file, [](Page& page0) {
    const double created = LoadDouble(page0.data() + kHeaderCreationDateOffset);
    std::uint8_t mask[4];
    StoreU32(mask, static_cast<std::uint32_t>(static_cast<std::int32_t>(created)));
    const std::u16string password = u"秘密s3";
    for (std::size_t i = 0; i < kHeaderPasswordLength; ++i) {
      const std::size_t unit = i / 2;
      const char16_t c = unit < password.size() ? password[unit] : u'\0';
      const auto byte = static_cast<std::uint8_t>(i % 2 == 0 ? c : c >> 8);
      page0[kHeaderPasswordOffset + i] = byte ^ mask[i % 4];
    }
  });
  for (const std::u16string& wrong : {std::u16string(), std::u16string(u"秘密s")}) {
    auto db = Database::Open(file, wrong);
    ASSERT_FALSE(db);
    EXPECT_NE(db.message().find("password"), std::string::npos) << db.message();
  }
  auto db = Database::Open(file, u"秘密s3");
  ASSERT_TRUE(db) << db.message();
  EXPECT_TRUE(db->ReadTable(u"中奖信息"));
}

// Damage past the catalog: the file opens, the table read fails with a message, and so does an
// append, changing nothing, when the damage is in what an append works on (the definition, the
// maps, the page's offset table; the bytes inside a row are not).
TEST(BadInput, ADamagedTableFailsToReadAndToTakeRowsAndStaysAsItWas) {
  // winners-4rows: tdef page 24, maps on page 25, bitmap page 27, data page 26; the catalog row
  // of the table is at 0x922 on page 14, its Id (the tdef page) two bytes in.
  const struct {
    const char* what;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
    bool append_refused = true;
  } cases[] = {
      {"tdef page no tdef", 24 * kPageSize, {0x01}},
      {"catalog naming the header page as the tdef", 14 * kPageSize + 0x922 + 2, {0, 0, 0, 0}},
      {"column count past the page", 24 * kPageSize + 45, {0xFF, 0xFF}},
      {"owned map of an unknown type", 25 * kPageSize + 0xFBB, {0x07}},
      {"bitmap page of another type", 27 * kPageSize, {0x01}},
      {"row offsets past the page", 26 * kPageSize + 14, {0xFF, 0x1F}},
      {"row count past the page", 26 * kPageSize + 12, {0xFF, 0x0F}},
      {"row column count past the row", 26 * kPageSize + 0xFF1, {0xFF, 0xFF}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const auto file = folder.CopyOf("jet4/" + kWinners);
    Bytes bytes = ReadBytes(file);
    std::copy(c.bytes.begin(), c.bytes.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
    WriteBytes(file, bytes);
    {
      auto db = Database::Open(file, u"");
      ASSERT_TRUE(db) << db.message();
      auto table = db->ReadTable(u"中奖信息");
      EXPECT_FALSE(table);
      if (!table) {
        EXPECT_FALSE(table.message().empty());
        EXPECT_EQ(table.code(), ErrorCode::kDamaged) << table.message();
      }
      // A row visit fails alike, whatever rows it gave before the damage.
      Status visited = db->VisitRows(u"中奖信息", [](std::span<const Value>) { return Status(); });
      EXPECT_FALSE(visited);
      if (!table && !visited) {
        EXPECT_EQ(visited.message(), table.message());
      }
      if (c.append_refused) {
        EXPECT_FALSE(db->AppendRow(u"中奖信息", {{u"中奖号码", u"7"}}));
      }
    }
    EXPECT_TRUE(ReadBytes(file) == bytes);
  }
}

// The same database with its global map by reference: page 1 row 0 names a bitmap page, which
// takes the place of page 22 (a page the map marks free). Same length as the inline row, so the
// page needs no repacking.
Bytes DelColWithGlobalMapByReference() {
  Bytes bytes = Fixture("delColTestV2000.mdb");
  constexpr std::uint32_t kBitmapPage = 22;
  constexpr std::size_t kRow = kPageSize + 0xFBB;  // page 1 row 0, 69 bytes
  const std::uint32_t page_count = static_cast<std::uint32_t>(bytes.size() / kPageSize);
  std::uint8_t* bitmap = bytes.data() + kBitmapPage * kPageSize;
  std::fill_n(bitmap, kPageSize, 0);
  bitmap[0] = 0x05;
  bitmap[1] = 0x01;
  for (std::uint32_t page = 0; page < (kPageSize - 4) * 8; ++page) {
    const bool free = page >= page_count ||
                      (page != kBitmapPage && (bytes[kRow + 5 + page / 8] & (1u << (page % 8))));
    if (free) bitmap[4 + page / 8] |= static_cast<std::uint8_t>(1u << (page % 8));
  }
  std::fill_n(bytes.begin() + kRow, 69, 0);
  bytes[kRow] = 0x01;
  StoreU32(bytes.data() + kRow + 1, kBitmapPage);
  return bytes;
}

TEST(BadInput, AGlobalMapByReferenceReadsWholeInEveryReader) {
  TempFolder folder;
  const auto file = folder / "zj.mdb";
  WriteBytes(file, DelColWithGlobalMapByReference());
  auto db = Database::Open(file, u"");
  ASSERT_TRUE(db) << db.message();
  auto table = db->ReadTable(u"Table1");
  ASSERT_TRUE(table) << table.message();
  EXPECT_EQ(table->rows.size(), 2u);
  std::string error;
  auto by_mdb_export = MdbExportTable(file, "Table1", error);
  ASSERT_TRUE(by_mdb_export) << error;
  EXPECT_EQ(by_mdb_export->rows.size(), 2u);
  auto by_mdb_reader = MdbReaderTable(file, "Table1", error);
  ASSERT_TRUE(by_mdb_reader) << error;
  EXPECT_EQ(by_mdb_reader->rows.size(), 2u);
}

// Damage the engine once passed over: a read gave fewer rows, or a file cut short opened with
// tables or rows missing. Each is now an error, at open when the file is shorter than its maps
// or definitions say, else when the table is read.
TEST(BadInput, DamageIsAnErrorNeverATableWithRowsMissing) {
  // winners-2000rows: tdef page 24 (2,000 rows), maps on page 25 (owned: row 0 at 0xFBB, by
  // reference to bitmap page 27; free space: row 1 at 0xF76, inline), data pages 26 and 28-37.
  // winners-4rows: the catalog row of the table is at 0x922 on page 14, its Id two bytes in.
  const std::string winners2000 = "winners-2000rows-by-jackcess.mdb";
  const Bytes by_reference = DelColWithGlobalMapByReference();
  const auto edited = [](const std::string& fixture, std::size_t offset,
                         std::vector<std::uint8_t> edit) {
    Bytes bytes = Fixture(fixture);
    std::copy(edit.begin(), edit.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
  };
  const auto cut = [](Bytes bytes, std::size_t pages) {
    bytes.resize(pages * kPageSize);
    return bytes;
  };
  enum class Found { kAtOpen, kAtRead };
  const struct {
    const char* what;
    Bytes bytes;
    const char16_t* table;
    Found found;
  } cases[] = {
      {"a data page's type byte", edited(winners2000, 30 * kPageSize, {0x02}), u"中奖信息",
       Found::kAtRead},
      {"a data page's owner field", edited(winners2000, 30 * kPageSize + 4, {0x0F}), u"中奖信息",
       Found::kAtRead},
      {"the definition's row count one more",
       edited(winners2000, 24 * kPageSize + 16, {0xD1, 0x07}), u"中奖信息", Found::kAtRead},
      {"the definition's row count one fewer",
       edited(winners2000, 24 * kPageSize + 16, {0xCF, 0x07}), u"中奖信息", Found::kAtRead},
      {"the owned map's bitmap page past the end",
       edited(winners2000, 25 * kPageSize + 0xFBC, {0x00, 0x10}), u"中奖信息", Found::kAtOpen},
      {"the owned map marking a page past the end",
       edited(winners2000, 27 * kPageSize + 4 + 40 / 8, {0x01}), u"中奖信息", Found::kAtOpen},
      {"the free-space map marking a page past the end",
       edited(winners2000, 25 * kPageSize + 0xF76 + 5 + 40 / 8, {0x01}), u"中奖信息",
       Found::kAtOpen},
      {"the owned map on a page past the end",
       edited("winners-4rows-by-jackcess.mdb", 24 * kPageSize + 55, {0x00, 0xFF, 0xFF, 0x00}),
       u"中奖信息", Found::kAtOpen},
      {"the definition continued on a page past the end",
       edited(winners2000, 24 * kPageSize + 4, {0x00, 0x10}), u"中奖信息", Found::kAtOpen},
      {"the catalog naming a definition past the end",
       edited("winners-4rows-by-jackcess.mdb", 14 * kPageSize + 0x922 + 2, {0x00, 0x10}),
       u"中奖信息", Found::kAtOpen},
      {"cut to 37 pages", cut(Fixture(winners2000), 37), u"中奖信息", Found::kAtOpen},
      {"cut to 27 pages", cut(Fixture(winners2000), 27), u"中奖信息", Found::kAtOpen},
      {"global map by reference, cut to 30 pages", cut(by_reference, 30), u"Table1",
       Found::kAtOpen},
      {"global map by reference, cut to 26 pages", cut(by_reference, 26), u"Table1",
       Found::kAtOpen},
      {"global map by reference, cut to 7 pages", cut(by_reference, 7), u"Table1", Found::kAtOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const auto file = folder / "zj.mdb";
    WriteBytes(file, c.bytes);
    auto db = Database::Open(file, u"");
    if (c.found == Found::kAtOpen) {
      EXPECT_FALSE(db);
      if (!db) {
        EXPECT_EQ(db.code(), ErrorCode::kDamaged) << db.message();
      }
      continue;
    }
    if (!db) {
      ADD_FAILURE() << db.message();
      continue;
    }
    auto table = db->ReadTable(c.table);
    EXPECT_FALSE(table) << table->rows.size() << " rows";
    if (!table) {
      EXPECT_EQ(table.code(), ErrorCode::kDamaged) << table.message();
    }
  }
}

// A page whose offset table is damaged takes no row, and says it is damaged rather than that
// the row does not fit: the caller decides on the code.
TEST(BadInput, ADamagedDataPageTakesNoRowAndSaysItIsDamaged) {
  Page too_many_rows = NewDataPage(24);
  StoreU16(too_many_rows.data() + kDataPageRowCountOffset, 3000);
  Page row_inside_the_table = NewDataPage(24);
  ASSERT_TRUE(AddRow(row_inside_the_table, Bytes{1, 2, 3}));
  StoreU16(row_inside_the_table.data() + kDataPageSlotsOffset, 4);  // overlaps the offset table
  const Bytes row = {7, 7};
  for (const Page& damaged : {too_many_rows, row_inside_the_table}) {
    Page page = damaged;
    auto added = AddRow(page, row);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.code(), ErrorCode::kDamaged) << added.message();
    Status replaced = ReplaceRow(page, 0, row);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.code(), ErrorCode::kDamaged) << replaced.message();
    EXPECT_TRUE(page == damaged);
  }
}

}  // namespace
}  // namespace jet::testing
