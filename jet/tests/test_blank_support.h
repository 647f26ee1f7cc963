// Helpers of the blank database tests: a temporary folder, running the independent readers
// (mdbtools and mdb-reader) on a file, and little-endian reads of raw pages.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace blank_test {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kPage = 4096;

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("blank-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct CommandResult {
  int exit_code;
  std::string out;
};

// Runs a command through the shell, stdout captured, stderr passed through to the test log.
// Arguments are quoted here; none of them come from outside the test.
inline CommandResult Run(const std::vector<std::string>& args) {
  std::string command;
  for (const std::string& arg : args) {
    command += "'";
    for (char c : arg) command += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    command += "' ";
  }
  CommandResult result{-1, {}};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline CommandResult MdbReader(const std::filesystem::path& file, const std::string& table = {}) {
  std::vector<std::string> args = {"node", BLANK_TEST_MDB_READER, file.string()};
  if (!table.empty()) args.push_back(table);
  return Run(args);
}

inline std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return U16(b, at) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

inline Bytes PageOf(const Bytes& file, std::size_t number) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(number * kPage),
               file.begin() + static_cast<std::ptrdiff_t>((number + 1) * kPage));
}

// The rows of a data page, slot 0 first (flag bits of the offsets masked off).
inline std::vector<Bytes> DataRows(const Bytes& page) {
  std::vector<Bytes> rows;
  std::size_t end = kPage;
  for (std::size_t slot = 0; slot < U16(page, 12); ++slot) {
    const std::size_t start = U16(page, 14 + 2 * slot) & 0x1FFF;
    rows.emplace_back(page.begin() + static_cast<std::ptrdiff_t>(start),
                      page.begin() + static_cast<std::ptrdiff_t>(end));
    end = start;
  }
  return rows;
}

// The entries of an index leaf page, found through its entry-end bitmap (no prefix compression).
inline std::vector<Bytes> LeafEntries(const Bytes& page) {
  std::vector<Bytes> entries;
  std::size_t start = 0;
  for (std::size_t bit = 0; bit < (0x1E0 - 27) * 8; ++bit) {
    if ((page[27 + bit / 8] >> (bit % 8)) & 1) {
      entries.emplace_back(page.begin() + 0x1E0 + static_cast<std::ptrdiff_t>(start),
                           page.begin() + 0x1E0 + static_cast<std::ptrdiff_t>(bit));
      start = bit;
    }
  }
  return entries;
}

}  // namespace blank_test
