// Fuzz target: any bytes as a database file. Opens them, reads every table, appends a row to
// each user table and reads it again; whatever the bytes, every step must end in a value or an
// error, never in a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine.h"
#include "page_store.h"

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
    if (!table || table->columns.empty()) continue;
    if (engine->AppendRow(name, {{table->columns.front().name, u"000123"}})) {
      (void)engine->ReadTable(name);
    }
  }
  return 0;
}
