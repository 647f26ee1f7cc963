// Text-to-number conversion the way a C runtime's atof reads a text: leading white space is
// skipped, then the longest leading decimal number (sign, digits, point, exponent) is taken and
// the rest ignored. No number at all gives 0. Hexadecimal, "inf" and "nan" are not numbers here,
// and the reading never depends on the locale.
#include "platform/text_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The extent of the leading number and what an out-of-range value rounds to.
struct LeadingNumber {
  std::string_view digits;  // sign removed: [digits][.digits][e[sign]digits]
  bool negative = false;
  bool tooLarge = false;  // only meaningful when from_chars reports out of range
};

// Finds the leading number, or returns false when the text does not start with one.
bool FindLeadingNumber(std::string_view text, LeadingNumber& number) {
  std::size_t pos = 0;
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    number.negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t start = pos;
  std::size_t integerDigits = 0;    // without leading zeros
  std::size_t zerosAfterPoint = 0;  // before the first non-zero digit, when the integer is 0
  bool anyDigit = false;
  bool seenNonZero = false;
  while (pos < text.size() && IsDigit(text[pos])) {
    anyDigit = true;
    if (text[pos] != '0') seenNonZero = true;
    if (seenNonZero) ++integerDigits;
    ++pos;
  }
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) {
      anyDigit = true;
      if (text[pos] != '0') seenNonZero = true;
      if (!seenNonZero) ++zerosAfterPoint;
      ++pos;
    }
  }
  if (!anyDigit) return false;

  // An exponent counts only when at least one digit follows its letter and sign.
  long long exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t at = pos + 1;
    bool negativeExponent = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negativeExponent = text[at] == '-';
      ++at;
    }
    if (at < text.size() && IsDigit(text[at])) {
      while (at < text.size() && IsDigit(text[at])) {
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[at] - '0');
        ++at;
      }
      if (negativeExponent) exponent = -exponent;
      pos = at;
    }
  }
  number.digits = text.substr(start, pos - start);
  // The decimal magnitude of the first non-zero digit decides overflow against underflow.
  const long long magnitude = integerDigits > 0
                                  ? static_cast<long long>(integerDigits) + exponent
                                  : exponent - static_cast<long long>(zerosAfterPoint);
  number.tooLarge = seenNonZero && magnitude > 0;
  return true;
}

}  // namespace

double TextToNumber(std::string_view text) {
  LeadingNumber number;
  if (!FindLeadingNumber(text, number)) return 0;
  double value = 0;
  const char* first = number.digits.data();
  const char* last = first + number.digits.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    value = number.tooLarge ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc() || end != last) {
    value = 0;
  }
  return number.negative ? -value : value;
}

std::int32_t TextToInteger(std::string_view text) {
  const double value = TextToNumber(text);
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (truncated <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(truncated);
}

std::string IntegerToText(std::int32_t value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::int32_t TicketCountFromText(std::string_view text) { return TextToInteger(text); }

}  // namespace platform
