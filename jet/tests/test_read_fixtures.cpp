// Every table of every Jet 4 fixture reads with the rows the independent readers give, and the
// files that are not Jet 4 are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "independent_readers.h"
#include "jet/database.h"

namespace jet::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FixturesIn(const char* folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(FixturePath(folder))) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string TestName(const fs::path& path) {
  std::string name = path.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// Compares our rows with a reader's as multisets (readers walk overflow rows in another order),
// over the columns the reader prints and our canonical form covers.
void ExpectSameRows(const ReaderTable& ours, const ReaderTable& theirs, const std::string& reader) {
  SCOPED_TRACE(reader);
  std::vector<std::size_t> our_index;
  std::vector<std::size_t> their_index;
  for (std::size_t t = 0; t < theirs.columns.size(); ++t) {
    auto it = std::find(ours.columns.begin(), ours.columns.end(), theirs.columns[t]);
    ASSERT_NE(it, ours.columns.end()) << "we lack column " << theirs.columns[t];
    const auto o = static_cast<std::size_t>(it - ours.columns.begin());
    const bool comparable = std::none_of(ours.rows.begin(), ours.rows.end(),
                                         [&](const auto& r) { return r[o] == "?"; });
    if (comparable) {
      our_index.push_back(o);
      their_index.push_back(t);
    }
  }
  EXPECT_EQ(ours.columns.size(), theirs.columns.size());
  auto project = [](const std::vector<CanonicalRow>& rows, const std::vector<std::size_t>& index) {
    std::vector<CanonicalRow> projected;
    for (const CanonicalRow& row : rows) {
      CanonicalRow p;
      for (std::size_t i : index) p.push_back(i < row.size() ? row[i] : "<missing>");
      projected.push_back(std::move(p));
    }
    std::sort(projected.begin(), projected.end());
    return projected;
  };
  const auto a = project(ours.rows, our_index);
  const auto b = project(theirs.rows, their_index);
  ASSERT_EQ(a.size(), b.size()) << "row counts differ";
  for (std::size_t r = 0; r < a.size(); ++r) {
    for (std::size_t c = 0; c < our_index.size(); ++c) {
      ASSERT_EQ(a[r][c], b[r][c]) << "sorted row " << r << ", column "
                                  << ours.columns[our_index[c]];
    }
  }
}

class FixtureReadTest : public ::testing::TestWithParam<fs::path> {};

TEST_P(FixtureReadTest, EveryTableReadsAsTheIndependentReadersReadIt) {
  const fs::path file = GetParam();
  auto db = Database::Open(file, u"");
  ASSERT_TRUE(db) << db.message();
  auto names = db->UserTableNames();
  ASSERT_TRUE(names) << names.message();

  std::vector<std::string> ours;
  for (const auto& name : *names) ours.push_back(Utf8(name));
  EXPECT_EQ(ours, MdbReaderTableNames(file));

  // Every table the catalog lists, the system tables of Jet and Access included: they hold long
  // values, GUIDs and Boolean, Byte, date and binary columns the user tables of the fixtures
  // lack.
  auto catalog = db->ReadTable(u"MSysObjects");
  ASSERT_TRUE(catalog) << catalog.message();
  std::vector<std::string> tables;
  for (const auto& row : catalog->rows) {
    const auto* type = std::get_if<std::int64_t>(&row.at(3));
    const auto* name = std::get_if<std::u16string>(&row.at(2));
    if (type && *type == 1 && name) tables.push_back(Utf8(*name));
  }
  ASSERT_EQ(catalog->columns.at(2).name, u"Name");
  ASSERT_EQ(catalog->columns.at(3).name, u"Type");
  for (const std::string& name : ours) {
    EXPECT_NE(std::find(tables.begin(), tables.end(), name), tables.end()) << name;
  }
  for (const std::string& name : tables) {
    SCOPED_TRACE("table " + name);
    auto table = db->ReadTable(Utf16(name));
    ASSERT_TRUE(table) << table.message();
    std::string error;
    auto by_mdb_reader = MdbReaderTable(file, name, error);
    // mdb-reader refuses whole tables with a column type it does not know (Access keeps one in
    // MSysAccessObjects); mdb-export still reads them.
    if (by_mdb_reader || error.find("Unsupported column type") == std::string::npos) {
      ASSERT_TRUE(by_mdb_reader) << error;
      ExpectSameRows(CanonicalForMdbReader(*table), *by_mdb_reader, "mdb-reader");
    }
    auto by_mdb_export = MdbExportTable(file, name, error);
    ASSERT_TRUE(by_mdb_export) << error;
    ExpectSameRows(CanonicalForMdbExport(*table), *by_mdb_export, "mdb-export");
  }
}

INSTANTIATE_TEST_SUITE_P(Jet4, FixtureReadTest, ::testing::ValuesIn(FixturesIn("jet4")),
                         [](const auto& param_info) { return TestName(param_info.param); });

TEST(FixtureRead, ATableTheDatabaseDoesNotHaveIsNotFound) {
  auto db = Database::Open(FixturePath("jet4/winners-4rows-by-jackcess.mdb"), u"");
  ASSERT_TRUE(db) << db.message();
  auto table = db->ReadTable(u"没有");
  ASSERT_FALSE(table);
  EXPECT_EQ(table.code(), ErrorCode::kNotFound) << table.message();
}

TEST(FixtureRefusal, FilesThatAreNotJet4AreRefusedSayingWhatTheyAre) {
  const struct {
    const char* file;
    const char* words;
  } cases[] = {
      {"not-jet4/jet3-delTestV1997.mdb", "Jet 3"},
      {"not-jet4/ace-delTestV2007.accdb", "ACE"},
  };
  for (const auto& c : cases) {
    auto db = Database::Open(FixturePath(c.file), u"");
    ASSERT_FALSE(db) << c.file;
    EXPECT_EQ(db.code(), ErrorCode::kUnsupported) << db.message();
    EXPECT_NE(db.message().find(c.words), std::string::npos) << db.message();
  }
}

}  // namespace
}  // namespace jet::testing
