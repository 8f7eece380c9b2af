/*
 * Parses number tokens from definition files with its own sign and digit handling. definitionInt
 * adds up the digits itself. definitionDouble passes the unsigned rest of the token to
 * std::from_chars. definitionFixed scales that double by 65536 and truncates it through
 * saturatingTruncate. Each parser first skips leading blanks, so a token with no digits gives 0
 * instead of an error.
 */
#include "gamedata/def_values.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kav::gamedata {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

} // namespace

std::int32_t definitionInt(std::string_view token) {
  std::string_view s = skipBlanks(token);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Accumulate in 64 bits and stop growing once past the 32-bit range.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    // Once value passes kLimit (2147483648), further digits are dropped, so "99999999999" stops
    // growing at 9999999999 instead of overflowing 64 bits; it then saturates to INT32_MAX below.
    if (value <= kLimit) value = value * 10 + (c - '0');
  }
  // The sign is applied before clamping, so "-2147483648" (value 2147483648) lands exactly on
  // INT32_MIN instead of saturating to INT32_MAX.
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

double definitionDouble(std::string_view token) {
  std::string_view s = skipBlanks(token);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars takes no sign of its own (a second "-" would be read as one).
  if (s.empty() || s.front() == '-' || s.front() == '+') return 0.0;
  double value = 0.0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // No characters were consumed, as with "." or "e5", so the token reads as 0.
  if (end == s.data()) return 0.0;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone here: a negative exponent underflowed
    // to 0, any other overflowed to infinity.
    const std::string_view number(s.data(), static_cast<std::size_t>(end - s.data()));
    const std::size_t e = number.find_first_of("eE");
    // A "-" right after the exponent letter means underflow: "1e-999" gives 0, while "1e999" gives
    // infinity before the sign is applied.
    const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

std::int32_t saturatingTruncate(double value) {
  if (std::isnan(value)) return 0;
  // Both bounds are exact doubles, so 2147483647.5 saturates here before the cast could overflow.
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t definitionFixed(std::string_view token) {
  // Example: "1.5" gives 1.5 × 65536 = 98304, and "-0.00001" gives -0.65536, which truncates to 0.
  return saturatingTruncate(definitionDouble(token) * 65536.0);
}

} // namespace kav::gamedata
