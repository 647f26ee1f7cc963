// Conversions between texts and numbers, as the programs' handlers use them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The numeric value of the leading number in the text; 0 for the empty text or no number.
double TextToNumber(std::string_view text);

// TextToNumber truncated toward zero, saturated at the 32-bit bounds; NaN gives 0.
std::int32_t TextToInteger(std::string_view text);

// The decimal text, no leading zeros.
std::string IntegerToText(std::int32_t value);

// The ticket count N derived from the ticket-count text.
std::int32_t TicketCountFromText(std::string_view text);

}  // namespace platform
