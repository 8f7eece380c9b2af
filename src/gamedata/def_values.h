#pragma once
// Values of the game's definition files. Numbers are read the way the game reads
// them (like the C library's atoi and atof: leading blanks, an optional sign,
// then as many digits as there are; anything else reads as 0), but without the
// C library's locale and with results held inside 32 bits instead of
// overflowing.

#include <cstdint>
#include <string_view>

namespace kav::gamedata {

// An integer value: "42" 42, "-7x" -7, "x" 0. Values beyond 32 bits saturate.
std::int32_t definitionInt(std::string_view token);

// A decimal value ("1.5", "-2e3", ".25"); 0 for a non-number. Always with "."
// as the decimal point, whatever the process locale.
double definitionDouble(std::string_view token);

// A decimal value in 16.16 fixed point: value x 65536 truncated toward zero,
// held within 32 bits (a value too large for them saturates; NaN reads as 0).
std::int32_t definitionFixed(std::string_view token);

// A double truncated toward zero into 32 bits, saturating; NaN gives 0.
std::int32_t saturatingTruncate(double value);

} // namespace kav::gamedata
