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

struct FormatArg {
  enum class Kind { Int, Double, String };
  Kind kind;
  long long i = 0;
  double d = 0.0;
  const char* s = "";

  FormatArg(int v) : kind(Kind::Int), i(v) {}
  FormatArg(long v) : kind(Kind::Int), i(v) {}
  FormatArg(long long v) : kind(Kind::Int), i(v) {}
  FormatArg(unsigned v) : kind(Kind::Int), i(v) {}
  FormatArg(double v) : kind(Kind::Double), d(v) {}
  FormatArg(const char* v) : kind(Kind::String), s(v ? v : "") {}
  FormatArg(const std::string& v) : kind(Kind::String), s(v.c_str()) {}
};

// Fills `format` with `args`; nothing when the conversions do not match the
// arguments (count or kind), or when the format uses "*", "%n" or another
// conversion that data must not use.
std::optional<std::string> formatChecked(std::string_view format, std::span<const FormatArg> args);
inline std::optional<std::string> formatChecked(std::string_view format,
                                                std::initializer_list<FormatArg> args) {
  return formatChecked(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// True when `format` takes exactly arguments of these kinds, in this order.
bool formatMatches(std::string_view format, std::span<const FormatArg::Kind> kinds);

} // namespace kav::text
