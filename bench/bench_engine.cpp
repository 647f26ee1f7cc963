// The engine on the winners table.
//   Read: a 100,000-row winners table (made once with AppendRow) read by our engine and by
//   mdb-export on the same file, side by side.
//   Append: one stop of five winners on disk (open, five appends each with its journal and
//   flushes, close), and a single append.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet_builder/blank_database.h"
#include "shared/winners_table.h"

namespace {

namespace fs = std::filesystem;

const std::u16string kTable = u"中奖信息";
const std::u16string kColumn = u"中奖号码";
constexpr int kRows = 100000;

fs::path NewFolder(const fs::path& base) {
  std::random_device random;
  const fs::path folder =
      base / ("bench-engine-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  fs::create_directories(folder);
  return folder;
}

fs::path WriteBlank(const fs::path& folder) {
  // Empty when it cannot be built: the open of the file then fails.
  const auto built = jet::builder::BuildBlankDatabase(shared::WinnersTable());
  const std::vector<std::uint8_t> bytes = built ? built.value() : std::vector<std::uint8_t>{};
  const fs::path path = folder / "zj.mdb";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::u16string Ticket(int n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// The 100,000-row file, made on first use and removed at exit. It lives in memory when the
// system has a memory file system: making it commits 100,000 times, and the flushes are not
// what is measured here.
class LargeWinnersFile {
 public:
  static const fs::path& Path() {
    static const LargeWinnersFile file;
    return file.path_;
  }
  ~LargeWinnersFile() { fs::remove_all(folder_); }

 private:
  LargeWinnersFile()
      : folder_(NewFolder(fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path())) {
    const fs::path file = WriteBlank(folder_);
    auto db = jet::Database::Open(file, u"");
    if (!db) return;
    for (int i = 1; i <= kRows; ++i) {
      if (!db->AppendRow(kTable, {{kColumn, Ticket(i)}})) return;
    }
    path_ = file;
  }

  fs::path folder_;
  fs::path path_;  // empty when the file could not be made
};

void BM_ReadWinners_OurEngine(benchmark::State& state) {
  const fs::path& file = LargeWinnersFile::Path();
  if (file.empty()) return state.SkipWithError("could not make the 100,000-row file");
  for (auto _ : state) {
    auto db = jet::Database::Open(file, u"");
    auto table = db ? db->ReadTable(kTable) : jet::Result<jet::Table>(jet::Error{db.message()});
    if (!table || table->rows.size() != kRows) return state.SkipWithError("read failed");
    std::size_t characters = 0;  // touch every value, as a caller reading the field would
    for (const auto& row : table->rows) characters += std::get<std::u16string>(row[0]).size();
    benchmark::DoNotOptimize(characters);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadWinners_OurEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadWinners_MdbExport(benchmark::State& state) {
  const fs::path& file = LargeWinnersFile::Path();
  if (file.empty()) return state.SkipWithError("could not make the 100,000-row file");
  const std::string command = "mdb-export '" + file.string() + "' '中奖信息' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) return state.SkipWithError("mdb-export failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadWinners_MdbExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// One stop of five winners, on the ordinary temporary folder (a disk), flushes included.
void BM_AppendFiveWinnersWithOpenAndClose(benchmark::State& state) {
  const fs::path folder = NewFolder(fs::temp_directory_path());
  const fs::path file = WriteBlank(folder);
  int ticket = 0;
  for (auto _ : state) {
    auto db = jet::Database::Open(file, u"");
    if (!db) return state.SkipWithError(db.message().c_str());
    for (int winner = 0; winner < 5; ++winner) {
      if (!db->AppendRow(kTable, {{kColumn, Ticket(++ticket)}})) {
        return state.SkipWithError("append failed");
      }
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_AppendFiveWinnersWithOpenAndClose)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AppendOneWinner(benchmark::State& state) {
  const fs::path folder = NewFolder(fs::temp_directory_path());
  const fs::path file = WriteBlank(folder);
  {
    auto db = jet::Database::Open(file, u"");
    if (!db) return state.SkipWithError(db.message().c_str());
    int ticket = 0;
    for (auto _ : state) {
      if (!db->AppendRow(kTable, {{kColumn, Ticket(++ticket)}})) {
        return state.SkipWithError("append failed");
      }
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_AppendOneWinner)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
