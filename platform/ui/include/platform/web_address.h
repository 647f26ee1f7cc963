#pragma once

#include <functional>
#include <string>

namespace platform {

// Opens a web address written without a scheme ("www.example.com") in the desktop's default
// browser, through the desktop's URL handler.
void OpenWebAddress(const std::string& address);

// Tests replace the desktop's URL handler; an empty function restores it.
void SetWebAddressOpenerForTesting(std::function<void(const std::string& url)> opener);

}  // namespace platform
