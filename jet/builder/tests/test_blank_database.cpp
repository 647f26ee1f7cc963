// The generated blank winners database, checked by the independent readers and against the
// catalog that the Jet engine itself writes into a new file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>

#include "independent_readers.h"
#include "jet/database.h"
#include "test_blank_support.h"

namespace jet::testing {
namespace {

// Each test gets a fresh fixture, so the database is built again and written to a temporary folder
// every time. Byte checks use bytes_, while the outside readers (the mdbtools programs and
// mdb-reader) open the same content through path_. The column test joins both ways: it exports
// MSysObjects, decodes the LvProp hex into a property block, and takes from the same row the page
// number at which it then inspects the tdef in bytes_.
class BlankDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = BlankWinnersDatabase();
    path_ = folder_ / "zj.mdb";
    WriteBytes(path_, bytes_);
  }
  TempFolder folder_;
  Bytes bytes_;
  std::filesystem::path path_;
};

TEST_F(BlankDatabase, IsAWholeJet4FileBuiltTheSameEveryTime) {
  ASSERT_FALSE(bytes_.empty());
  EXPECT_EQ(bytes_.size() % kPage, 0u);
  const std::string start(bytes_.begin(), bytes_.begin() + 21);
  // The explicit length keeps the zero bytes in the string, since a plain literal would end at the
  // first one: 4 bytes, 15 of text and 2 more make 21.
  EXPECT_EQ(start, std::string("\x00\x01\x00\x00Standard Jet DB\x00\x01", 21));
  // A second build must match byte for byte, so no field, the creation date included, may depend
  // on when the build runs.
  EXPECT_EQ(BlankWinnersDatabase(), bytes_);
}

TEST_F(BlankDatabase, MdbtoolsSeeOnlyTheWinnersTableWithItsTextColumnAndNoRows) {
  const auto tables = RunProgram({"mdb-tables", "-1", path_.string()});
  ASSERT_EQ(tables.exit_code, 0);
  EXPECT_EQ(tables.out, "中奖信息\n");

  // With -S the system tables are listed too, so a missing or extra catalog table shows up here.
  const auto all = RunProgram({"mdb-tables", "-1", "-S", path_.string()});
  EXPECT_EQ(all.out, "MSysObjects\nMSysACEs\nMSysQueries\nMSysRelationships\n中奖信息\n");

  const auto schema = RunProgram({"mdb-schema", path_.string()});
  ASSERT_EQ(schema.exit_code, 0);
  EXPECT_NE(schema.out.find("CREATE TABLE [中奖信息]\n (\n\t[中奖号码]\t\t\tText (255)\n);"),
            std::string::npos)
      << schema.out;
  // First and last match being the same position means one CREATE TABLE; the check above already
  // rules out none.
  EXPECT_EQ(schema.out.find("CREATE TABLE"), schema.out.rfind("CREATE TABLE")) << schema.out;
  EXPECT_EQ(schema.out.find("INDEX"), std::string::npos) << schema.out;

  const auto rows = RunProgram({"mdb-export", path_.string(), "中奖信息"});
  ASSERT_EQ(rows.exit_code, 0);
  EXPECT_EQ(rows.out, "中奖号码\n");
}

TEST_F(BlankDatabase, MdbReaderSeesOnlyTheWinnersTableWithNoRows) {
  const auto tables = MdbReaderOutput(path_);
  ASSERT_EQ(tables.exit_code, 0);
  EXPECT_EQ(tables.out, "[\"中奖信息\"]\n");

  const auto table = MdbReaderOutput(path_, "中奖信息");
  ASSERT_EQ(table.exit_code, 0);
  EXPECT_EQ(table.out, "{\"columns\":[\"中奖号码\"],\"rowCount\":0,\"rows\":[]}\n");
}

// The column's properties as mdbtools reads them out of MSysObjects.LvProp, and its tdef.
TEST_F(BlankDatabase, WinnersColumnIsOptionalAllowsEmptyTextAndIsCompressed) {
  // No header, no quotes and binary as hex digits: the property block then cannot bring a bar or
  // line break of its own into the row, so splitting at those two characters is enough.
  const auto catalog =
      RunProgram({"mdb-export", "-H", "-Q", "-b", "hex", "-d", "|", path_.string(), "MSysObjects"});
  ASSERT_EQ(catalog.exit_code, 0);
  std::vector<std::string> fields;
  for (std::size_t start = 0, end; start < catalog.out.size(); start = end + 1) {
    end = catalog.out.find('\n', start);
    const std::string line = catalog.out.substr(start, end - start);
    if (line.find("|中奖信息|") == std::string::npos) continue;
    // The bound is <= so that an empty last field counts: "a|" gives "a" and then "". When no bar
    // is left, bar becomes the line length and the next start lies past the end, which stops the
    // loop.
    for (std::size_t at = 0, bar; at <= line.size(); at = bar + 1) {
      bar = std::min(line.find('|', at), line.size());
      fields.push_back(line.substr(at, bar - at));
    }
  }
  // This also proves that one row matched, because fields gathers the pieces of each matching line
  // and two rows would give 34.
  ASSERT_EQ(fields.size(), 17u) << catalog.out;
  EXPECT_EQ(fields[1], "251658241");  // ParentId: the Tables container
  EXPECT_EQ(fields[3], "1");          // Type: table
  EXPECT_EQ(fields[7], "0");          // Flags: a user table
  // The object's Id serves as the page number of its tdef, which the checks at the end rely on.
  const std::uint32_t tdef_page = static_cast<std::uint32_t>(std::stoul(fields[0]));

  const std::string& hex = fields[14];  // LvProp
  Bytes block;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    block.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  ASSERT_GE(block.size(), 4u);
  ASSERT_EQ(std::string(block.begin(), block.begin() + 4), std::string("MR2\0", 4));
  std::vector<std::u16string> names;
  std::u16string column;
  std::map<std::u16string, std::pair<int, Bytes>> properties;  // name -> (type, data)
  // After the four signature bytes come chunks of u32 length, u16 kind and content. The length
  // counts its own 6 header bytes, so a value below 6 is refused before it can stall the loop or
  // misplace the next chunk.
  for (std::size_t at = 4; at + 6 <= block.size();) {
    const std::size_t length = U32(block, at);
    const std::uint16_t kind = U16(block, at + 4);
    ASSERT_GE(length, 6u);
    ASSERT_LE(at + length, block.size());
    auto text = [&](std::size_t from, std::size_t bytes) {
      std::u16string t;
      for (std::size_t i = 0; i < bytes; i += 2)
        t.push_back(static_cast<char16_t>(U16(block, from + i)));
      return t;
    };
    if (kind == 0x0080) {
      // Names follow each other as u16 byte length and text. Their order matters, since property
      // entries refer to a name by its position in this list.
      for (std::size_t n = at + 6; n < at + length; n += 2 + U16(block, n)) {
        names.push_back(text(n + 2, U16(block, n)));
      }
    } else if (kind == 0x0001) {
      // This size is counted from its own first byte, so the property entries begin at at + 6 +
      // name_block.
      const std::size_t name_block = U32(block, at + 6);
      column = text(at + 12, U16(block, at + 10));
      // An entry holds its u16 total length, a flag byte, a type byte, the u16 name index, the u16
      // data length and, from byte 8, the data. The name list must come earlier in the block, or
      // the index check fails.
      for (std::size_t v = at + 6 + name_block; v < at + length; v += U16(block, v)) {
        EXPECT_EQ(block[v + 2], 1) << "an engine (DDL) property";
        const std::size_t name = U16(block, v + 4);
        ASSERT_LT(name, names.size());
        properties[names[name]] = {
            block[v + 3],
            Bytes(block.begin() + static_cast<std::ptrdiff_t>(v + 8),
                  block.begin() + static_cast<std::ptrdiff_t>(v + 8 + U16(block, v + 6)))};
      }
    }
    at += length;
  }
  EXPECT_EQ(column, u"中奖号码");
  // Type and data are compared together. A property that is absent reads as type 0 with no data,
  // so it fails instead of passing as off.
  const std::pair<int, Bytes> off = {0x01, {0x00}};
  const std::pair<int, Bytes> on = {0x01, {0x01}};
  EXPECT_EQ(properties[u"Required"], off);
  EXPECT_EQ(properties[u"AllowZeroLength"], on);
  EXPECT_EQ(properties[u"UnicodeCompression"], on);

  // The tdef: one variable Text column of 510 bytes with the compression flag, sort order
  // General, no index.
  ASSERT_LT(tdef_page, bytes_.size() / kPage);
  const Bytes tdef = PageOf(bytes_, tdef_page);
  EXPECT_EQ(tdef[0], 0x02);
  EXPECT_EQ(U32(tdef, 16), 0u);  // rows
  EXPECT_EQ(U16(tdef, 45), 1u);  // columns
  EXPECT_EQ(U32(tdef, 47), 0u);  // logical indexes
  EXPECT_EQ(U32(tdef, 51), 0u);  // real indexes
  // Column descriptors start after 63 bytes plus 12 for each real index; with none here, the first
  // is at 63.
  const std::size_t d = 63;
  EXPECT_EQ(tdef[d], 0x0A);
  EXPECT_EQ(U16(tdef, d + 11), 0x0409u);
  EXPECT_EQ(tdef[d + 15] & 0x01, 0) << "variable length";
  EXPECT_EQ(tdef[d + 16] & 0x01, 1) << "Unicode compression";
  // The length is in bytes: 255 characters of 2 bytes each.
  EXPECT_EQ(U16(tdef, d + 23), 510u);
}

}  // namespace
}  // namespace jet::testing
