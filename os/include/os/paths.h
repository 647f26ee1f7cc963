// Names and whole files.
#pragma once

#include <filesystem>
#include <string>

#include "os/file_system.h"
#include "os/result.h"

namespace os {

// The file that `path` names once its symbolic links are followed, a bounded number of them; the
// last name need not exist. A chain of links that does not end is kUnsupported.
Result<std::filesystem::path> FollowLinks(const std::filesystem::path& path);

// The whole content of the regular file at `path`: kNotFound when nothing is there, kUnsupported
// for anything but a regular file (found without waiting for a FIFO's other end).
Result<std::string> ReadWholeFile(FileSystem& fs, const std::filesystem::path& path);

// The running executable file itself, empty when the system does not tell.
std::filesystem::path ExecutableFile();
// The folder of the running executable (the working folder when the system does not tell).
std::filesystem::path ExecutableFolder();

}  // namespace os
