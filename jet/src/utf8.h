// UTF-8 of the engine's UTF-16 texts: for messages that name tables and columns, and for
// comparing our texts with what other tools print.
#pragma once

#include <string>
#include <string_view>

namespace jet {

// Appends one code point as UTF-8 (a lone surrogate as its own three bytes).
void AppendUtf8(std::string& out, char32_t code_point);

// A surrogate pair becomes one code point; a lone surrogate is kept as it is.
std::string Utf8(std::u16string_view text);

}  // namespace jet
