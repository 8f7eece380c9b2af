#pragma once
// Filling printf-style formats that come from data (text tables). A format is
// only handed to the C formatter after its conversions were checked against the
// arguments the code passes: same count, each of a matching kind. A format that
// does not match gives nothing, and the caller treats it like a missing text.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kav::text {

// One argument of a checked format. An integer keeps the width and signedness
// of its own type, so that it is printed as C prints that type: %u or %x of
// an int -1 gives 4294967295 or ffffffff, and "h" and "hh" narrow it to short
// and char.
struct FormatArg {
  enum class Kind { Int, Double, String };
  Kind kind;
  long long i = 0;
  double d = 0.0;
  const char* s = "";
  int bits = 0;            // integers: the width of the argument's type
  bool isUnsigned = false; // integers: whether that type is unsigned

  FormatArg(int v) : kind(Kind::Int), i(v), bits(int(8 * sizeof v)) {}
  FormatArg(long v) : kind(Kind::Int), i(v), bits(int(8 * sizeof v)) {}
  FormatArg(long long v) : kind(Kind::Int), i(v), bits(int(8 * sizeof v)) {}
  FormatArg(unsigned v) : kind(Kind::Int), i(v), bits(int(8 * sizeof v)), isUnsigned(true) {}
  FormatArg(unsigned long v)
      : kind(Kind::Int), i(static_cast<long long>(v)), bits(int(8 * sizeof v)), isUnsigned(true) {}
  FormatArg(unsigned long long v)
      : kind(Kind::Int), i(static_cast<long long>(v)), bits(int(8 * sizeof v)), isUnsigned(true) {}
  FormatArg(double v) : kind(Kind::Double), d(v) {}
  FormatArg(const char* v) : kind(Kind::String), s(v ? v : "") {}
  FormatArg(const std::string& v) : kind(Kind::String), s(v.c_str()) {}
};

// The largest field width and precision a checked format may ask for. Formats
// come from text tables, which are outside input: without a bound one
// conversion could ask for gigabytes of padding or digits.
inline constexpr int kMaxFormatField = 300;

// Fills `format` with `args`; nothing when the conversions do not match the
// arguments (count or kind), when the format uses "*", "%n" or another
// conversion that data must not use, or when a width or precision is larger
// than kMaxFormatField.
std::optional<std::string> formatChecked(std::string_view format, std::span<const FormatArg> args);
inline std::optional<std::string> formatChecked(std::string_view format,
                                                std::initializer_list<FormatArg> args) {
  return formatChecked(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// True when `format` takes exactly arguments of these kinds, in this order.
bool formatMatches(std::string_view format, std::span<const FormatArg::Kind> kinds);

} // namespace kav::text
