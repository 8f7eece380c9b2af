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
  int narrowTo; // 16 for "h", 8 for "hh", else 0: the argument's own width
};

// Reads the digits of a width or precision into `spec`; false when the number
// is larger than a checked format may ask for.
bool boundedNumber(std::string_view f, std::size_t& i, std::string& spec) {
  long value = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    value = value * 10 + (f[i] - '0');
    if (value > kMaxFormatField) return false;
    spec.push_back(f[i++]);
  }
  return true;
}

// Splits a format into its conversions; false for anything unsafe or malformed.
bool parse(std::string_view f, std::vector<Conversion>& out) {
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    std::size_t start = i++;
    if (i < f.size() && f[i] == '%') continue;
    std::string spec = "%";
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) {
      if (spec.size() > 8) return false; // flags repeated beyond any use
      spec.push_back(f[i++]);
    }
    if (!boundedNumber(f, i, spec)) return false;
    if (i < f.size() && f[i] == '.') {
      spec.push_back(f[i++]);
      if (!boundedNumber(f, i, spec)) return false;
    }
    // Length modifiers: "h" and "hh" narrow; "l", "ll" and "I" leave the
    // argument at its own width.
    int halves = 0;
    while (i < f.size() && (f[i] == 'l' || f[i] == 'h' || f[i] == 'I')) {
      if (f[i] == 'h') ++halves;
      ++i;
    }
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
    const int narrowTo = halves == 1 ? 16 : halves >= 2 ? 8 : 0;
    out.push_back({start, i + 1, kind, spec, c, narrowTo});
  }
  return true;
}

// The integer as the conversion sees it: the argument's own type, or the
// narrower one "h" or "hh" asks for, read as signed for %d and %i and as
// unsigned for the others.
long long integerFor(const Conversion& c, const FormatArg& a) {
  const int bits = c.narrowTo ? std::min(c.narrowTo, a.bits) : a.bits;
  const auto raw = static_cast<unsigned long long>(a.i);
  const unsigned long long mask = bits >= 64 ? ~0ull : (1ull << bits) - 1;
  const unsigned long long value = raw & mask;
  const bool signedConversion = c.conversion == 'd' || c.conversion == 'i';
  if (!signedConversion || bits >= 64) return static_cast<long long>(value);
  const unsigned long long sign = 1ull << (bits - 1);
  return static_cast<long long>((value ^ sign) - sign); // sign-extended
}

void appendFormatted(std::string& out, const Conversion& c, const FormatArg& a) {
  std::string spec = c.spec;
  auto append = [&](auto value) {
    // With widths and precisions bounded, numbers fit a small buffer; strings
    // are measured first.
    char buffer[1024];
    int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof buffer) {
      out.append(buffer, static_cast<std::size_t>(n));
      return;
    }
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), spec.c_str(), value);
    s.resize(static_cast<std::size_t>(n));
    out += s;
  };
  switch (c.kind) {
  case FormatArg::Kind::Int:
    if (c.conversion == 'c') {
      spec.push_back('c');
      append(static_cast<int>(static_cast<unsigned char>(a.i)));
    } else if (c.conversion == 'd' || c.conversion == 'i') {
      spec += "ll";
      spec.push_back(c.conversion);
      append(integerFor(c, a));
    } else {
      spec += "ll";
      spec.push_back(c.conversion);
      append(static_cast<unsigned long long>(integerFor(c, a)));
    }
    break;
  case FormatArg::Kind::Double:
    spec.push_back(c.conversion);
    append(a.d);
    break;
  case FormatArg::Kind::String:
    spec.push_back('s');
    append(a.s);
    break;
  }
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
