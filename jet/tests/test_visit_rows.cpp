// Reading a table one row at a time: every table of every fixture visits with the rows and
// columns that ReadTable gives, in its order; a visitor's failure ends the read and comes back
// as it was given; a table that does not read does not visit either.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "independent_readers.h"
#include "jet/database.h"
#include "test_support.h"

namespace jet::testing {
namespace {

namespace fs = std::filesystem;

bool SameColumns(const std::vector<Column>& a, const std::vector<Column>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Column& x, const Column& y) {
    return x.name == y.name && x.type == y.type && x.max_length == y.max_length &&
           x.fixed_length == y.fixed_length;
  });
}

// The rows as a visit gives them, each copied out of the visit's storage.
Result<std::vector<std::vector<Value>>> VisitedRows(const Database& db, std::u16string_view name) {
  std::vector<std::vector<Value>> rows;
  Status visited = db.VisitRows(name, [&](std::span<const Value> values) -> Status {
    rows.emplace_back(values.begin(), values.end());
    return {};
  });
  if (!visited) return visited;
  return rows;
}

std::vector<std::u16string> CatalogTableNames(const Database& db) {
  std::vector<std::u16string> names;
  auto catalog = db.ReadTable(u"MSysObjects");
  EXPECT_TRUE(catalog) << catalog.message();
  if (!catalog) return names;
  for (const auto& row : catalog->rows) {
    const auto* type = std::get_if<std::int64_t>(&row.at(3));
    const auto* name = std::get_if<std::u16string>(&row.at(2));
    if (type && *type == 1 && name) names.push_back(*name);
  }
  return names;
}

// System tables hold long values, GUIDs, dates and binary columns; the user tables of the
// fixtures hold texts of every length next to nulls, so storage kept from row to row meets
// values shorter and longer than those before them.
TEST(VisitRows, EveryTableOfEveryFixtureVisitsAsItReads) {
  int tables = 0;
  for (const auto& entry : fs::directory_iterator(FixturePath("jet4"))) {
    SCOPED_TRACE(entry.path().filename().string());
    auto db = Database::Open(entry.path(), u"");
    ASSERT_TRUE(db) << db.message();
    for (const std::u16string& name : CatalogTableNames(*db)) {
      SCOPED_TRACE("table " + Utf8(name));
      auto table = db->ReadTable(name);
      ASSERT_TRUE(table) << table.message();
      auto columns = db->TableColumns(name);
      ASSERT_TRUE(columns) << columns.message();
      EXPECT_TRUE(SameColumns(*columns, table->columns));
      auto rows = VisitedRows(*db, name);
      ASSERT_TRUE(rows) << rows.message();
      EXPECT_TRUE(*rows == table->rows);
      ++tables;
    }
  }
  EXPECT_GT(tables, 20);
}

TEST(VisitRows, AVisitorsFailureEndsTheReadAndComesBackAsItWas) {
  auto db = Database::Open(FixturePath("jet4/winners-2000rows-by-jackcess.mdb"), u"");
  ASSERT_TRUE(db) << db.message();
  int visits = 0;
  Status visited = db->VisitRows(u"中奖信息", [&](std::span<const Value>) -> Status {
    if (++visits == 3) return Error{"enough", ErrorCode::kUnsupported};
    return {};
  });
  EXPECT_FALSE(visited);
  EXPECT_EQ(visited.message(), "enough");
  EXPECT_EQ(visited.code(), ErrorCode::kUnsupported);
  EXPECT_EQ(visits, 3);
  // The connection reads on as before.
  auto rows = VisitedRows(*db, u"中奖信息");
  ASSERT_TRUE(rows) << rows.message();
  EXPECT_EQ(rows->size(), 2000u);
}

TEST(VisitRows, ATableThatIsNotThereGivesTheErrorOfARead) {
  auto db = Database::Open(FixturePath("jet4/emptyJet4.mdb"), u"");
  ASSERT_TRUE(db) << db.message();
  auto table = db->ReadTable(u"中奖信息");
  ASSERT_FALSE(table);
  int visits = 0;
  Status visited = db->VisitRows(u"中奖信息", [&](std::span<const Value>) -> Status {
    ++visits;
    return {};
  });
  EXPECT_FALSE(visited);
  EXPECT_EQ(visited.message(), table.message());
  EXPECT_EQ(visited.code(), table.code());
  auto columns = db->TableColumns(u"中奖信息");
  ASSERT_FALSE(columns);
  EXPECT_EQ(columns.message(), table.message());
  EXPECT_EQ(visits, 0);
}

}  // namespace
}  // namespace jet::testing
