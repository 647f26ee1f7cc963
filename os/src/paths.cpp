/*
 * Finds the file behind a chain of links, reads a file whole through a given FileSystem, and
 * locates the running program through /proc; failures come back as a Result or an empty path.
 */
#include "os/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "errors.h"

namespace os {

Result<std::filesystem::path> FollowLinks(const std::filesystem::path& path) {
  constexpr int kMostLinks = 40;  // as many as the system itself follows in one path
  std::filesystem::path current = path;
  // A chain of 40 links still resolves: the 41st pass finds the file itself, while a 41st link
  // ends in the error below.
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return current;  // the name that a write creates
      return Describe("cannot examine", current, errno);
    }
    if (!S_ISLNK(info.st_mode)) return current;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return Describe("cannot read the link", current, error.value());
    // A relative target counts from the link's own folder.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return Error{"too many links from " + path.string(), ErrorCode::kUnsupported};
}

Result<std::string> ReadWholeFile(FileSystem& fs, const std::filesystem::path& path) {
  Result<File> file = fs.OpenExisting(path, Access::kReadOnly);
  if (!file) return file.status();
  Result<std::uint64_t> size = fs.SizeOf(*file);
  if (!size) return size.status();
  // The size is taken once: bytes appended later are left out, and a file that shrinks meanwhile
  // makes ReadAt fail.
  std::string content(*size, '\0');
  const std::span bytes(reinterpret_cast<std::uint8_t*>(content.data()), content.size());
  if (Status read = fs.ReadAt(*file, 0, bytes); !read) return read;
  return content;
}

std::filesystem::path ExecutableFile() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::filesystem::path ExecutableFolder() {
  const std::filesystem::path exe = ExecutableFile();
  std::error_code error;
  // An empty path means the link could not be read; the current folder stands in.
  if (exe.empty()) return std::filesystem::current_path(error);
  return exe.parent_path();
}

}  // namespace os
