// A folder in which no file can be created, renamed or removed while this object lives, even
// for root, who ignores permission bits: as root the folder gets the immutable attribute,
// otherwise its write permission is taken away.
#pragma once

#include <string>

namespace drawsetup::testing_support {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string path);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // True when a new file really cannot be made in the folder (checked with a probe).
  bool Holds() const { return holds_; }
  const std::string& Why() const { return why_; }

 private:
  std::string path_;
  bool immutable_ = false;
  bool chmodded_ = false;
  bool holds_ = false;
  std::string why_;
};

}  // namespace drawsetup::testing_support
