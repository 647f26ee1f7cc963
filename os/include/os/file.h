// An open file by its descriptor, and what names a file on its volume.
#pragma once

#include <cstdint>

namespace os {

// An open file or folder; closing it releases any lock taken through it.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool is_open() const { return fd_ >= 0; }
  void Close();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// What names a file on its volume, whatever path reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
  auto operator<=>(const FileIdentity&) const = default;
};

}  // namespace os
