/*
 * Tests the ticket pool, which holds the numbers 1 to N as decimal texts and closes the gaps that
 * removals leave. Each test builds a pool, removes tickets from it, then checks its size, its
 * members by position or its random picks. A table of cases runs the same removals through three
 * routes, one text at a time, as one batch of numbers and both mixed, and expects equal results.
 * Further tests compare the pool with a plain list, try the largest 32-bit count and measure
 * whether picks are evenly spread.
 */
#include "ticket_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace draw {
namespace {

// Positions count from 1 to Size() without holes. The counter is an int32 that must step past
// Size(), so this cannot walk a pool of the largest int32 count.
std::vector<std::string> Members(const TicketPool& pool) {
  std::vector<std::string> members;
  for (std::int32_t p = 1; p <= pool.Size(); ++p) members.push_back(pool.MemberAt(p));
  return members;
}

using Texts = std::vector<std::string>;

struct PoolCase {
  const char* what;
  std::int32_t n;
  // Applied in this order; texts that name no member and repeats are allowed, and must change
  // nothing.
  Texts removals;
  Texts members;
};

// Names the case in test listings and failures, instead of its raw bytes.
void PrintTo(const PoolCase& c, std::ostream* out) { *out << c.what << " (N = " << c.n << ")"; }

class PoolCases : public testing::TestWithParam<PoolCase> {};

TEST_P(PoolCases, HoldsTheMembersInOrder) {
  const PoolCase& c = GetParam();
  TicketPool pool;
  pool.BuildTicketPool(c.n);
  for (const std::string& removal : c.removals) pool.RemoveTicket(removal);
  // A count of zero or below must give Size() 0, not the negative count.
  EXPECT_EQ(pool.Size(), static_cast<std::int32_t>(c.members.size()));
  EXPECT_EQ(Members(pool), c.members);
  for (const std::string& member : c.members) EXPECT_TRUE(pool.Contains(member)) << member;

  // The same removals as numbers, all at once, as the start-up makes them.
  TicketPool byNumber;
  byNumber.BuildTicketPool(c.n);
  std::vector<std::int32_t> numbers;
  for (const std::string& removal : c.removals) {
    // Texts without a number are skipped, but repeats stay: "3", "7", "3" gives the batch 3, 7, 3,
    // so the batch call must cope with duplicates.
    if (const auto number = byNumber.NumberOf(removal)) numbers.push_back(*number);
  }
  byNumber.RemoveNumbers(numbers);
  EXPECT_EQ(Members(byNumber), c.members);
  // Numbers name members, removed or not: a second batch of them removes nothing more.
  for (const std::string& removal : c.removals) {
    EXPECT_EQ(byNumber.NumberOf(removal), pool.NumberOf(removal)) << removal;
  }
  byNumber.RemoveNumbers(numbers);
  EXPECT_EQ(Members(byNumber), c.members);
  // After a single removal that no query has settled yet.
  TicketPool mixed;
  mixed.BuildTicketPool(c.n);
  // The first removal is also in the batch that follows, so the two overlap and that ticket must
  // still be taken out only once.
  if (!c.removals.empty()) mixed.RemoveTicket(c.removals.front());
  mixed.RemoveNumbers(numbers);
  EXPECT_EQ(Members(mixed), c.members);
}

INSTANTIATE_TEST_SUITE_P(
    TicketPool, PoolCases,
    testing::Values(
        PoolCase{"ten", 10, {}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        PoolCase{"zero", 0, {}, {}}, PoolCase{"negative", -3, {}, {}},
        PoolCase{"one", 1, {}, {"1"}},
        PoolCase{"stored 3 7 3", 10, {"3", "7", "3"}, {"1", "2", "4", "5", "6", "8", "9", "10"}},
        PoolCase{"above N",
                 10,
                 {"12", "11", "2147483647", "99999999999"},
                 {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        PoolCase{"not exact",
                 10,
                 {"07", " 7", "7 ", "+7", "-7", "7.0", "", "0", "\xa3\xb7"},
                 {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        PoolCase{"closes the gap", 3, {"2"}, {"1", "3"}},
        PoolCase{"ends", 5, {"5", "1"}, {"2", "3", "4"}}, PoolCase{"all", 3, {"3", "1", "2"}, {}},
        PoolCase{"all then again", 2, {"1", "2", "1", "2"}, {}}),
    [](const testing::TestParamInfo<PoolCase>& info) {
      std::string name = info.param.what;
      // GoogleTest takes only letters, digits and underscores in these names, so "closes the gap"
      // becomes closes_the_gap. The names must also stay distinct.
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(TicketPool, RemovalsOfAnyOrderMatchAPlainListOfTexts) {
  // The plain list does what the pool promises, one text at a time.
  std::mt19937 random(20240101);
  for (const std::int32_t n : {1, 2, 17, 300}) {
    TicketPool pool;
    pool.BuildTicketPool(n);
    Texts list;
    for (std::int32_t i = 1; i <= n; ++i) list.push_back(std::to_string(i));
    // The range reaches past both ends: 0, n + 1 and n + 2 are never members, so some removals
    // must do nothing.
    std::uniform_int_distribution<std::int32_t> any(0, n + 2);
    for (int step = 0; step < 3 * n; ++step) {
      const std::string removal = std::to_string(any(random));
      pool.RemoveTicket(removal);
      const auto found = std::find(list.begin(), list.end(), removal);
      if (found != list.end()) list.erase(found);
      // Comparing at every seventh step lets up to seven removals gather between queries, so
      // unsettled batches are tested too.
      if (step % 7 == 0) {
        ASSERT_EQ(Members(pool), list) << "n " << n << " step " << step;
      }
    }
    EXPECT_EQ(Members(pool), list);
  }
}

TEST(TicketPool, TheLargestCountNeedsOnlyItsRemovals) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  TicketPool pool;
  pool.BuildTicketPool(kMax);
  EXPECT_EQ(pool.Size(), kMax);
  EXPECT_EQ(pool.MemberAt(1), "1");
  EXPECT_EQ(pool.MemberAt(kMax), "2147483647");
  pool.RemoveTicket("1");
  pool.RemoveTicket("2147483647");
  // One above the largest int32: it must be ignored, not wrap round to some member, so the size
  // falls by two only.
  pool.RemoveTicket("2147483648");
  EXPECT_EQ(pool.Size(), kMax - 2);
  EXPECT_EQ(pool.MemberAt(1), "2");
  // With 1 gone every later member moves down one position, so position 2147483645 holds
  // 2147483646.
  EXPECT_EQ(pool.MemberAt(kMax - 2), "2147483646");
  EXPECT_FALSE(pool.Contains("2147483647"));
  EXPECT_TRUE(pool.Contains("2147483646"));
}

TEST(TicketPool, PicksOnlyMembersAndLeavesThemInThePool) {
  TicketPool one;
  one.BuildTicketPool(5);
  // With only 3 left, each pick has one right answer, whatever the random numbers are.
  for (const char* removal : {"1", "2", "4", "5"}) one.RemoveTicket(removal);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(one.PickRandomTicket(), "3");
  EXPECT_EQ(one.Size(), 1);

  TicketPool pool;
  pool.BuildTicketPool(40);
  // Removes 1, 4, 7 and so on to 40, fourteen tickets, which leaves 26 members with both ends
  // gone.
  for (int i = 1; i <= 40; i += 3) pool.RemoveTicket(std::to_string(i));
  for (int i = 0; i < 500; ++i) {
    const std::string pick = pool.PickRandomTicket();
    EXPECT_TRUE(pool.Contains(pick)) << pick;
  }
}

TEST(TicketPool, PicksAreFairOverAPoolOfTen) {
  // Ten members spread over 1..13 with gaps at both ends and inside, so the mapping from
  // positions to members is part of what is checked.
  TicketPool pool;
  pool.BuildTicketPool(13);
  for (const char* removal : {"1", "7", "13"}) pool.RemoveTicket(removal);
  ASSERT_EQ(pool.Size(), 10);
  constexpr int kPicks = 100000;
  // Indexed by ticket number, hence 14 slots for 1 to 13; at() throws if a pick lies beyond them.
  std::vector<int> counts(14, 0);
  for (int i = 0; i < kPicks; ++i) ++counts.at(std::stoi(pool.PickRandomTicket()));
  EXPECT_EQ(counts[1] + counts[7] + counts[13], 0);
  double chiSquare = 0;
  const double expected = kPicks / 10.0;
  for (int member = 1; member <= 13; ++member) {
    if (member == 1 || member == 7 || member == 13) continue;
    // Each member should come up about 10000 times; a count of 10100 adds 100 * 100 / 10000 = 1 to
    // the sum.
    chiSquare += (counts[member] - expected) * (counts[member] - expected) / expected;
  }
  // The 0.001 critical value of chi-square with 9 degrees of freedom.
  EXPECT_LT(chiSquare, 27.877);
}

}  // namespace
}  // namespace draw
