// Start-up of the ticket pool: build 1..N, then remove the stored winners one text at a time, as
// the draw program's start-up does. Against it, a plain list of N texts, which is what the pool
// would be if it held every member. Time and peak heap, one run each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "ticket_pool.h"

// Heap accounting for the whole program: every operator new records its size in front of the
// block, so the peak over a stretch of code can be read.
namespace {

std::size_t heapNow = 0;
std::size_t heapPeak = 0;

void* Allocate(std::size_t size) {
  auto* block = static_cast<std::max_align_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  heapNow += size;
  heapPeak = std::max(heapPeak, heapNow);
  return block + 1;
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  auto* block = static_cast<std::max_align_t*>(pointer) - 1;
  heapNow -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }

namespace {

// `count` distinct numbers as texts, in random order: from 1..n when n holds that many, otherwise
// from a wider range, as rows left from an earlier, larger ticket count would be.
std::vector<std::string> StoredWinners(std::int32_t n, std::int32_t count) {
  std::mt19937 random(7);
  const std::int32_t range = count <= n ? n : std::max(n, 10 * count);
  std::uniform_int_distribution<std::int32_t> any(1, range);
  std::unordered_set<std::int32_t> seen;
  std::vector<std::string> winners;
  while (static_cast<std::int32_t>(winners.size()) < count) {
    const std::int32_t number = any(random);
    if (seen.insert(number).second) winners.push_back(std::to_string(number));
  }
  return winners;
}

// The plain pool: every member's text in a list, removal by a scan for the first equal text.
class ListOfTextsPool {
 public:
  void BuildTicketPool(std::int32_t n) {
    for (std::int32_t i = 1; i <= n; ++i) members_.push_back(std::to_string(i));
  }
  void RemoveTicket(const std::string& ticket) {
    const auto found = std::find(members_.begin(), members_.end(), ticket);
    if (found != members_.end()) members_.erase(found);
  }
  std::int32_t Size() const { return static_cast<std::int32_t>(members_.size()); }

 private:
  std::vector<std::string> members_;
};

template <class Pool>
void PoolStartUp(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto stored = static_cast<std::int32_t>(state.range(1));
  const std::vector<std::string> winners = StoredWinners(n, stored);
  std::int32_t size = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = heapNow;
    heapPeak = heapNow;
    {
      Pool pool;
      pool.BuildTicketPool(n);
      for (const std::string& winner : winners) pool.RemoveTicket(winner);
      size = pool.Size();
      benchmark::DoNotOptimize(size);
    }
    peak = heapPeak - before;
  }
  state.counters["pool_size"] = size;
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

BENCHMARK(PoolStartUp<draw::TicketPool>)
    ->Name("TicketPool/StartUp")
    ->ArgNames({"N", "stored"})
    ->Args({10, 0})
    ->Args({10, 100'000})
    ->Args({1'000'000, 100'000})
    ->Args({kMaxCount, 100'000})
    ->Args({kMaxCount, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// N = 2,147,483,647 is out of the baseline's reach: its texts alone would take some 64 GiB.
// Its 100,000 removals from 1,000,000 texts scan and shift the list each time: expect minutes.
BENCHMARK(PoolStartUp<ListOfTextsPool>)
    ->Name("ListOfTextsPool/StartUp")
    ->ArgNames({"N", "stored"})
    ->Args({10, 0})
    ->Args({1'000'000, 100'000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
