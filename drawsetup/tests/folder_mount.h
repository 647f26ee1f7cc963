// A mount over a folder or a file while the object lives, for the failures that permission bits
// cannot show to root: a small memory volume that can be filled to the last byte, or the path
// itself bound read-only. Mounting needs the privilege; without it the object holds nothing and
// Why() tells, so that the test can skip.
#pragma once

#include <string>

namespace drawsetup::testing_support {

class FolderMount {
 public:
  // An empty memory volume of `kilobytes` over the folder (which it hides while it lives).
  static FolderMount SmallVolume(const std::string& folder, int kilobytes);
  // The folder or file at `path`, as it is, made read-only in place.
  static FolderMount ReadOnly(const std::string& path);

  FolderMount(FolderMount&& other) noexcept;
  FolderMount& operator=(FolderMount&&) = delete;
  ~FolderMount();

  bool Holds() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  explicit FolderMount(std::string path) : path_(std::move(path)) {}
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

// Fills the volume of `folder` to the last byte with a file named "filler".
void FillVolume(const std::string& folder);

}  // namespace drawsetup::testing_support
