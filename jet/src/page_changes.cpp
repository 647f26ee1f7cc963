/*
 * Looks for a page among those already changed before reading the store, so a second edit builds
 * on the first.
 */
#include "page_changes.h"

#include <string>

namespace jet {

std::uint32_t PageChanges::PageCountAfter() const {
  // With 10 pages in the file and only page 3 changed, max(10, 4) stays 10.
  return pages_.empty() ? first_new_ : std::max(first_new_, pages_.rbegin()->first + 1);
}

Result<Page*> PageChanges::Modify(std::uint32_t number) {
  if (auto it = pages_.find(number); it != pages_.end()) return &it->second;
  if (number >= first_new_) {
    return Error{"page " + std::to_string(number) + " does not exist", ErrorCode::kDamaged};
  }
  Page page;
  if (Status read = store_.ReadPage(number, page); !read) return read;
  return &pages_.emplace(number, page).first->second;
}

std::uint32_t PageChanges::Allocate(const Page& page) {
  const std::uint32_t number = PageCountAfter();
  pages_.emplace(number, page);
  return number;
}

}  // namespace jet
