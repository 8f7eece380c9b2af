#pragma once
// Declarations of every kavtool command; the table lives in commands.cpp.

#include "kavtool/tool.h"

namespace kav::tool {

int cmdSetExt(Context& ctx, std::span<const std::string> args);
int cmdXca(Context& ctx, std::span<const std::string> args);

} // namespace kav::tool
