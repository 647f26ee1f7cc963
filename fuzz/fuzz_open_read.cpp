// Fuzz target: any bytes as a database file. Opens them, reads every table, appends a row to
// each user table and reads it again; whatever the bytes, every step must end in a value or an
// error, never in a crash, a hang or undefined behaviour. A row visit of each table must give
// exactly the rows that reading the table whole gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine.h"
#include "page_store.h"

namespace {

// Equal values; doubles by their bits, so that NaN equals itself.
bool SameValue(const jet::Value& a, const jet::Value& b) {
  const auto* x = std::get_if<double>(&a);
  const auto* y = std::get_if<double>(&b);
  if (x && y) return std::memcmp(x, y, sizeof(double)) == 0;
  return a == b;
}

bool SameRow(const std::vector<jet::Value>& a, const std::vector<jet::Value>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto engine = jet::Engine::Open(
      std::make_unique<jet::MemoryPageStore>(std::span<const std::uint8_t>(data, size)), u"");
  if (!engine) return 0;
  std::vector<std::u16string> tables = engine->UserTableNames();
  for (const char16_t* system :
       {u"MSysObjects", u"MSysACEs", u"MSysQueries", u"MSysRelationships"}) {
    tables.push_back(system);
  }
  for (const std::u16string& name : tables) {
    auto table = engine->ReadTable(name);
    // A row visit gives the rows that ReadTable gives, or fails where it fails (perhaps after
    // the rows before the damage).
    std::vector<std::vector<jet::Value>> visited;
    jet::Status visit = engine->VisitRows(name, [&](std::span<const jet::Value> values) {
      visited.emplace_back(values.begin(), values.end());
      return jet::Status();
    });
    if (visit.ok() != table.ok()) std::abort();
    if (table && !std::equal(visited.begin(), visited.end(), table->rows.begin(), table->rows.end(),
                             SameRow)) {
      std::abort();
    }
    if (!table || table->columns.empty()) continue;
    if (engine->AppendRow(name, {{table->columns.front().name, u"000123"}})) {
      (void)engine->ReadTable(name);
    }
  }
  return 0;
}
