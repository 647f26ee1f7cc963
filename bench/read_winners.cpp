// One whole-process read of a winners database, for bench_engine to time against mdb-export:
//   read_winners visit FILE   every row through the row visit (the recordset's way)
//   read_winners table FILE   the whole table built in memory first
//   read_winners bytes FILE   the file's bytes into memory, and nothing more
// Prints the number of rows (or bytes) and characters read and its peak resident memory as
// "peak_kib=N"; exits 1 on failure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "jet/database.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "read_winners: %s\n", message.c_str());
  return 1;
}

std::size_t Characters(const jet::Value& value) {
  const auto* text = std::get_if<std::u16string>(&value);
  return text ? text->size() : 0;
}

// The kernel's peak resident set of this program (VmHWM), which starts afresh at exec.
int PrintPeak() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::printf("peak_kib=%ld\n", std::strtol(line.c_str() + 6, nullptr, 10));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: read_winners visit|table|bytes FILE");
  const std::string mode = argv[1];
  const char* path = argv[2];
  if (mode == "bytes") {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Fail("cannot open the file");
    const auto size = static_cast<std::size_t>(in.tellg());
    in.seekg(0);
    // Left uninitialised: the read is the only pass over the buffer.
    const std::unique_ptr<char[]> bytes(new char[size]);
    if (!in.read(bytes.get(), static_cast<std::streamsize>(size))) {
      return Fail("cannot read the file");
    }
    std::printf("%zu bytes, the middle one %d\n", size, size > 0 ? bytes[size / 2] : 0);
    return PrintPeak();
  }
  auto db = jet::Database::Open(path, u"");
  if (!db) return Fail(db.message());
  std::size_t rows = 0;
  std::size_t characters = 0;
  if (mode == "visit") {
    jet::Status read = db->VisitRows(u"中奖信息", [&](std::span<const jet::Value> values) {
      ++rows;
      for (const jet::Value& value : values) characters += Characters(value);
      return jet::Status();
    });
    if (!read) return Fail(read.message());
  } else if (mode == "table") {
    auto table = db->ReadTable(u"中奖信息");
    if (!table) return Fail(table.message());
    for (const auto& row : table->rows) {
      ++rows;
      for (const jet::Value& value : row) characters += Characters(value);
    }
  } else {
    return Fail("unknown mode " + mode);
  }
  std::printf("%zu rows, %zu characters\n", rows, characters);
  return PrintPeak();
}
