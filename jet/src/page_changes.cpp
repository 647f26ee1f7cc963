#include "page_changes.h"

#include <string>

namespace jet {

Result<Page*> PageChanges::Modify(std::uint32_t number) {
  if (auto it = new_pages_.find(number); it != new_pages_.end()) return &it->second;
  if (auto it = changed_.find(number); it != changed_.end()) return &it->second;
  if (number >= first_new_) {
    return Error{"page " + std::to_string(number) + " does not exist", ErrorCode::kDamaged};
  }
  Page page;
  if (Status read = store_.ReadPage(number, page); !read) return read;
  changed_order_.push_back(number);
  return &changed_.emplace(number, page).first->second;
}

std::uint32_t PageChanges::Allocate(const Page& page) {
  const std::uint32_t number = PageCountAfter();
  new_pages_.emplace(number, page);
  return number;
}

Status PageChanges::Write() {
  if (Status begun = store_.Begin(); !begun) return begun;
  Status status;
  for (const auto& [number, page] : new_pages_) {
    auto appended = store_.AppendPage(page);
    if (!appended) {
      status = appended.status();
      break;
    }
    if (*appended != number) {
      status = Error{"the file grew while being changed"};
      break;
    }
  }
  if (status) {
    for (std::uint32_t number : changed_order_) {
      status = store_.WritePage(number, changed_.at(number));
      if (!status) break;
    }
  }
  if (status) status = store_.Commit();
  if (!status) {
    Status rolled_back = store_.Rollback();
    if (!rolled_back) {
      return Error{status.message() + "; rolling back failed too: " + rolled_back.message(),
                   status.code()};
    }
  }
  return status;
}

}  // namespace jet
