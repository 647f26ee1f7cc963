// Blank databases of tables other than the winners table: several text columns of their own
// lengths read the same in mdbtools, mdb-reader and our engine, names and lengths at their limits
// are taken, and a table the layout cannot hold is refused with an error, never built into a
// broken file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "independent_readers.h"
#include "jet/database.h"
#include "jet_builder/blank_database.h"
#include "test_blank_support.h"

namespace jet::testing {
namespace {

using builder::BlankTable;
using builder::BuildBlankDatabase;

// Builds `table` and writes the result to blank.mdb in `folder`. A failed build is an EXPECT
// because googletest's ASSERT macros work only in functions that return void; the file is then
// written empty, and the caller's checks run against that.
std::filesystem::path WriteBlank(const TempFolder& folder, const BlankTable& table) {
  const auto path = folder / "blank.mdb";
  Result<Bytes> built = BuildBlankDatabase(table);
  EXPECT_TRUE(built.ok()) << built.message();
  WriteBytes(path, built ? built.value() : Bytes{});
  return path;
}

TEST(BlankTables, SeveralTextColumnsReadTheSameInAllThreeReaders) {
  const BlankTable table = {u"Prizes2024", {{u"Ticket", 6}, {u"中奖号码", 255}, {u"note", 1}}};
  TempFolder folder;
  const auto path = WriteBlank(folder, table);

  const auto schema = RunProgram({"mdb-schema", path.string()});
  ASSERT_EQ(schema.exit_code, 0);
  // The tool prints lengths in characters. The pattern runs from CREATE TABLE to the closing
  // parenthesis, so a column too many or out of order fails, while whatever the tool prints around
  // the statement does not matter.
  EXPECT_NE(schema.out.find("CREATE TABLE [Prizes2024]\n (\n\t[Ticket]\t\t\tText (6), \n"
                            "\t[中奖号码]\t\t\tText (255), \n\t[note]\t\t\tText (1)\n);"),
            std::string::npos)
      << schema.out;
  // Every column carries its own properties.
  const auto properties = RunProgram({"mdb-prop", path.string(), "Prizes2024"});
  ASSERT_EQ(properties.exit_code, 0);
  std::string expected_properties;
  for (const char* column : {"Ticket", "中奖号码", "note"}) {
    expected_properties +=
        std::string("name: ") + column +
        "\n\tAllowZeroLength: yes\n\tUnicodeCompression: yes\n\tRequired: no\n\n";
  }
  EXPECT_EQ(properties.out, expected_properties);

  const std::vector<std::vector<std::u16string>> rows = {
      {u"000042", std::u16string(255, u'9'), u"x"}, {u"7", u"", u"中"}};
  {
    // The inner scope closes this connection before the file is opened again below. An open
    // Database holds the file's lock, so a second Open would wait for it, ten seconds by default,
    // and then fail with kInUse.
    auto db = Database::Open(path, u"");
    ASSERT_TRUE(db.ok()) << db.message();
    const auto names = db->UserTableNames();
    ASSERT_TRUE(names.ok()) << names.message();
    EXPECT_EQ(names.value(), std::vector<std::u16string>{u"Prizes2024"});
    for (const auto& row : rows) {
      const Status appended = db->AppendRow(
          u"Prizes2024", {{u"Ticket", row[0]}, {u"中奖号码", row[1]}, {u"note", row[2]}});
      ASSERT_TRUE(appended.ok()) << appended.message();
    }
  }

  auto db = Database::Open(path, u"");
  ASSERT_TRUE(db.ok()) << db.message();
  const auto read = db->ReadTable(u"Prizes2024");
  ASSERT_TRUE(read.ok()) << read.message();
  ASSERT_EQ(read->columns.size(), 3u);
  // The engine gives max_length in bytes, two for each UTF-16 unit: 6 characters become 12, 255
  // become 510 and 1 becomes 2.
  const std::pair<std::u16string, std::uint16_t> columns[] = {
      {u"Ticket", 12}, {u"中奖号码", 510}, {u"note", 2}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read->columns[i].name, columns[i].first);
    EXPECT_EQ(read->columns[i].type, ColumnType::kText);
    EXPECT_EQ(read->columns[i].max_length, columns[i].second);
    EXPECT_FALSE(read->columns[i].fixed_length);
  }
  ASSERT_EQ(read->rows.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      // Value(text) holds the string alternative of the variant, so a null or a number read back
      // in place of the text is unequal too.
      EXPECT_EQ(read->rows[r][c], Value(rows[r][c])) << "row " << r << " column " << c;
    }
  }

  std::string error;
  const auto reader = MdbReaderTable(path, "Prizes2024", error);
  ASSERT_TRUE(reader) << error;
  // The two tools have canonical forms of their own, so the same engine read is converted once for
  // each before it is compared.
  const ReaderTable ours = CanonicalForMdbReader(read.value());
  EXPECT_EQ(reader->columns, ours.columns);
  EXPECT_EQ(reader->rows, ours.rows);
  EXPECT_EQ(reader->row_count, 2);
  const auto exported = MdbExportTable(path, "Prizes2024", error);
  ASSERT_TRUE(exported) << error;
  const ReaderTable ours_for_export = CanonicalForMdbExport(read.value());
  EXPECT_EQ(exported->columns, ours_for_export.columns);
  EXPECT_EQ(exported->rows, ours_for_export.rows);
}

// 64-character names throughout, as many of them as the page of the column properties holds.
std::vector<builder::BlankTextColumn> LongNamedColumns(std::size_t count) {
  std::vector<builder::BlankTextColumn> columns;
  for (std::size_t i = 0; i < count; ++i) {
    // Only the last character differs: 'A' for the first column, 'W' for the 23rd, 'X' for the
    // 24th. Even 30 columns end at '^', code 94, short of 'a' at 97, so no two names are alike but
    // for case and the duplicate check stays out of the way.
    columns.push_back({std::u16string(63, u'列') + static_cast<char16_t>(u'A' + i), 10});
  }
  return columns;
}

TEST(BlankTables, NamesAndLengthsAtTheirLimitsAreTaken) {
  // 60 and 4 characters make 64, the longest name the builder takes.
  const std::u16string table_name = std::u16string(60, u'T') + u"2024";
  // 23 is the most that fit: the refusal test below gives 24 such columns and expects the error
  // about the properties page. The first and last column then take the two extreme lengths; the
  // others stay at 10.
  std::vector<builder::BlankTextColumn> columns = LongNamedColumns(23);
  columns.front().max_characters = 1;
  columns.back().max_characters = 255;
  TempFolder folder;
  const auto path = WriteBlank(folder, {table_name, columns});

  const auto properties = RunProgram({"mdb-prop", path.string(), Utf8(table_name)});
  ASSERT_EQ(properties.exit_code, 0);
  for (const auto& column : columns) {
    EXPECT_NE(properties.out.find("name: " + Utf8(column.name) + "\n\tAllowZeroLength: yes\n"),
              std::string::npos)
        << properties.out;
  }

  auto db = Database::Open(path, u"");
  ASSERT_TRUE(db.ok()) << db.message();
  // Only the outermost columns get text. The 21 between them are not named and so are null.
  const Status appended =
      db->AppendRow(table_name, {{columns.front().name, u"1"}, {columns.back().name, u"9"}});
  ASSERT_TRUE(appended.ok()) << appended.message();
  const auto read = db->ReadTable(table_name);
  ASSERT_TRUE(read.ok()) << read.message();
  ASSERT_EQ(read->columns.size(), columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(read->columns[i].name, columns[i].name);
    EXPECT_EQ(read->columns[i].max_length, 2 * columns[i].max_characters);
  }

  std::string error;
  const auto reader = MdbReaderTable(path, Utf8(table_name), error);
  ASSERT_TRUE(reader) << error;
  const ReaderTable ours = CanonicalForMdbReader(read.value());
  EXPECT_EQ(reader->columns, ours.columns);
  EXPECT_EQ(reader->rows, ours.rows);
  ASSERT_EQ(ours.rows.size(), 1u);
  // The comparison above would also hold if both readers lost the same text, so the appended
  // values are checked on their own.
  EXPECT_EQ(ours.rows[0].front(), "s:1");
  EXPECT_EQ(ours.rows[0].back(), "s:9");
}

TEST(BlankTables, ATableTheLayoutCannotHoldIsRefused) {
  const std::vector<builder::BlankTextColumn> one_column = {{u"Code", 10}};
  const std::string kTableName = "a table's name has 1 to 64 characters";
  const std::string kColumnName = "a column's name has 1 to 64 characters";
  const std::string kLength = "a text column holds 1 to 255 characters";
  const std::string kSortKey = "the table's name has a character the sort key lacks";
  const std::string kCatalogName = "a table of the catalog has the same name";
  struct Case {
    const char* what;
    BlankTable table;
    std::string message;
  };
  // The order of the builder's checks shows in the last two cases. Since 24 long-named columns
  // already overflow the properties page, 30 do so as well, yet the message expected for 30 is the
  // one about the definition: that check has to come first.
  const Case cases[] = {
      {"a table without a name", {u"", one_column}, kTableName},
      {"a table name of 65 characters", {std::u16string(65, u'T'), one_column}, kTableName},
      {"a table without columns", {u"Codes", {}}, "the table has no columns"},
      {"a column without a name", {u"Codes", {{u"", 10}}}, kColumnName},
      {"a column name of 65 characters", {u"Codes", {{std::u16string(65, u'C'), 10}}}, kColumnName},
      {"a column of 0 characters", {u"Codes", {{u"Code", 0}}}, kLength},
      {"a column of 256 characters", {u"Codes", {{u"Code", 256}}}, kLength},
      {"two columns named alike but for case",
       {u"Codes", {{u"Code", 10}, {u"cODE", 10}}},
       "two columns have the same name"},
      {"a space in the table name", {u"Prize codes", one_column}, kSortKey},
      {"an ideograph the sort key lacks", {u"奖品", one_column}, kSortKey},
      {"the name of a catalog table", {u"MSysObjects", one_column}, kCatalogName},
      {"the name of a catalog table in other case", {u"msysaces", one_column}, kCatalogName},
      {"more column properties than one page holds",
       {u"Codes", LongNamedColumns(24)},
       "the table's column properties do not fit on one page"},
      {"more columns than one definition page holds",
       {u"Codes", LongNamedColumns(30)},
       "the table's definition does not fit on one page"},
  };
  for (const Case& c : cases) {
    const Result<Bytes> built = BuildBlankDatabase(c.table);
    ASSERT_FALSE(built.ok()) << c.what;
    // The code is the same for each refusal, so it is the message that shows the intended rule,
    // and not another, stopped the table.
    EXPECT_EQ(built.code(), ErrorCode::kUnsupported) << c.what;
    EXPECT_EQ(built.message(), c.message) << c.what;
  }
}

}  // namespace
}  // namespace jet::testing
