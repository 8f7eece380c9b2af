#pragma once
// Every (section, key) of the editor's text table that the editor looks up,
// in one place. Keys that the code builds at run time (from tables of codes,
// catalog data or running numbers) cannot be found by reading the sources, so
// they are listed here; so is every key whose text the code fills as a format,
// with the kinds of the arguments it passes. A test holds data/text/kavtext.txt
// against this list: every key present, every format taking exactly these
// arguments.

#include <span>
#include <string_view>
#include <vector>

#include "text/format.h"

namespace kav::text {

struct KeyUse {
  std::string_view section;
  std::string_view key;
  // For a format: its arguments in order, one letter each, i an integer, d a
  // double, s a text ("" for a format without arguments). nullptr for a text
  // shown as it stands, which must hold no "%".
  const char* args = nullptr;
};

std::span<const KeyUse> registeredKeys();

// The registered use of (section, key), compared without regard to case.
const KeyUse* findRegisteredKey(std::string_view section, std::string_view key);

// The argument kinds of a signature such as "isd"; nothing for an unknown letter.
std::vector<FormatArg::Kind> argumentKinds(std::string_view args);

} // namespace kav::text
