// Helpers of the operating-system layer's tests: a temporary folder, whole files, listings.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace os::testing {

using Bytes = std::vector<std::uint8_t>;

// An empty folder of its own, removed with everything in it.
class TempFolder {
 public:
  // The process id and a random number keep apart the folders of test programs running side by
  // side and of one test that uses several.
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("os-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The calls that take an error code do not throw for a file system error; an exception leaving
    // a destructor would end the test program.
    std::error_code ignored;
    // A test may have taken away the owner's access to the folder, and without it the entries
    // could not be listed or removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline Bytes ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives empty bytes, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator gives names in no specified order, so sorting is what lets tests
  // compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace os::testing
