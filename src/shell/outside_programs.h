#pragma once
// Outside programs the editor starts: the user's text editor for the mission's
// scripts, the sound and text tools of the game's tool set, and the game. The
// tools and the game are found by the names kept in the settings store, in
// PATH. A program that is missing or cannot be started is not reported to the
// user; the reason goes to stderr.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::shell {

// Settings keys of the program names, and their defaults.
inline constexpr const char* kSoundToolSetting = "Software/ZEL/Kavpro/SoundTool";
inline constexpr const char* kTextToolSetting = "Software/ZEL/Kavpro/TextTool";
inline constexpr const char* kGameProgramSetting = "Software/ZEL/Kavpro/GameProgram";
inline constexpr const char* kDefaultSoundTool = "voxmk";
inline constexpr const char* kDefaultTextTool = "strforge";
inline constexpr const char* kDefaultGameProgram = "tideline";

// The program name kept under `key`; the default when none is kept, which is
// then stored so that the user finds the setting to change.
std::string programSetting(const char* key, const char* fallback);

// Starts program `name` (looked for in PATH unless it holds a "/") with
// `args`, waiting for it when asked. False when it was not found or could not
// be started (or, when waiting, did not end normally); `what` names it in the
// line written to stderr then.
bool startNamedProgram(std::string_view what, std::string_view name, std::vector<std::string> args,
                       bool wait);

// The command line that opens `path` in the user's text editor: $VISUAL, else
// $EDITOR (each split at blanks, never run through a shell), started in a
// terminal emulator ($TERMINAL, else x-terminal-emulator, else xterm, with
// "-e") when it is an editor that needs one; without either, xdg-open.
// Nothing when a terminal is needed and none is found.
std::optional<std::vector<std::string>> textEditorCommand(std::string_view path);
// True when `program` (a name or path) is a text editor that runs in a
// terminal.
bool editorNeedsTerminal(const std::vector<std::string>& command);

// Opens `path` in the user's text editor without waiting; falls back to
// xdg-open when the editor cannot be started.
bool openInTextEditor(const std::string& path);

} // namespace kav::shell
