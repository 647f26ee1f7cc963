// The catalog of the generated blank against adox_jet4.mdb, a blank file the Jet engine made:
// every page the engine writes into a new file must come out the same, apart from the creation
// date, the bytes Jet leaves uninitialised, and what adding the table 中奖信息 changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

#include "jet/database.h"
#include "test_blank_support.h"

namespace jet::testing {
namespace {

// Pages of both files: the catalog lives on the same pages in both.
enum : std::size_t {
  kGlobalMap = 1,
  kObjectsTdef = 2,
  kAcesTdef = 3,
  kCatalogMaps = 6,
  kParentIdNameLeaf = 7,
  kIdLeaf = 8,
  kAceLeaf = 9,
  kObjectRows = 14,
  kAceRows = 15,
};

Bytes Unmasked(Bytes page) {
  // RC4 with the fixed header key over 0x18-0x97.
  const std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
  std::uint8_t s[256];
  std::iota(std::begin(s), std::end(s), std::uint8_t{0});
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % 4]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  for (int n = 0, i = 0, j = 0; n < 128; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    page[0x18 + n] ^= s[(s[i] + s[j]) & 0xFF];
  }
  return page;
}

// A catalog tdef with the fields that hold leftover bytes in Jet's files cleared: bytes 32-39,
// the fixed offset of variable columns, the flag byte of unused index column slots and bytes
// 42-45 of each real index.
Bytes WithoutLeftovers(Bytes tdef) {
  std::fill(tdef.begin() + 32, tdef.begin() + 40, 0);
  const std::size_t real_indexes = U32(tdef, 51);
  const std::size_t columns = U16(tdef, 45);
  std::size_t at = 63 + 12 * real_indexes;
  for (std::size_t c = 0; c < columns; ++c, at += 25) {
    if ((tdef[at + 15] & 0x01) == 0) tdef[at + 21] = tdef[at + 22] = 0;
  }
  for (std::size_t c = 0; c < columns; ++c) at += 2 + U16(tdef, at);
  for (std::size_t r = 0; r < real_indexes; ++r, at += 52) {
    for (std::size_t slot = 0; slot < 10; ++slot) {
      if (U16(tdef, at + 4 + 3 * slot) == 0xFFFF) tdef[at + 6 + 3 * slot] = 0;
    }
    std::fill(tdef.begin() + static_cast<std::ptrdiff_t>(at + 42),
              tdef.begin() + static_cast<std::ptrdiff_t>(at + 46), 0);
  }
  return tdef;
}

class BlankCatalog : public ::testing::Test {
 protected:
  BlankCatalog()
      : ours_(BlankWinnersDatabase()), jet_(ReadBytes(FixturePath("jet4/adox_jet4.mdb"))) {}
  void SetUp() override {
    ASSERT_EQ(jet_.size(), 16 * kPage);
    ASSERT_GE(ours_.size(), 19 * kPage);
  }
  Bytes ours_;
  Bytes jet_;
};

TEST_F(BlankCatalog, HeaderIsJetsWithItsOwnDateAndNoPassword) {
  const Bytes ours = Unmasked(PageOf(ours_, 0));
  const Bytes jet = Unmasked(PageOf(jet_, 0));
  for (std::size_t i = 0; i < kPage; ++i) {
    const bool password = i >= 0x42 && i < 0x6A;
    const bool date = i >= 0x72 && i < 0x7A;
    if (!password && !date) {
      EXPECT_EQ(ours[i], jet[i]) << "header byte " << i;
    }
  }
  // The password field is the empty password masked with the creation date's day number.
  double date;
  std::memcpy(&date, &ours[0x72], sizeof date);
  EXPECT_GT(date, 36526.0);  // after 2000
  const auto day = static_cast<std::uint32_t>(date);
  for (std::size_t at = 0x42; at < 0x6A; at += 4) EXPECT_EQ(U32(ours, at), day) << at;
}

TEST_F(BlankCatalog, CatalogDefinitionsAreJetsWithTheNewCounts) {
  for (std::size_t page = kObjectsTdef; page <= 5; ++page) {
    Bytes ours = WithoutLeftovers(PageOf(ours_, page));
    Bytes jet = WithoutLeftovers(PageOf(jet_, page));
    // Row counts and distinct keys: one more catalog object, two more access entries.
    const std::uint32_t added_rows = page == kObjectsTdef ? 1 : page == kAcesTdef ? 2 : 0;
    EXPECT_EQ(U32(ours, 16), U32(jet, 16) + added_rows) << "page " << page;
    for (std::size_t r = 0; r < U32(jet, 51); ++r) {
      const std::size_t at = 63 + 12 * r + 4;
      EXPECT_EQ(U32(ours, at), U32(jet, at) + (added_rows > 0 ? 1 : 0)) << "page " << page;
      std::fill_n(ours.begin() + static_cast<std::ptrdiff_t>(at), 4, 0);
      std::fill_n(jet.begin() + static_cast<std::ptrdiff_t>(at), 4, 0);
    }
    std::fill_n(ours.begin() + 16, 4, 0);
    std::fill_n(jet.begin() + 16, 4, 0);
    EXPECT_EQ(ours, jet) << "page " << page;
  }
}

TEST_F(BlankCatalog, UsageMapsAreJetsPlusTheNewPages) {
  // MSysObjects.LvProp (maps 10 and 11) now owns the long-value page of the properties.
  const auto ours = DataRows(PageOf(ours_, kCatalogMaps));
  const auto jet = DataRows(PageOf(jet_, kCatalogMaps));
  ASSERT_EQ(ours.size(), jet.size());
  for (std::size_t row = 0; row < jet.size(); ++row) {
    Bytes expected = jet[row];
    if (row == 10 || row == 11) expected[5 + 18 / 8] |= 1 << (18 % 8);
    EXPECT_EQ(ours[row], expected) << "map " << row;
  }

  // The global map: every page of the file in use, the rest of its range free.
  const auto global = DataRows(PageOf(ours_, kGlobalMap));
  ASSERT_EQ(global.size(), 2u);
  ASSERT_EQ(global[0].size(), 69u);
  for (std::size_t page = 0; page < 512; ++page) {
    const bool free = (global[0][5 + page / 8] >> (page % 8)) & 1;
    EXPECT_EQ(free, page >= ours_.size() / kPage) << "page " << page;
  }
  EXPECT_EQ(global[1], DataRows(PageOf(jet_, kGlobalMap))[1]);
}

TEST_F(BlankCatalog, CatalogRowsAreJetsFollowedByTheNewOnes) {
  const auto ours = DataRows(PageOf(ours_, kObjectRows));
  const auto jet = DataRows(PageOf(jet_, kObjectRows));
  ASSERT_EQ(ours.size(), jet.size() + 1);
  for (std::size_t row = 0; row < jet.size(); ++row) {
    Bytes expected = jet[row];
    // DateCreate and DateUpdate (fixed offsets 10 and 18) carry this file's own date.
    std::copy_n(ours[row].begin() + 12, 16, expected.begin() + 12);
    EXPECT_EQ(ours[row], expected) << "object row " << row;
  }

  const auto our_aces = DataRows(PageOf(ours_, kAceRows));
  const auto jet_aces = DataRows(PageOf(jet_, kAceRows));
  ASSERT_EQ(our_aces.size(), jet_aces.size() + 2);
  for (std::size_t row = 0; row < jet_aces.size(); ++row) {
    EXPECT_EQ(our_aces[row], jet_aces[row]) << "access row " << row;
  }
  // The table's rights, inherited from the Tables container: the creator (MSysDb's owner 64 8b)
  // gets 0x000F00FE, the group 65 8b keeps its 0x000FFEFF.
  EXPECT_EQ(our_aces[16], (Bytes{4, 0, 16, 0, 0, 0, 0xFE, 0x00, 0x0F, 0x00, 0x64, 0x8B, 0x0C, 0,
                                 0x0A, 0, 1, 0, 0x07}));
  EXPECT_EQ(our_aces[17], (Bytes{4, 0, 16, 0, 0, 0, 0xFF, 0xFE, 0x0F, 0x00, 0x65, 0x8B, 0x0C, 0,
                                 0x0A, 0, 1, 0, 0x07}));
}

TEST_F(BlankCatalog, IndexLeavesHoldJetsEntriesPlusTheNewTables) {
  const Bytes object_row_8 = {0x00, 0x00, 0x0E, 0x08};
  auto with = [](Bytes key, const Bytes& pointer) {
    key.insert(key.end(), pointer.begin(), pointer.end());
    return key;
  };
  struct Case {
    std::size_t page;
    std::vector<Bytes> added;
  };
  const Case cases[] = {
      {kParentIdNameLeaf,
       {with({0x7F, 0x8F, 0, 0, 1, 0x7F, 0x9F, 0x3D, 0xAA, 0xA6, 0xA1, 0x06, 0xB1, 0xD4, 1, 0},
             object_row_8)}},
      {kIdLeaf, {with({0x7F, 0x80, 0, 0, 0x10}, object_row_8)}},
      {kAceLeaf,
       {with({0x7F, 0x80, 0, 0, 0x10}, {0, 0, 0x0F, 0x10}),
        with({0x7F, 0x80, 0, 0, 0x10}, {0, 0, 0x0F, 0x11})}},
  };
  for (const Case& c : cases) {
    const Bytes page = PageOf(ours_, c.page);
    std::vector<Bytes> expected = LeafEntries(PageOf(jet_, c.page));
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    std::sort(expected.begin(), expected.end());
    const std::vector<Bytes> entries = LeafEntries(page);
    EXPECT_EQ(entries, expected) << "leaf " << c.page;
    // Header as Jet's (type, owner tdef, no siblings), free space = what the entries leave.
    const Bytes jet_page = PageOf(jet_, c.page);
    EXPECT_TRUE(std::equal(page.begin() + 4, page.begin() + 27, jet_page.begin() + 4));
    const std::size_t used =
        std::accumulate(entries.begin(), entries.end(), std::size_t{0},
                        [](std::size_t n, const Bytes& e) { return n + e.size(); });
    EXPECT_EQ(U16(page, 2), kPage - 0x1E0 - used) << "leaf " << c.page;
  }
  for (std::size_t empty_leaf = 10; empty_leaf <= 13; ++empty_leaf) {
    EXPECT_EQ(PageOf(ours_, empty_leaf), PageOf(jet_, empty_leaf)) << "leaf " << empty_leaf;
  }
}

TEST_F(BlankCatalog, EveryDataPageCountsItsFreeSpace) {
  for (std::size_t number = 1; number < ours_.size() / kPage; ++number) {
    const Bytes page = PageOf(ours_, number);
    if (page[0] != 0x01) continue;
    const auto rows = DataRows(page);
    std::size_t used = 14 + 2 * rows.size();
    for (const Bytes& row : rows) used += row.size();
    EXPECT_EQ(U16(page, 2), kPage - used) << "page " << number;
  }
}

// Another writer's definition of the same table (winners-blank-by-jackcess.mdb, tdef page 24)
// differs only in where the table's usage maps live.
TEST_F(BlankCatalog, WinnersTableDefinitionMatchesAnotherWritersApartFromItsMaps) {
  const Bytes other_file = ReadBytes(FixturePath("jet4/winners-blank-by-jackcess.mdb"));
  ASSERT_GE(other_file.size(), 25 * kPage);
  Bytes other = PageOf(other_file, 24);
  Bytes ours = PageOf(ours_, 16);
  const Bytes our_maps(ours.begin() + 55, ours.begin() + 63);
  EXPECT_EQ(our_maps, (Bytes{0x00, 0x11, 0, 0, 0x01, 0x11, 0, 0}));  // page 17 rows 0 and 1
  std::copy(our_maps.begin(), our_maps.end(), other.begin() + 55);
  EXPECT_EQ(ours, other);

  const auto maps = DataRows(PageOf(ours_, 17));
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0], Bytes(69, 0));  // inline maps, no pages yet
  EXPECT_EQ(maps[1], Bytes(69, 0));
  EXPECT_EQ(U32(PageOf(ours_, 17), 4), 0u);  // a usage-map page has no owner
}

}  // namespace
}  // namespace jet::testing
