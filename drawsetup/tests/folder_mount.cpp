/*
 * Puts real mounts over a path so that tests can meet a full or a read-only volume. Each factory
 * returns an object that either owns a mount, which its destructor detaches, or keeps the reason
 * why it has none. FillVolume then uses up the space of such a volume.
 */
#include "folder_mount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace drawsetup::testing_support {
namespace {

// Call it straight after the failed call, since a later one may change errno.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

FolderMount FolderMount::SmallVolume(const std::string& folder, int kilobytes) {
  FolderMount mount(folder);
  const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
  mount.mounted_ =
      ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!mount.mounted_) mount.why_ = ErrnoText("mount a memory volume");
  return mount;
}

FolderMount FolderMount::ReadOnly(const std::string& path) {
  FolderMount mount(path);
  if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    mount.why_ = ErrnoText("bind mount");
    return mount;
  }
  // A bind mount takes the read-only flag only on a remount.
  if (::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    // The text is taken before the unmount, which may overwrite errno. As mounted_ is still false,
    // the destructor would not undo the bind.
    mount.why_ = ErrnoText("remount read-only");
    ::umount2(path.c_str(), MNT_DETACH);
    return mount;
  }
  mount.mounted_ = true;
  return mount;
}

// The source gives up mounted_, so the mount is detached once.
FolderMount::FolderMount(FolderMount&& other) noexcept
    : path_(std::move(other.path_)),
      mounted_(std::exchange(other.mounted_, false)),
      why_(std::move(other.why_)) {}

FolderMount::~FolderMount() {
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

void FillVolume(const std::string& folder) {
  const std::string path = folder + "/filler";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Large writes first, then ever smaller ones, until not one byte more fits.
  for (std::size_t chunk = 1 << 20; chunk > 0; chunk /= 16) {
    // The sizes are 1048576, 65536, 4096, 256, 16 and 1; the next division gives 0 and ends the
    // loop.
    const std::vector<char> zeros(chunk, 0);
    while (::write(fd, zeros.data(), chunk) > 0) {
    }
  }
  ::close(fd);
}

}  // namespace drawsetup::testing_support
