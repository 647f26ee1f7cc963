// The engine on the winners table, each figure against its baseline measured in the same run.
//   Read: whole processes reading all rows of a 1,000,000-winner file (made in one go, kept in
//   memory): our row visit, our whole-table read, mdb-export, and a process that only reads the
//   file's bytes into memory. Medians of interleaved runs.
//   Append: one stop of five winners on disk (open, five appends each with its journal and
//   flushes, close) against five bare page writes with a flush each.
// Usage: bench_engine [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "jet/database.h"
#include "page_file.h"
#include "process_run.h"
#include "winners_file.h"

namespace {

namespace fs = std::filesystem;

// Passed to MakeWinnersFile both as the number of winners and as the largest number.
constexpr std::int64_t kRows = 1'000'000;

// The read_winners helper is looked for beside this executable, whatever the current folder is.
fs::path OwnFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Rows that mdb-export prints for the file, or -1.
long MdbExportRows(const fs::path& file) {
  const std::string command = "mdb-export '" + file.string() + "' '中奖信息'";
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return -1;
  long lines = 0;
  // Rows are counted by their newlines, so 1,000,001 lines mean 1,000,000 rows and a header.
  for (int c; (c = std::fgetc(out)) != EOF;) lines += c == '\n';
  // A non-zero exit status gives -1 even if rows were printed, so a partial export is not taken
  // for a count.
  return ::pclose(out) == 0 ? lines - 1 : -1;  // less the header line
}

struct Figures {
  // One entry per round. The peak list stays empty for mdb-export, which prints no peak figure of
  // its own.
  std::vector<double> wall, cpu, peak;
};

int ReadBenchmark(int rounds) {
  // Kept in memory so that disk speed does not enter the comparison of readers.
  const bench::ScratchFolder folder("bench-engine-read", /*in_memory=*/true);
  const fs::path file = fs::path(folder.path()) / "zj.mdb";
  std::printf("Making %lld winners (1 to %lld, in drawn order)...\n", static_cast<long long>(kRows),
              static_cast<long long>(kRows));
  if (const std::string failed = bench::MakeWinnersFile(file, kRows, kRows); !failed.empty()) {
    std::fprintf(stderr, "cannot make the file: %s\n", failed.c_str());
    return 1;
  }
  // An independent reader must find every row before the timings mean anything; -1 from a failed
  // export is caught by the same test.
  const long exported = MdbExportRows(file);
  if (exported != kRows) {
    std::fprintf(stderr, "mdb-export reads %ld rows of the file, not %lld\n", exported,
                 static_cast<long long>(kRows));
    return 1;
  }
  const std::string reader = (OwnFolder() / "read_winners").string();
  // The names are also the keys of figures, and three of them are repeated below for the ratios.
  // Renaming one only here would make the lookup there create an empty entry with a median of 0.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"our engine, row visit", {reader, "visit", file.string()}},
      {"our engine, whole table", {reader, "table", file.string()}},
      {"mdb-export", {"mdb-export", file.string(), "中奖信息"}},
      {"reading the file into memory", {reader, "bytes", file.string()}},
  };
  std::map<std::string, Figures> figures;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < cases.size(); ++k) {
      // The starting case moves on by one each round, so no reader always runs first or always
      // follows the same pause.
      const auto& [name, args] = cases[(k + round) % cases.size()];
      // mdb-export's million lines go to /dev/null; our readers print a line or two.
      const bool ours = args[0] == reader;
      std::string output;
      const bench::ProcessRun run = bench::RunProcess(args, ours ? &output : nullptr);
      if (!run.succeeded) {
        std::fprintf(stderr, "%s failed\n", name.c_str());
        return 1;
      }
      figures[name].wall.push_back(run.wall_ms);
      figures[name].cpu.push_back(run.cpu_ms);
      if (ours) figures[name].peak.push_back(bench::PrintedPeakMib(output));
    }
  }
  std::printf("\nReading all %lld rows (%.1f MB file), whole processes, medians of %d runs:\n",
              static_cast<long long>(kRows), static_cast<double>(fs::file_size(file)) / 1e6,
              rounds);
  std::printf("| %-30s | %9s | %9s | %9s |\n", "reader", "wall ms", "CPU ms", "peak MiB");
  std::printf("|%s|%s|%s|%s|\n", std::string(32, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str(), std::string(11, '-').c_str());
  for (const auto& [name, args] : cases) {
    const Figures& f = figures[name];
    // Stays "-" for a reader without peak samples, where a median would misleadingly print 0.
    char peak[32] = "-";
    if (!f.peak.empty()) std::snprintf(peak, sizeof peak, "%.1f", bench::Median(f.peak));
    std::printf("| %-30s | %9.1f | %9.1f | %9.9s |\n", name.c_str(), bench::Median(f.wall),
                bench::Median(f.cpu), peak);
  }
  const double ours = bench::Median(figures["our engine, row visit"].wall);
  const double export_ms = bench::Median(figures["mdb-export"].wall);
  const double bytes = bench::Median(figures["reading the file into memory"].wall);
  // The two ratios run in opposite directions. With 3000 ms for mdb-export, 400 ms for the row
  // visit and 200 ms for the bytes, they print 7.5x, where more is better, and 2.0x, where less is
  // better.
  std::printf("\nmdb-export / our row visit: %.1fx (target: at least 6x)\n", export_ms / ours);
  std::printf("our row visit / reading the file: %.1fx (target: at most 3x)\n", ours / bytes);
  return 0;
}

double Milliseconds(const std::function<bool()>& work, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  // work() stands first so that it runs even after an earlier failure, while ok, once false, stays
  // false for the final check.
  ok = work() && ok;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

int AppendBenchmark(int rounds) {
  // On the ordinary temporary folder: a disk, where flushes cost what they cost for the program.
  const bench::ScratchFolder folder("bench-engine-append");
  const fs::path database = fs::path(folder.path()) / "zj.mdb";
  {
    const std::vector<std::uint8_t> blank = bench::BlankWinnersDatabase();
    std::ofstream out(database, std::ios::binary);
    out.write(reinterpret_cast<const char*>(blank.data()),
              static_cast<std::streamsize>(blank.size()));
  }
  const fs::path plain = fs::path(folder.path()) / "plain.bin";
  {
    std::ofstream out(plain, std::ios::binary);
    // 74 pages of 4096 bytes. The bare writes below fall on pages 10 to 14, inside the file, so
    // they overwrite it and never extend it.
    const std::vector<char> zeros(74 * 4096, 0);
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  // Runs on across rounds, so each append stores a new number: 1 to 5 in the first round, 6 to 10
  // in the second. The other two workloads take their fill byte from it.
  int ticket = 0;
  auto five_appends = [&] {
    // Opened inside the timed function and closed by its destructor on return, so both costs are
    // part of the figure.
    auto db = jet::Database::Open(database, u"");
    if (!db) return false;
    for (int winner = 0; winner < 5; ++winner) {
      const std::string digits = std::to_string(++ticket);
      // The digits are plain ASCII, so widening them one by one gives correct UTF-16.
      if (!db->AppendRow(u"中奖信息",
                         {{u"中奖号码", std::u16string(digits.begin(), digits.end())}})) {
        return false;
      }
    }
    return true;
  };
  // The commits alone, each of the few pages an append changes, as bench_page_file makes them.
  const fs::path committed = fs::path(folder.path()) / "commits.mdb";
  // Copied while plain.bin is still all zeros, before the timed writes change it.
  fs::copy_file(plain, committed);
  auto five_commits = [&] {
    auto file = jet::PageFile::Open(committed);
    if (!file) return false;
    jet::Page page{};
    page[0] = static_cast<std::uint8_t>(ticket);
    for (int commit = 0; commit < 5; ++commit) {
      // Pages count from 0, so PageCount() names the page just past the end. The first commit
      // writes page 74 and the next one page 75, each lengthening the file.
      if (!file->Commit({{1, page}, {2, page}, {10, page}, {file->PageCount(), page}})) {
        return false;
      }
    }
    return true;
  };
  auto five_page_writes = [&] {
    const int fd = ::open(plain.c_str(), O_WRONLY);
    if (fd < 0) return false;
    std::vector<char> page(4096, static_cast<char>(ticket));
    bool ok = true;
    for (int write = 0; write < 5; ++write) {
      // The offsets run from 40960 to 57344. After a failure the remaining writes are skipped.
      ok = ok && ::pwrite(fd, page.data(), page.size(), 4096 * (10 + write)) == 4096 &&
           ::fdatasync(fd) == 0;
    }
    // close comes first in the condition so that the descriptor is released even when a write has
    // failed.
    return ::close(fd) == 0 && ok;
  };
  std::vector<double> appends;
  std::vector<double> commits;
  std::vector<double> writes;
  bool ok = true;
  for (int round = 0; round < rounds; ++round) {
    // The appends advance ticket, and the two workloads after them use the new value. Taking all
    // three in each round exposes them to the same state of the disk.
    appends.push_back(Milliseconds(five_appends, ok));
    commits.push_back(Milliseconds(five_commits, ok));
    writes.push_back(Milliseconds(five_page_writes, ok));
  }
  if (!ok) {
    std::fprintf(stderr, "an append or a write failed\n");
    return 1;
  }
  const double a = bench::Median(appends);
  const double c = bench::Median(commits);
  const double w = bench::Median(writes);
  std::printf("\nOne stop of five winners on %s, medians of %d runs:\n", folder.path().c_str(),
              rounds);
  std::printf("| %-46s | %9s |\n", "", "ms");
  std::printf("|%s|%s|\n", std::string(48, '-').c_str(), std::string(11, '-').c_str());
  std::printf("| %-46s | %9.2f |\n", "open, five appends (journal, flushes), close", a);
  std::printf("| %-46s | %9.2f |\n", "open, five page-file commits, close", c);
  std::printf("| %-46s | %9.2f |\n", "five bare page writes with a flush each", w);
  std::printf("\nfive page-file commits / five bare page writes: %.1fx\n", c / w);
  std::printf("five appends / five bare page writes: %.1fx\n", a / w);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: bench_engine [rounds]\n");
    return 2;
  }
  // A failed read benchmark ends the program before any append is timed.
  if (int failed = ReadBenchmark(rounds); failed != 0) return failed;
  // Always an odd number, 19 for the default 9, so each median is a measured value and not the
  // mean of two.
  return AppendBenchmark(2 * rounds + 1);
}
