// The content of a profile file in the layout of Windows profile files: "[section]" lines, each
// followed by its "key=value" lines, CRLF line ends. Works on the bytes alone; reading and
// replacing the file on disk is the caller's job.
//
// Reading follows the Windows profile functions: lines end at CR, LF or CRLF; blanks around
// lines, keys and values are ignored; a value in matching quotes loses the quotes; section and
// key names compare without regard to ASCII case; only the first section of a name counts.
// Blank and malformed lines are skipped.
//
// Values keep every byte. A value that the Windows functions would read back unchanged is
// stored as it is, which covers the values this system writes (digits, names, "[12][7]").
// A value with a blank or a quote at an end is stored within double quotes, which those
// functions strip again. A value with a line break, or one that begins with the escape mark
// "\:", is stored as "\:" followed by the value with "\" written "\\", CR "\r" and LF "\n",
// so that it always stays on its one line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::profile {

// The value of [section]key; the empty text when the section or the key is absent.
std::string ReadItem(std::string_view file, std::string_view section, std::string_view key);

// The file content with [section]key set to `value`, or cleared (its lines removed) when `value`
// is nullopt. Every other byte of the file stays as it was. Returns nullopt when there is nothing
// to change (clearing an item that is absent).
std::optional<std::string> WithItem(std::string_view file, std::string_view section,
                                    std::string_view key, std::optional<std::string_view> value);

// Whether a section or key name can be written so that it reads back as the same name.
bool IsWritableSectionName(std::string_view name);
bool IsWritableKeyName(std::string_view name);

// A value as it is stored after "key=", and back.
std::string EncodeValue(std::string_view value);
std::string DecodeValue(std::string_view stored);

}  // namespace platform::profile
