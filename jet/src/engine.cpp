/*
 * Opens a database over a page store and serves it by table name: reading, visiting and appending
 * rows. Open checks the header, the global usage map and the definition of each table before it
 * hands out an Engine. The public methods resolve a name through Lookup, which joins the catalog
 * list read at opening with a cache of definitions filled on demand. AppendRow makes its refusals
 * first, then gathers the page edits in a PageChanges and writes them together at the end.
 */
#include "engine.h"

#include <algorithm>
#include <optional>

#include "byte_order.h"
#include "data_page.h"
#include "header.h"
#include "page_changes.h"
#include "row_codec.h"
#include "table_scan.h"
#include "usage_map.h"
#include "utf8.h"

namespace jet {
namespace {

// Folds only the letters a to z, by subtracting 32, so 'a' (97) equals 'A' (65). Other characters,
// accented letters among them, must match exactly.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// Index of the entry named `name`: the exact name first, else one that differs only in case.
template <class Range, class GetName>
std::optional<std::size_t> FindByName(const Range& range, std::u16string_view name,
                                      GetName get_name) {
  // Two passes, so that an exact name wins even behind a variant in other case: among "code" and
  // "Code", the name "Code" finds index 1, while "CODE" finds index 0.
  for (std::size_t i = 0; i < range.size(); ++i) {
    if (get_name(range[i]) == name) return i;
  }
  for (std::size_t i = 0; i < range.size(); ++i) {
    if (SameNameIgnoringCase(get_name(range[i]), name)) return i;
  }
  return std::nullopt;
}

// A file cut short loses pages its maps and definitions still name. The global map marks the
// pages past the end of the file free.
Status CheckGlobalMapFitsFile(const PageStore& store) {
  Page page;
  // The slot itself is not used. Finding it first makes a broken pointer fail with a message that
  // names the global map.
  auto slot = ReadPointedRow(store, kGlobalUsageMapPointer, page);
  if (!slot) return Error{"damaged global usage map: " + slot.message(), slot.code()};
  return CheckMapFitsFile(store, kGlobalUsageMapPointer, MapMeaning::kSetMeansFree);
}

// A table's definition and maps name only pages the table has.
Status CheckTablesFitFile(const PageStore& store, const std::vector<CatalogTable>& tables) {
  // System tables are checked as well, so one bad definition is enough to make the whole database
  // fail to open.
  for (const CatalogTable& table : tables) {
    if (Status fits = CheckDefinitionFitsFile(store, table.tdef_page); !fits) {
      return Error{"table \"" + Utf8(table.name) + "\": " + fits.message(), fits.code()};
    }
  }
  return {};
}

std::vector<Column> ColumnsOf(const TableDefinition& tdef) {
  std::vector<Column> columns;
  for (const ColumnDefinition& c : tdef.columns) {
    columns.push_back(Column{c.name, static_cast<ColumnType>(c.type), c.length, c.fixed()});
  }
  return columns;
}

}  // namespace

Result<Engine> Engine::Open(std::unique_ptr<PageStore> store, std::u16string_view password) {
  // Page 0 is read next, so there has to be one.
  if (store->PageCount() == 0) {
    return Error{"not a Jet database: the file is shorter than a page", ErrorCode::kDamaged};
  }
  Page page0;
  if (Status read = store->ReadPage(0, page0); !read) return read;
  // The header is judged before the page count, so a short file that is no Jet 4 database, or one
  // given the wrong password, is reported as that and not as cut short.
  if (Status header = CheckHeader(page0, password); !header) return header;
  if (store->PageCount() < kMinimumPages) {
    return Error{"the file is cut short: " + std::to_string(store->PageCount()) +
                     " pages, a Jet 4 database has at least 6",
                 ErrorCode::kDamaged};
  }
  if (Status whole = CheckGlobalMapFitsFile(*store); !whole) return whole;
  // The store moves into the engine here; from now on it is reached through engine.store_.
  Engine engine(std::move(store));
  auto tables = ReadCatalog(*engine.store_);
  if (!tables) return tables.status();
  if (Status whole = CheckTablesFitFile(*engine.store_, *tables); !whole) return whole;
  engine.tables_ = std::move(*tables);
  return engine;
}

std::vector<std::u16string> Engine::UserTableNames() const {
  std::vector<std::u16string> names;
  for (const CatalogTable& table : tables_) {
    if (table.user) names.push_back(table.name);
  }
  return names;
}

Result<const CatalogTable*> Engine::FindTable(std::u16string_view name) const {
  auto index = FindByName(tables_, name,
                          [](const CatalogTable& t) -> std::u16string_view { return t.name; });
  if (!index) return Error{"no table named \"" + Utf8(name) + "\"", ErrorCode::kNotFound};
  // Points into tables_, which is filled once, at the end of Open.
  return &tables_[*index];
}

Result<const TableDefinition*> Engine::Definition(std::uint32_t tdef_page) const {
  // A definition is parsed on first use and then kept. The pointer handed out leads into the cache
  // and holds until AppendRow erases the entry.
  if (auto it = definitions_.find(tdef_page); it != definitions_.end()) return &it->second;
  auto tdef = ReadTableDefinition(*store_, tdef_page);
  if (!tdef) return tdef.status();
  return &definitions_.emplace(tdef_page, std::move(*tdef)).first->second;
}

Result<Engine::FoundTable> Engine::Lookup(std::u16string_view name) const {
  auto found = FindTable(name);
  if (!found) return found.status();
  // Name and messages use the catalog's spelling, not the caller's: a request for "codes" that
  // finds "Codes" reports on "Codes".
  FoundTable table{(*found)->name, "table \"" + Utf8((*found)->name) + "\"", nullptr};
  auto definition = Definition((*found)->tdef_page);
  if (!definition) {
    return Error{table.quoted + ": " + definition.message(), definition.code()};
  }
  table.definition = *definition;
  return table;
}

Result<Table> Engine::ReadTable(std::u16string_view name) const {
  auto table_found = Lookup(name);
  if (!table_found) return table_found.status();
  const std::string& quoted = table_found->quoted;
  const TableDefinition& tdef = *table_found->definition;

  Table table;
  table.name = table_found->name;
  table.columns = ColumnsOf(tdef);
  // The definition's count may be stale or damaged; it only sizes the first allocation.
  table.rows.reserve(std::min<std::uint64_t>(tdef.row_count,
                                             std::uint64_t{store_->PageCount()} * kMaxRowsPerPage));
  // One allowance for the whole read, not one for each row, since the same variable goes into each
  // DecodeRow call. It starts at the size of the file in bytes, pages times page size.
  std::uint64_t long_value_budget = std::uint64_t{store_->PageCount()} * kPageSize;
  Status scanned = ScanRows(*store_, tdef, [&](std::span<const std::uint8_t> row) -> Status {
    // A new vector for each row, because it is moved into the table; VisitRows keeps one row's
    // storage instead.
    std::vector<Value> values;
    if (Status decoded = DecodeRow(*store_, tdef, row, values, long_value_budget); !decoded) {
      return decoded;
    }
    table.rows.push_back(std::move(values));
    return {};
  });
  if (!scanned) return Error{quoted + ": " + scanned.message(), scanned.code()};
  return table;
}

Result<std::vector<Column>> Engine::TableColumns(std::u16string_view name) const {
  auto table_found = Lookup(name);
  if (!table_found) return table_found.status();
  return ColumnsOf(*table_found->definition);
}

Status Engine::VisitRows(std::u16string_view name, const RowValuesVisitor& visit) const {
  auto table_found = Lookup(name);
  if (!table_found) return table_found.status();
  const std::string& quoted = table_found->quoted;
  const TableDefinition& tdef = *table_found->definition;

  std::uint64_t long_value_budget = std::uint64_t{store_->PageCount()} * kPageSize;
  // Declared outside the callback so that its storage lasts from row to row. The span a visitor
  // gets is therefore overwritten by the next row.
  ReusableRow row_values;
  // Kept apart from `scanned`, because a scan stopped by the visitor also ends in a failure, and
  // only the engine's own failures get the table's name in front.
  Status visitor_failure;
  Status scanned = ScanRows(*store_, tdef, [&](std::span<const std::uint8_t> row) -> Status {
    if (Status decoded = DecodeRow(*store_, tdef, row, row_values, long_value_budget); !decoded) {
      return decoded;
    }
    if (Status visited = visit(row_values.values); !visited) {
      visitor_failure = std::move(visited);
      return visitor_failure;
    }
    return {};
  });
  // The visitor's own failure comes back as it gave it.
  if (!visitor_failure) return visitor_failure;
  if (!scanned) return Error{quoted + ": " + scanned.message(), scanned.code()};
  return {};
}

Status Engine::AppendRow(std::u16string_view table_name, const std::vector<ColumnText>& values) {
  auto table_found = Lookup(table_name);
  if (!table_found) return table_found.status();
  const std::string& quoted = table_found->quoted;
  const TableDefinition& tdef = *table_found->definition;

  // The steps below write the row, the usage maps and the row count but no index page, so a row
  // added to an indexed table would be missing from its indexes.
  if (tdef.real_index_count > 0 || tdef.logical_index_count > 0) {
    return Error{quoted + " has indexes; only tables without indexes take appends",
                 ErrorCode::kUnsupported};
  }
  for (const ColumnDefinition& column : tdef.columns) {
    if (column.flags & (kColumnLongAutonumberFlag | kColumnGuidAutonumberFlag)) {
      return Error{quoted + " has an autonumber column; it takes no appends",
                   ErrorCode::kUnsupported};
    }
  }
  auto texts = TextsByColumn(tdef, values);
  // No separator is added here, because the messages of TextsByColumn bring their own: " has no
  // column ..." or ": column ... is given twice".
  if (!texts) return Error{quoted + texts.message(), texts.code()};
  auto row = EncodeRow(tdef, *texts);
  if (!row) return Error{quoted + ": " + row.message(), row.code()};
  // The 2 bytes are the row's entry in the offset table. A row that passes fits an empty page, so
  // falling back to a new page can hold it.
  if (row->size() + 2 > kEmptyDataPageFree) {
    return Error{quoted + ": the row is too long", ErrorCode::kUnsupported};
  }

  // The edits gather in `changes` and go to the store with Write, so a failure before that call
  // leaves the file as it was.
  PageChanges changes(*store_);
  auto placed = PlaceInPageWithRoom(changes, tdef, *row);
  if (!placed) return Error{quoted + ": " + placed.message(), placed.code()};
  // False is no error: no page with room was found, so the row goes to a new one.
  if (!*placed) {
    if (Status added = PlaceInNewPage(changes, tdef, *row); !added) {
      return Error{quoted + ": " + added.message(), added.code()};
    }
  }
  if (Status counted = CountOneMoreRow(changes, tdef); !counted) {
    return Error{quoted + ": " + counted.message(), counted.code()};
  }
  if (Status written = changes.Write(); !written) return written;
  // The cached definition still counts the rows before this one; the next use reads it anew.
  definitions_.erase(tdef.page);
  return {};
}

Result<std::vector<std::optional<std::u16string>>> Engine::TextsByColumn(
    const TableDefinition& tdef, const std::vector<ColumnText>& values) {
  // Columns the caller does not name keep nullopt, which stands for null.
  std::vector<std::optional<std::u16string>> texts(tdef.columns.size());
  std::vector<bool> named(tdef.columns.size(), false);
  for (const ColumnText& value : values) {
    auto index =
        FindByName(tdef.columns, value.column,
                   [](const ColumnDefinition& c) -> std::u16string_view { return c.name; });
    if (!index) {
      return Error{" has no column \"" + Utf8(value.column) + "\"", ErrorCode::kNotFound};
    }
    // Duplicates are judged by the column found, not by spelling: with a single column "Code",
    // giving both "Code" and "CODE" is refused.
    if (named[*index]) {
      return Error{": column \"" + Utf8(value.column) + "\" is given twice",
                   ErrorCode::kUnsupported};
    }
    named[*index] = true;
    texts[*index] = value.text;
  }
  return texts;
}

Result<bool> Engine::PlaceInPageWithRoom(PageChanges& changes, const TableDefinition& tdef,
                                         std::span<const std::uint8_t> row) const {
  auto owned = UsageMapPages(*store_, tdef.owned_pages_map);
  if (!owned) return owned.status();
  auto with_room = UsageMapPages(*store_, tdef.free_space_map);
  if (!with_room) return with_room.status();

  // The last page of the table that the free-space map says has room takes the row if it
  // really has room; if not, it leaves the free-space map.
  for (auto it = owned->rbegin(); it != owned->rend(); ++it) {
    if (!std::binary_search(with_room->begin(), with_room->end(), *it)) continue;
    Page page;
    if (Status read = store_->ReadPage(*it, page); !read) return read;
    // The owner is compared too, since a damaged map could name another table's page and the row
    // would land there.
    if (page[0] != kPageTypeData || LoadU32(page.data() + kDataPageOwnerOffset) != tdef.page) {
      return Error{"page " + std::to_string(*it) +
                       " is in the table's owned-pages map but is not a data page of the table",
                   ErrorCode::kDamaged};
    }
    // A damaged page takes no rows: the append fails rather than write next to garbage.
    auto count = RowSlotCount(page);
    if (!count) return Error{"page " + std::to_string(*it) + ": " + count.message(), count.code()};
    for (unsigned i = 0; i < *count; ++i) {
      if (auto slot = GetRowSlot(page, i); !slot) {
        return Error{"page " + std::to_string(*it) + ": " + slot.message(), slot.code()};
      }
    }
    // AddRow edits the local copy. The page is entered in `changes` only once the row is in.
    if (AddRow(page, row)) {
      auto target = changes.Modify(*it);
      if (!target) return target.status();
      **target = page;
      return true;
    }
    // The cleared bit joins the same set of changes, so it is written together with the append
    // that found the page full.
    if (Status cleared = SetUsageMapBit(changes, {tdef.free_space_map, *it, false}); !cleared) {
      return cleared;
    }
    // Only one page is tried for each append. The caller then takes a new page, even if an earlier
    // page of the table still has room.
    return false;
  }
  return false;
}

Status Engine::PlaceInNewPage(PageChanges& changes, const TableDefinition& tdef,
                              std::span<const std::uint8_t> row) {
  Page page = NewDataPage(tdef.page);
  if (!AddRow(page, row)) return Error{"the row does not fit a page"};
  const std::uint32_t number = changes.Allocate(page);
  if (number > kLargestPageNumber) {
    return Error{"the database has reached its largest size", ErrorCode::kUnsupported};
  }
  // Touched first so that the global map is written before the table's maps.
  if (auto global = changes.Modify(1); !global) return global.status();
  // The new page is entered as having room although it already holds a row. A later append that
  // finds it too full clears the bit again.
  for (std::uint32_t map : {tdef.owned_pages_map, tdef.free_space_map}) {
    if (Status set = SetUsageMapBit(changes, {map, number, true}); !set) return set;
  }
  // The table's maps may have taken a bitmap page too: every new page leaves the free pages.
  std::vector<std::uint32_t> added;
  // The numbers are copied out before the loop, because SetUsageMapBit works on `changes` itself.
  // If the row went to page 120 and a map took page 121 for its bitmap, both are listed.
  for (const auto& entry : changes.new_pages()) added.push_back(entry.first);
  for (std::uint32_t page_number : added) {
    // In the global map a set bit means free, so false marks the page as in use. No bitmap page
    // may be added at this point, as it would be a new page that `added` does not list.
    const UsageMapBitChange in_use{kGlobalUsageMapPointer, page_number, false,
                                   changes.PageCountAfter(), /*may_add_bitmap_page=*/false};
    if (Status set = SetUsageMapBit(changes, in_use); !set) return set;
  }
  return {};
}

Status Engine::CountOneMoreRow(PageChanges& changes, const TableDefinition& tdef) {
  auto tdef_page = changes.Modify(tdef.page);
  if (!tdef_page) return tdef_page.status();
  Page& first = **tdef_page;
  // Checked before the store below, so that a page of another type is not overwritten at the row
  // count's offset.
  if (first[0] != kPageTypeTableDefinition) {
    return Error{"damaged table definition", ErrorCode::kDamaged};
  }
  const std::uint32_t count = LoadU32(first.data() + kTdefRowCountOffset);
  // One more would wrap the 32-bit count round to 0.
  if (count == UINT32_MAX) return Error{"the row count is at its limit"};
  StoreU32(first.data() + kTdefRowCountOffset, count + 1);
  return {};
}

}  // namespace jet
