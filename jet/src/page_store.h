// The pages the engine works on. The engine reads and writes a database only through this
// interface: over a locked, journaled file in a real connection, over plain memory when a test
// or the fuzzer hands it bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "jet/result.h"
#include "page.h"

namespace jet {

class PageStore {
 public:
  virtual ~PageStore() = default;
  virtual std::uint32_t PageCount() const = 0;
  virtual Status ReadPage(std::uint32_t number, Page& page) const = 0;
  // Writes one transaction's pages: all of them, or on failure none.
  virtual Status Commit(const PageWrites& pages) = 0;
};

// Pages held in memory: the bytes of a file, whole pages only (a partial last page is dropped).
class MemoryPageStore final : public PageStore {
 public:
  explicit MemoryPageStore(std::span<const std::uint8_t> bytes)
      : bytes_(bytes.begin(), bytes.begin() + (bytes.size() / kPageSize) * kPageSize) {}

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  std::uint32_t PageCount() const override {
    return static_cast<std::uint32_t>(bytes_.size() / kPageSize);
  }
  Status ReadPage(std::uint32_t number, Page& page) const override {
    if (number >= PageCount()) {
      return Error{"page " + std::to_string(number) + " is past the end", ErrorCode::kDamaged};
    }
    std::memcpy(page.data(), bytes_.data() + std::size_t{number} * kPageSize, kPageSize);
    return {};
  }
  Status Commit(const PageWrites& pages) override {
    std::uint32_t next = PageCount();
    for (const auto& entry : pages) {
      if (entry.first >= PageCount() && entry.first != next++) {
        return Error{"the pages a transaction appends must follow each other"};
      }
    }
    bytes_.resize(std::size_t{next} * kPageSize);
    for (const auto& [number, page] : pages) {
      std::memcpy(bytes_.data() + std::size_t{number} * kPageSize, page.data(), kPageSize);
    }
    return {};
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace jet
