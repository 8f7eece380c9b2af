#pragma once
// Fixed-width, NUL-terminated text fields of the mission records. A field of N
// bytes holds at most N - 1 characters; every write goes through setText, which
// cuts the text to the field, so no reader or writer ever runs past a field.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kav::mission {

// Stores `text` in `field`, cut to N - 1 characters; the rest of the field is
// cleared so that the record compares and copies cleanly.
template <std::size_t N> void setText(char (&field)[N], std::string_view text) {
  static_assert(N > 0);
  const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  if (n > 0) std::memmove(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

// The text of a field; stops at the field's end even when a damaged record has
// no terminator.
template <std::size_t N> std::string_view textOf(const char (&field)[N]) {
  const void* end = std::memchr(field, '\0', N);
  return {field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : N};
}

template <std::size_t N> bool textEmpty(const char (&field)[N]) {
  return field[0] == '\0';
}

} // namespace kav::mission
