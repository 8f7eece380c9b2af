#pragma once
// Declarations of every kavtool command; the table lives in commands.cpp.

#include "kavtool/tool.h"

namespace kav::tool {

int cmdCatalog(Context& ctx, std::span<const std::string> args);
int cmdSampleData(Context& ctx, std::span<const std::string> args);
int cmdSetExt(Context& ctx, std::span<const std::string> args);
int cmdText(Context& ctx, std::span<const std::string> args);
int cmdPff(Context& ctx, std::span<const std::string> args);
int cmdDefScramble(Context& ctx, std::span<const std::string> args);
int cmdBfc1(Context& ctx, std::span<const std::string> args);
int cmdResave(Context& ctx, std::span<const std::string> args);
int cmdInfo(Context& ctx, std::span<const std::string> args);
int cmdExport(Context& ctx, std::span<const std::string> args);
int cmdDescribeEvents(Context& ctx, std::span<const std::string> args);
int cmdPrintList(Context& ctx, std::span<const std::string> args);
int cmdPrintEvents(Context& ctx, std::span<const std::string> args);
int cmdAssets(Context& ctx, std::span<const std::string> args);
int cmdXca(Context& ctx, std::span<const std::string> args);
int cmdHeight(Context& ctx, std::span<const std::string> args);
int cmdTerrainInfo(Context& ctx, std::span<const std::string> args);
// The importers (cmd_import.cpp).
int cmdImportBms(Context& ctx, std::span<const std::string> args);
int cmdImportOstara(Context& ctx, std::span<const std::string> args);
int cmdFuzzSeeds(Context& ctx, std::span<const std::string> args);
// 3DI models and particle effects (cmd_model.cpp)
int cmdModelInfo(Context& ctx, std::span<const std::string> args);
int cmdEffects(Context& ctx, std::span<const std::string> args);
int cmdRender(Context& ctx, std::span<const std::string> args);
// The 3D view.
int cmdRender3D(Context& ctx, std::span<const std::string> args);
int cmdPrefs(Context& ctx, std::span<const std::string> args);
// The WAC script checker.
int cmdCheckWac(Context& ctx, std::span<const std::string> args);
int cmdAutosave(Context& ctx, std::span<const std::string> args);
// The AI Link client.
int cmdAiLink(Context& ctx, std::span<const std::string> args);
// Whole events moved, copied and deleted (cmd_edit_events.cpp).
int cmdEditEvent(Context& ctx, std::span<const std::string> args);
// The mission's integrity check (cmd_check.cpp).
int cmdCheck(Context& ctx, std::span<const std::string> args);

} // namespace kav::tool
