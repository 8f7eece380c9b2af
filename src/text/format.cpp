#include "text/format.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kav::text {
namespace {

struct Conversion {
  std::size_t begin; // index of the '%'
  std::size_t end;   // one past the conversion character
  FormatArg::Kind kind;
  std::string spec; // flags, width and precision, without length modifiers
  char conversion;
};

// Splits a format into its conversions; false for anything unsafe or malformed.
bool parse(std::string_view f, std::vector<Conversion>& out) {
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    std::size_t start = i++;
    if (i < f.size() && f[i] == '%') continue;
    std::string spec = "%";
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos)
      spec.push_back(f[i++]);
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') spec.push_back(f[i++]);
    if (i < f.size() && f[i] == '.') {
      spec.push_back(f[i++]);
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') spec.push_back(f[i++]);
    }
    // Length modifiers are dropped: every integer is passed as long long.
    while (i < f.size() && (f[i] == 'l' || f[i] == 'h' || f[i] == 'I')) ++i;
    if (i >= f.size()) return false;
    char c = f[i];
    FormatArg::Kind kind;
    switch (c) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c': kind = FormatArg::Kind::Int; break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': kind = FormatArg::Kind::Double; break;
    case 's': kind = FormatArg::Kind::String; break;
    default: return false; // "*", "n", "p" and anything unknown
    }
    if (spec.size() > 12) return false; // a width nobody writes on purpose
    out.push_back({start, i + 1, kind, spec, c});
  }
  return true;
}

void appendFormatted(std::string& out, const Conversion& c, const FormatArg& a) {
  std::string spec = c.spec;
  char buffer[512];
  int n = 0;
  switch (c.kind) {
  case FormatArg::Kind::Int:
    if (c.conversion == 'c') {
      spec.push_back('c');
      n = std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<int>(a.i));
    } else {
      spec += "ll";
      spec.push_back(c.conversion);
      n = std::snprintf(buffer, sizeof buffer, spec.c_str(), a.i);
    }
    break;
  case FormatArg::Kind::Double:
    spec.push_back(c.conversion);
    n = std::snprintf(buffer, sizeof buffer, spec.c_str(), a.d);
    break;
  case FormatArg::Kind::String: {
    spec.push_back('s');
    // Strings can be long; ask for the size first.
    int need = std::snprintf(nullptr, 0, spec.c_str(), a.s);
    if (need < 0) return;
    std::string s(static_cast<std::size_t>(need) + 1, '\0');
    std::snprintf(s.data(), s.size(), spec.c_str(), a.s);
    s.resize(static_cast<std::size_t>(need));
    out += s;
    return;
  }
  }
  if (n > 0)
    out.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

} // namespace

bool formatMatches(std::string_view format, std::span<const FormatArg::Kind> kinds) {
  std::vector<Conversion> conversions;
  if (!parse(format, conversions) || conversions.size() != kinds.size()) return false;
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (conversions[i].kind != kinds[i]) return false;
  return true;
}

std::optional<std::string> formatChecked(std::string_view format, std::span<const FormatArg> args) {
  std::vector<Conversion> conversions;
  if (!parse(format, conversions) || conversions.size() != args.size()) return std::nullopt;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (conversions[i].kind != args[i].kind) return std::nullopt;

  std::string out;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < conversions.size(); ++i) {
    const Conversion& c = conversions[i];
    for (std::size_t k = pos; k < c.begin; ++k) {
      out.push_back(format[k]);
      if (format[k] == '%' && k + 1 < c.begin && format[k + 1] == '%') ++k; // "%%"
    }
    appendFormatted(out, c, args[i]);
    pos = c.end;
  }
  for (std::size_t k = pos; k < format.size(); ++k) {
    out.push_back(format[k]);
    if (format[k] == '%' && k + 1 < format.size() && format[k + 1] == '%') ++k;
  }
  return out;
}

} // namespace kav::text
