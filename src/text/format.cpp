#include "text/format.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kav::text {
namespace {

// The conversions of one format, kept without allocating: formats are filled
// for every label, list entry and message, often thousands at a time.
constexpr std::size_t kMaxConversions = 16; // no text needs more arguments
constexpr std::size_t kMaxSpec = 24;         // "%", 8 flags, 3 + 1 + 3 digits, "ll", the letter

struct Conversion {
  std::size_t begin; // index of the '%'
  std::size_t end;   // one past the conversion character
  FormatArg::Kind kind;
  char spec[kMaxSpec]; // flags, width and precision, without length modifiers; NUL-ended
  std::size_t specLength;
  char conversion;
  int narrowTo; // 16 for "h", 8 for "hh", else 0: the argument's own width

  void push(char c) { spec[specLength++] = c; }
};

struct Conversions {
  std::array<Conversion, kMaxConversions> list;
  std::size_t count = 0;
};

// Reads the digits of a width or precision into the conversion; false when the number
// is larger than a checked format may ask for.
bool boundedNumber(std::string_view f, std::size_t& i, Conversion& c) {
  long value = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    value = value * 10 + (f[i] - '0');
    if (value > kMaxFormatField) return false;
    c.push(f[i++]);
  }
  return true;
}

// Splits a format into its conversions; false for anything unsafe or malformed,
// or for more conversions than a text may have.
bool parse(std::string_view f, Conversions& out) {
  out.count = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    const std::size_t start = i++;
    if (i < f.size() && f[i] == '%') continue;
    if (out.count == kMaxConversions) return false;
    Conversion& c = out.list[out.count];
    c.begin = start;
    c.specLength = 0;
    c.push('%');
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) {
      if (c.specLength > 8) return false; // flags repeated beyond any use
      c.push(f[i++]);
    }
    if (!boundedNumber(f, i, c)) return false;
    if (i < f.size() && f[i] == '.') {
      c.push(f[i++]);
      if (!boundedNumber(f, i, c)) return false;
    }
    // Length modifiers: "h" and "hh" narrow; "l", "ll" and "I" leave the
    // argument at its own width.
    int halves = 0;
    while (i < f.size() && (f[i] == 'l' || f[i] == 'h' || f[i] == 'I')) {
      if (f[i] == 'h') ++halves;
      ++i;
    }
    if (i >= f.size()) return false;
    const char letter = f[i];
    switch (letter) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c': c.kind = FormatArg::Kind::Int; break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': c.kind = FormatArg::Kind::Double; break;
    case 's': c.kind = FormatArg::Kind::String; break;
    default: return false; // "*", "n", "p" and anything unknown
    }
    c.end = i + 1;
    c.conversion = letter;
    c.narrowTo = halves == 1 ? 16 : halves >= 2 ? 8 : 0;
    ++out.count;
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
  char spec[kMaxSpec + 4];
  std::copy_n(c.spec, c.specLength, spec);
  std::size_t n = c.specLength;
  auto finish = [&](std::string_view tail) {
    for (char t : tail) spec[n++] = t;
    spec[n] = '\0';
  };
  auto append = [&](auto value) {
    // With widths and precisions bounded, numbers fit a small buffer; strings
    // are measured first.
    char buffer[1024];
    const int length = std::snprintf(buffer, sizeof buffer, spec, value);
    if (length < 0) return;
    if (static_cast<std::size_t>(length) < sizeof buffer) {
      out.append(buffer, static_cast<std::size_t>(length));
      return;
    }
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(length) + 1);
    std::snprintf(out.data() + at, static_cast<std::size_t>(length) + 1, spec, value);
    out.resize(at + static_cast<std::size_t>(length));
  };
  const char letter[2] = {c.conversion, '\0'};
  switch (c.kind) {
  case FormatArg::Kind::Int:
    if (c.conversion == 'c') {
      finish("c");
      append(static_cast<int>(static_cast<unsigned char>(a.i)));
    } else if (c.conversion == 'd' || c.conversion == 'i') {
      finish("ll");
      finish(letter);
      append(integerFor(c, a));
    } else {
      finish("ll");
      finish(letter);
      append(static_cast<unsigned long long>(integerFor(c, a)));
    }
    break;
  case FormatArg::Kind::Double:
    finish(letter);
    append(a.d);
    break;
  case FormatArg::Kind::String:
    finish("s");
    append(a.s);
    break;
  }
}

} // namespace

bool formatMatches(std::string_view format, std::span<const FormatArg::Kind> kinds) {
  Conversions conversions;
  if (!parse(format, conversions) || conversions.count != kinds.size()) return false;
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (conversions.list[i].kind != kinds[i]) return false;
  return true;
}

std::optional<std::string> formatChecked(std::string_view format, std::span<const FormatArg> args) {
  Conversions conversions;
  if (!parse(format, conversions) || conversions.count != args.size()) return std::nullopt;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (conversions.list[i].kind != args[i].kind) return std::nullopt;

  std::string out;
  out.reserve(format.size() + 16 * args.size());
  std::size_t pos = 0;
  // The text between conversions, in runs up to each "%" ("%%" gives one).
  auto literal = [&](std::size_t from, std::size_t to) {
    while (from < to) {
      const std::size_t percent = format.find('%', from);
      const std::size_t stop = percent < to ? percent : to;
      out.append(format.substr(from, stop - from));
      if (stop == to) return;
      out.push_back('%');
      from = stop + 1;
      if (from < to && format[from] == '%') ++from;
    }
  };
  for (std::size_t i = 0; i < conversions.count; ++i) {
    const Conversion& c = conversions.list[i];
    literal(pos, c.begin);
    appendFormatted(out, c, args[i]);
    pos = c.end;
  }
  literal(pos, format.size());
  return out;
}

} // namespace kav::text
