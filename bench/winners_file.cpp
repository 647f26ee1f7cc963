/*
 * Builds a winners database in memory and then writes it out as one file. A blank database goes
 * into a page store, the catalog leads to the winners table's definition, and encoded rows are
 * packed into new pages held by one PageChanges. The table's two usage maps, the global map and
 * the stored row count are then made to agree with those pages. The target file is opened only
 * after changes.Write() has succeeded, so a failure before that leaves it untouched.
 */
#include "winners_file.h"

#include <fstream>
#include <optional>
#include <random>
#include <unordered_set>
#include <vector>

#include "byte_order.h"
#include "catalog.h"
#include "data_page.h"
#include "jet/database.h"
#include "jet_builder/blank_database.h"
#include "page_changes.h"
#include "page_store.h"
#include "row_codec.h"
#include "shared/winners_table.h"
#include "table_definition.h"
#include "usage_map.h"

namespace bench {

std::vector<std::uint8_t> BlankWinnersDatabase() {
  auto built = jet::builder::BuildBlankDatabase(shared::WinnersTable());
  return built ? std::move(built).value() : std::vector<std::uint8_t>{};
}

std::string MakeWinnersFile(const std::filesystem::path& path, std::int64_t count,
                            std::int64_t largest, std::uint32_t seed) {
  // Keeps the redraw loop below finite: with count 6 and largest 5, the sixth draw would find
  // every number taken.
  if (count > largest) return "more winners than numbers";
  const std::vector<std::uint8_t> blank = BlankWinnersDatabase();
  if (blank.empty()) return "cannot build the blank winners database";
  jet::MemoryPageStore store(blank);
  auto tables = jet::ReadCatalog(store);
  if (!tables) return tables.message();
  std::optional<jet::TableDefinition> tdef;
  for (const jet::CatalogTable& table : *tables) {
    if (table.name != u"中奖信息") continue;
    auto read = jet::ReadTableDefinition(store, table.tdef_page);
    if (!read) return read.message();
    tdef = std::move(*read);
  }
  if (!tdef) return "the blank has no winners table";

  // A seed repeats the same winners with the same standard library; another library's distribution
  // may map the same random bits to other numbers.
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<std::int64_t> any(1, largest);
  std::unordered_set<std::int64_t> drawn;
  drawn.reserve(static_cast<std::size_t>(count));

  jet::PageChanges changes(store);
  std::vector<std::uint32_t> data_pages;
  jet::Page page = jet::NewDataPage(tdef->page);
  unsigned rows_on_page = 0;
  auto add_page = [&] {
    data_pages.push_back(changes.Allocate(page));
    page = jet::NewDataPage(tdef->page);
    rows_on_page = 0;
  };
  for (std::int64_t i = 0; i < count; ++i) {
    std::int64_t number = any(random);
    while (!drawn.insert(number).second) number = any(random);
    const std::string digits = std::to_string(number);
    auto row = jet::EncodeRow(*tdef, {std::u16string(digits.begin(), digits.end())});
    if (!row) return row.message();
    // The row limit is tested first, so a full page is not offered another row. A row that was
    // refused goes to the fresh page; if that refuses it too, no page can take it.
    if (rows_on_page == jet::kMaxRowsPerPage || !jet::AddRow(page, *row)) {
      add_page();
      if (!jet::AddRow(page, *row)) return "a row does not fit an empty page";
    }
    ++rows_on_page;
  }
  // The last page is still pending here. With count 0 no page is added and data_pages stays empty.
  if (rows_on_page > 0) add_page();

  for (std::uint32_t number : data_pages) {
    if (jet::Status set = jet::SetUsageMapBit(changes, {tdef->owned_pages_map, number, true});
        !set) {
      return set.message();
    }
  }
  // Only the last page has room for more rows.
  if (!data_pages.empty()) {
    if (jet::Status set =
            jet::SetUsageMapBit(changes, {tdef->free_space_map, data_pages.back(), true});
        !set) {
      return set.message();
    }
  }
  // Every page added, bitmap pages of the maps included, leaves the global map's free pages.
  std::vector<std::uint32_t> added;
  // The numbers are copied out first because SetUsageMapBit works on the same changes and may
  // alter the collection being walked.
  for (const auto& entry : changes.new_pages()) added.push_back(entry.first);
  for (std::uint32_t number : added) {
    const jet::UsageMapBitChange in_use{jet::kGlobalUsageMapPointer, number, false,
                                        changes.PageCountAfter(), false};
    if (jet::Status set = jet::SetUsageMapBit(changes, in_use); !set) return set.message();
  }
  auto definition = changes.Modify(tdef->page);
  if (!definition) return definition.message();
  jet::StoreU32((*definition)->data() + jet::kTdefRowCountOffset,
                static_cast<std::uint32_t>(count));
  if (jet::Status written = changes.Write(); !written) return written.message();

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(store.bytes().data()),
            static_cast<std::streamsize>(store.bytes().size()));
  out.close();
  // The stream keeps its error state, so this one test covers a failed open, write or closing
  // flush.
  return out ? std::string() : "cannot write " + path.string();
}

}  // namespace bench
