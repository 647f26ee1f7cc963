// The pages one change touches: each read once, changed in memory, and written together in one
// transaction at the end, so a change that fails halfway writes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "jet/result.h"
#include "page_store.h"

namespace jet {

class PageChanges {
 public:
  explicit PageChanges(PageStore& store) : store_(store), first_new_(store.PageCount()) {}

  const PageStore& store() const { return store_; }

  // The page as it stands in this change (changed, new or as read), to be changed in place; the
  // page is written at the end. Pointers stay valid for the life of this object.
  Result<Page*> Modify(std::uint32_t number);

  // A page added at the end of the file; returns its number.
  std::uint32_t Allocate(const Page& page);

  std::uint32_t first_new_page() const { return first_new_; }
  std::uint32_t PageCountAfter() const {
    return first_new_ + static_cast<std::uint32_t>(new_pages_.size());
  }
  const std::map<std::uint32_t, Page>& new_pages() const { return new_pages_; }

  // Writes the new pages, then the changed pages in the order they were first modified, and
  // commits; rolls back on any failure.
  Status Write();

 private:
  PageStore& store_;
  std::uint32_t first_new_;
  std::map<std::uint32_t, Page> new_pages_;
  std::map<std::uint32_t, Page> changed_;
  std::vector<std::uint32_t> changed_order_;
};

}  // namespace jet
