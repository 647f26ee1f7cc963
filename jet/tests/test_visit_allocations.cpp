// A row visit decodes into storage kept from row to row: reading a table allocates no memory
// per row. Every operator new of this program is counted while a visit runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "jet/database.h"
#include "test_support.h"

namespace {

bool counting = false;
std::size_t allocations = 0;

void* Allocate(std::size_t size) {
  if (counting) ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace jet::testing {
namespace {

TEST(VisitAllocations, ReadingRowsAllocatesNothingPerRow) {
  constexpr int kRows = 600;
  TempFolder folder(/*fast=*/true);
  const auto file = folder.CopyOf("jet4/winners-blank-by-jackcess.mdb");
  auto db = Database::Open(file, u"");
  ASSERT_TRUE(db) << db.message();
  // Texts too long to fit inside a string object, of changing lengths, some of them null.
  for (int i = 0; i < kRows; ++i) {
    std::u16string text(20 + i % 17, u'0' + static_cast<char16_t>(i % 10));
    std::optional<std::u16string> value;
    if (i % 50 != 7) value = text;
    ASSERT_TRUE(db->AppendRow(u"中奖信息", {{u"中奖号码", value}}));
  }

  std::size_t characters = 0;
  int rows = 0;
  allocations = 0;
  counting = true;
  Status visited = db->VisitRows(u"中奖信息", [&](std::span<const Value> values) -> Status {
    if (const auto* text = std::get_if<std::u16string>(&values[0])) characters += text->size();
    ++rows;
    return {};
  });
  counting = false;
  ASSERT_TRUE(visited) << visited.message();
  EXPECT_EQ(rows, kRows);
  EXPECT_GT(characters, 0u);
  // The page list, the visit's buffers and their growth: a few dozen at most, not one a row.
  EXPECT_LT(allocations, 60u);
}

}  // namespace
}  // namespace jet::testing
