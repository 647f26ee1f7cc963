// The system catalog MSysObjects (tdef page 2): which tables the database holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/catalog_layout.h"
#include "jet/result.h"
#include "page_store.h"

namespace jet {

struct CatalogTable {
  std::u16string name;
  std::uint32_t tdef_page = 0;
  bool user = false;  // a table of the user's, not one of Jet's or Access's own
};

// Every table (catalog type 1) the catalog lists, in catalog order.
Result<std::vector<CatalogTable>> ReadCatalog(const PageStore& store);

}  // namespace jet
