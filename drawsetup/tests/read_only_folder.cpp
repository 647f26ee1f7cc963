/*
 * The constructor blocks new files in a folder, by the immutable attribute for root and by mode
 * 0555 for other users, then tests the result by trying to create a file; the destructor undoes
 * whichever of the two changes succeeded.
 */
#include "read_only_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace drawsetup::testing_support {
namespace {

bool SetImmutable(const std::string& path, bool on, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    why = std::string("open: ") + std::strerror(errno);
    return false;
  }
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // The flags were read first so that the folder's other attributes survive: this changes the
    // immutable bit alone.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  if (!done) why = std::string("immutable attribute: ") + std::strerror(errno);
  ::close(fd);
  return done;
}

bool CanCreateFileIn(const std::string& path) {
  const std::string probe = path + "/.probe";
  // O_EXCL turns an existing .probe into a failure, so the unlink below can remove only a file
  // made here.
  const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(std::string path) : path_(std::move(path)) {
  if (::geteuid() == 0) {
    immutable_ = SetImmutable(path_, true, why_);
  } else {
    chmodded_ = ::chmod(path_.c_str(), 0555) == 0;
    if (!chmodded_) why_ = std::string("chmod: ") + std::strerror(errno);
  }
  holds_ = (immutable_ || chmodded_) && !CanCreateFileIn(path_);
  if ((immutable_ || chmodded_) && !holds_) why_ = "the folder still takes new files";
}

ReadOnlyFolder::~ReadOnlyFolder() {
  std::string ignored;
  if (immutable_) SetImmutable(path_, false, ignored);
  if (chmodded_) ::chmod(path_.c_str(), 0755);
}

}  // namespace drawsetup::testing_support
