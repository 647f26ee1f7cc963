// One engine commit as the draw program makes it per winner: a few pages changed and one
// appended, with the journal written and flushed, the database flushed and the journal removed.
// Five of them make one stop of five winners.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "page_file.h"

namespace {

std::filesystem::path MakeDatabase() {
  std::random_device random;
  const auto folder =
      std::filesystem::temp_directory_path() /
      ("bench-page-file-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  const auto path = folder / "zj.mdb";
  std::ofstream out(path, std::ios::binary);
  const std::vector<char> blank(74 * jet::kPageSize, 0);
  out.write(blank.data(), static_cast<std::streamsize>(blank.size()));
  return path;
}

void Commit(jet::PageFile& file, benchmark::State& state) {
  jet::Page page{};
  page[0] = static_cast<std::uint8_t>(state.iterations());
  if (!file.Commit({{1, page}, {2, page}, {10, page}, {file.PageCount(), page}})) {
    state.SkipWithError("commit failed");
  }
}

void BM_CommitOnePageChangeSet(benchmark::State& state) {
  const auto path = MakeDatabase();
  {
    jet::Result<jet::PageFile> file = jet::PageFile::Open(path);
    if (!file) {
      state.SkipWithError(file.message().c_str());
      return;
    }
    for (auto _ : state) Commit(*file, state);
  }
  std::filesystem::remove_all(path.parent_path());
}
BENCHMARK(BM_CommitOnePageChangeSet)->Unit(benchmark::kMillisecond);

// One stop of five winners: open, five commits, close.
void BM_FiveCommitsWithOpenAndClose(benchmark::State& state) {
  const auto path = MakeDatabase();
  for (auto _ : state) {
    jet::Result<jet::PageFile> file = jet::PageFile::Open(path);
    if (!file) {
      state.SkipWithError(file.message().c_str());
      break;
    }
    for (int winner = 0; winner < 5; ++winner) Commit(*file, state);
  }
  std::filesystem::remove_all(path.parent_path());
}
BENCHMARK(BM_FiveCommitsWithOpenAndClose)->Unit(benchmark::kMillisecond);

}  // namespace
