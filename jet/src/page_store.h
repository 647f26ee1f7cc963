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
#include "page_file.h"

namespace jet {

class PageStore {
 public:
  virtual ~PageStore() = default;
  virtual std::uint32_t PageCount() const = 0;
  virtual Status ReadPage(std::uint32_t number, Page& page) const = 0;
  virtual Status Begin() = 0;
  virtual Status WritePage(std::uint32_t number, const Page& page) = 0;
  virtual Result<std::uint32_t> AppendPage(const Page& page) = 0;
  virtual Status Commit() = 0;
  virtual Status Rollback() = 0;
};

// The pages of an open database file.
class PageFileStore final : public PageStore {
 public:
  explicit PageFileStore(PageFile file) : file_(std::move(file)) {}
  std::uint32_t PageCount() const override { return file_.PageCount(); }
  Status ReadPage(std::uint32_t number, Page& page) const override {
    return file_.ReadPage(number, page);
  }
  Status Begin() override { return file_.Begin(); }
  Status WritePage(std::uint32_t number, const Page& page) override {
    return file_.WritePage(number, page);
  }
  Result<std::uint32_t> AppendPage(const Page& page) override { return file_.AppendPage(page); }
  Status Commit() override { return file_.Commit(); }
  Status Rollback() override { return file_.Rollback(); }

 private:
  PageFile file_;
};

// Pages held in memory: the bytes of a file, whole pages only (a partial last page is dropped).
// A transaction keeps a copy of the pages to roll back to.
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
  Status Begin() override {
    if (in_transaction_) return Error{"a transaction is already open"};
    saved_ = bytes_;
    in_transaction_ = true;
    return {};
  }
  Status WritePage(std::uint32_t number, const Page& page) override {
    if (!in_transaction_) return Error{"write outside a transaction"};
    if (number >= PageCount()) return Error{"page " + std::to_string(number) + " is past the end"};
    std::memcpy(bytes_.data() + std::size_t{number} * kPageSize, page.data(), kPageSize);
    return {};
  }
  Result<std::uint32_t> AppendPage(const Page& page) override {
    if (!in_transaction_) return Error{"write outside a transaction"};
    const std::uint32_t number = PageCount();
    bytes_.insert(bytes_.end(), page.begin(), page.end());
    return number;
  }
  Status Commit() override {
    if (!in_transaction_) return Error{"no transaction is open"};
    in_transaction_ = false;
    saved_.clear();
    return {};
  }
  Status Rollback() override {
    if (!in_transaction_) return Error{"no transaction is open"};
    bytes_ = std::move(saved_);
    saved_.clear();
    in_transaction_ = false;
    return {};
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> saved_;
  bool in_transaction_ = false;
};

}  // namespace jet
