// Errors of failed system calls, with the code that tells their kind.
#pragma once

#include <filesystem>
#include <string>

#include "os/result.h"

namespace os {

// What kind of failure an errno value is.
ErrorCode CodeForErrno(int error);

// "what path: reason", or "what: reason", with the code for `error`.
Error Describe(const std::string& what, const std::filesystem::path& path, int error);
Error Describe(const std::string& what, int error);

}  // namespace os
