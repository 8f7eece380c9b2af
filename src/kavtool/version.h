/*
 * The version string that kavtool --version prints after the name.
 */
#pragma once

namespace kav::tool {
inline constexpr const char* kVersion = "0.1.0";
}
