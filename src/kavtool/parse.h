#pragma once
// Numbers and lists given on the command line, read whole: anything left over
// after the number makes the argument invalid.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kav::tool {

template <class T> std::optional<T> parseNumber(std::string_view s, int base = 10) {
  T v{};
  const char* end = s.data() + s.size();
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = std::from_chars(s.data(), end, v);
  else
    r = std::from_chars(s.data(), end, v, base);
  if (s.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}

// "A<sep>B" as two numbers.
template <class T> std::optional<std::pair<T, T>> parsePair(std::string_view s, char sep) {
  const std::size_t at = s.find(sep);
  if (at == std::string_view::npos) return std::nullopt;
  auto a = parseNumber<T>(s.substr(0, at));
  auto b = parseNumber<T>(s.substr(at + 1));
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

// "1,2,3": at least one number, no empty entries.
inline std::optional<std::vector<std::int32_t>> parseList(std::string_view s) {
  std::vector<std::int32_t> out;
  while (true) {
    const std::size_t at = s.find(',');
    auto v = parseNumber<std::int32_t>(s.substr(0, at));
    if (!v) return std::nullopt;
    out.push_back(*v);
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

} // namespace kav::tool
