// Helpers of the engine tests: temporary folders, copies of fixtures, whole-file reads.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace jet::testing {

using Bytes = std::vector<std::uint8_t>;

// A temporary folder, removed with everything in it. `fast` puts it in memory when the system
// has a memory file system: for tests that commit thousands of times and check only the format.
class TempFolder {
 public:
  explicit TempFolder(bool fast = false) {
    std::random_device random;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (fast && std::filesystem::is_directory("/dev/shm")) base = "/dev/shm";
    path_ = base / ("engine-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // A writable copy of a fixture (the fixtures themselves are read-only).
  std::filesystem::path CopyOf(const std::string& fixture) const {
    const std::filesystem::path source = std::filesystem::path(JET_TEST_FIXTURES) / fixture;
    const std::filesystem::path target = path_ / source.filename();
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(
        target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return target;
  }

 private:
  std::filesystem::path path_;
};

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace jet::testing
