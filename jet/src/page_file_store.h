// The pages of an open database file, as the engine works on them.
#pragma once

#include <utility>

#include "page_file.h"
#include "page_store.h"

namespace jet {

class PageFileStore final : public PageStore {
 public:
  explicit PageFileStore(PageFile file) : file_(std::move(file)) {}
  std::uint32_t PageCount() const override { return file_.PageCount(); }
  Status ReadPage(std::uint32_t number, Page& page) const override {
    return file_.ReadPage(number, page);
  }
  Status Commit(const PageWrites& pages) override { return file_.Commit(pages); }

 private:
  PageFile file_;
};

}  // namespace jet
