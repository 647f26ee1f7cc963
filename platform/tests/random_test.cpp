// Bounds of RandomInteger; its fairness is tested where the draw uses it.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "platform/random.h"

namespace platform {
namespace {

TEST(RandomInteger, StaysWithinItsInclusiveBoundsAndReachesBoth) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Range {
    std::int32_t min, max;
    bool everyValueSeen;  // small ranges: every value turns up in the samples
  };
  const Range ranges[] = {
      {5, 5, true},        {1, 2, true},           {-1, 1, true},
      {1, 5, true},        {kMin, kMin + 1, true}, {kMax - 1, kMax, true},
      {kMin, kMax, false}, {0, kMax, false},       {kMin, 0, false},
  };
  for (const Range& range : ranges) {
    std::set<std::int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
      const std::int32_t value = RandomInteger(range.min, range.max);
      ASSERT_GE(value, range.min);
      ASSERT_LE(value, range.max);
      seen.insert(value);
    }
    const std::int64_t width = std::int64_t{range.max} - range.min + 1;
    if (range.everyValueSeen) {
      EXPECT_EQ(static_cast<std::int64_t>(seen.size()), width) << range.min << ".." << range.max;
    } else {
      EXPECT_GT(seen.size(), 1900u) << range.min << ".." << range.max;
      if (range.min < 0 && range.max > 0) {
        EXPECT_LT(*seen.begin(), 0);  // both halves of the range turn up
        EXPECT_GT(*seen.rbegin(), 0);
      }
    }
  }
  // Bounds given the wrong way round.
  for (int i = 0; i < 100; ++i) {
    const std::int32_t value = RandomInteger(3, 1);
    EXPECT_TRUE(value >= 1 && value <= 3);
  }
}

}  // namespace
}  // namespace platform
