#include "errors.h"

#include <cerrno>
#include <cstring>

namespace os {

ErrorCode CodeForErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorCode::kReadOnly;
    case ENOSPC:
    case EDQUOT:
      return ErrorCode::kNoSpace;
    case EWOULDBLOCK:  // a lock or a lease that another open file holds
      return ErrorCode::kInUse;
    case ENOENT:
      return ErrorCode::kNotFound;
    case EISDIR:  // a folder
    case ENXIO:   // a socket, or a FIFO with no reader
    case ELOOP:   // links that do not end
      return ErrorCode::kUnsupported;
    default:
      return ErrorCode::kIo;
  }
}

Error Describe(const std::string& what, const std::filesystem::path& path, int error) {
  return Error{what + " " + path.string() + ": " + std::strerror(error), CodeForErrno(error)};
}

Error Describe(const std::string& what, int error) {
  return Error{what + ": " + std::strerror(error), CodeForErrno(error)};
}

}  // namespace os
