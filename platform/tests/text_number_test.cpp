// Text-to-number reads the leading number of a text as a C runtime's atof does: blanks before it
// are skipped, an exponent counts, whatever follows the number is ignored, no number gives 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/text_number.h"

namespace platform {
namespace {

struct Conversion {
  const char* text;
  double number;
  std::int32_t ticketCount;  // truncated toward zero, saturated at the 32-bit bounds
};

TEST(TextNumber, TicketCountTable) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const Conversion cases[] = {
      {"10", 10, 10},
      {"10.9", 10.9, 10},
      {"-3.5", -3.5, -3},
      {"0.7", 0.7, 0},
      {"", 0, 0},
      {"abc", 0, 0},
      {"12abc", 12, 12},
      {" 7", 7, 7},  // leading blanks are skipped
      {"\t\r\n 7", 7, 7},
      {"1e3", 1000, 1000},  // the exponent belongs to the number
      {"2.5E-1", 0.25, 0},
      {"1e", 1, 1},  // a letter e without digits is not an exponent
      {"1e+x", 1, 1},
      {"99999999999", 99999999999.0, kMax},
      {"-99999999999", -99999999999.0, kMin},
      {"2147483647", 2147483647.0, kMax},
      {"-2147483648", -2147483648.0, kMin},
      {"+5", 5, 5},
      {".5", 0.5, 0},
      {"5.", 5, 5},
      {"007", 7, 7},
      {"-", 0, 0},
      {".", 0, 0},
      {"- 5", 0, 0},
      {"7 8", 7, 7},
      {"1,000", 1, 1},  // no grouping, whatever the locale
      {"0x1A", 0, 0},   // no hexadecimal
      {"inf", 0, 0},
      {"nan", 0, 0},
      {"\xa3\xb1", 0, 0},  // a full-width digit is no digit
      {"1e999", std::numeric_limits<double>::infinity(), kMax},
      {"-1e999", -std::numeric_limits<double>::infinity(), kMin},
      {"1e-999", 0, 0},
      {"0.001e400", std::numeric_limits<double>::infinity(), kMax},
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(TextToNumber(c.text), c.number) << '"' << c.text << '"';
    EXPECT_EQ(TextToInteger(c.text), c.ticketCount) << '"' << c.text << '"';
    EXPECT_EQ(TicketCountFromText(c.text), c.ticketCount) << '"' << c.text << '"';
  }
  EXPECT_FALSE(std::signbit(TextToNumber("abc")));
}

TEST(TextNumber, IntegerToTextIsPlainDecimal) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {-3, "-3"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(IntegerToText(value), text);
  // Ticket numbers go through text and back unchanged.
  for (std::int32_t i = 1; i <= 100'000; i += 997) EXPECT_EQ(TextToInteger(IntegerToText(i)), i);
}

}  // namespace
}  // namespace platform
