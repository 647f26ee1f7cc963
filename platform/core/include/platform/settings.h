// Settings items in a Windows-profile-style file ([section] key=value, CRLF), values as GBK bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The folder of the running executable, with no separator at its end.
std::string GetProgramFolder();

// Tests point the program folder at a temporary folder; the empty text restores the real one.
void SetProgramFolderForTesting(std::string folder);

// The platform's path separator, used to join the program folder and a file name.
inline constexpr std::string_view kPathSeparator = "/";

// The stored value, or the empty text when the file, the section or the key is absent.
std::string ReadSettingsItem(const std::string& path, std::string_view section,
                             std::string_view key);

// Writes the item, or clears it when `value` is nullopt. Creates the file and the section when
// absent and changes no other item. The file is replaced atomically: a failed write leaves it
// as it was. Writers of one folder take turns; one that holds the turn for longer than a short
// wait (kBusyWaitLimit) fails the write. Returns false when the write failed.
bool WriteSettingsItem(const std::string& path, std::string_view section, std::string_view key,
                       std::optional<std::string_view> value);

}  // namespace platform
