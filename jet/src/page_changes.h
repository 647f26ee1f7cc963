// The pages one change touches: each read once, changed in memory, and written together in one
// transaction at the end, so a change that fails halfway writes nothing. They are kept here
// only: the store gets them all at once when the change is written.
#pragma once

#include <cstdint>

#include "jet/result.h"
#include "page.h"
#include "page_store.h"

namespace jet {

class PageChanges {
 public:
  explicit PageChanges(PageStore& store) : store_(store), first_new_(store.PageCount()) {}

  // The page as it stands in this change (changed, new or as read), to be changed in place; the
  // page is written at the end. Pointers stay valid for the life of this object.
  Result<Page*> Modify(std::uint32_t number);

  // A page added at the end of the file; returns its number.
  std::uint32_t Allocate(const Page& page);

  std::uint32_t PageCountAfter() const;
  // The pages added, by number.
  struct PageRange {
    PageWrites::const_iterator first, last;
    PageWrites::const_iterator begin() const { return first; }
    PageWrites::const_iterator end() const { return last; }
  };
  PageRange new_pages() const { return {pages_.lower_bound(first_new_), pages_.end()}; }

  // Writes every page of the change in one transaction.
  Status Write() { return store_.Commit(pages_); }

 private:
  PageStore& store_;
  std::uint32_t first_new_;
  PageWrites pages_;  // changed and new, by number
};

}  // namespace jet
