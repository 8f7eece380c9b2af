/*
 * Finds and starts outside programs. The text editor command comes from $VISUAL or $EDITOR; it is
 * wrapped in a terminal emulator for the listed terminal editors, and xdg-open is the fallback.
 * The sound and text tools take their names from the settings store through programSetting. Every
 * start goes through startNamedProgram, which resolves the name in PATH and hands a ProgramRequest
 * to the platform host. Failures are written to stderr by reportNotStarted, and callers receive
 * only false.
 */
#include "shell/outside_programs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "shell/application.h"

namespace kav::shell {
namespace {

// Editors that take over the terminal they run in.
constexpr std::string_view kTerminalEditors[] = {
    "vi",    "vim",   "nvim", "nvi",    "view", "vis", "elvis", "nano", "pico",
    "micro", "joe",   "jed",  "jove",   "ne",   "mg",  "zile",  "ed",   "ex",
    "hx",    "helix", "kak",  "mcedit", "le",   "amp", "tilde", "dte",
};

// Splits at spaces and tabs only, with no quoting or escapes, and skips empty runs. Example: "
// vim\t-f  " gives {"vim", "-f"}, and an all-blank string gives no words.
std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// An unset variable and a blank one both give an empty command, which callers treat as absent.
std::vector<std::string> environmentCommand(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? splitWords(value) : std::vector<std::string>{};
}

// The terminal emulator that runs a terminal editor, with its "-e".
std::optional<std::vector<std::string>> terminalCommand() {
  // $TERMINAL is used only when its first word is found in PATH, and its remaining words stay
  // ahead of the "-e". Otherwise the first of the two fixed names found in PATH is used.
  std::vector<std::string> terminal = environmentCommand("TERMINAL");
  if (!terminal.empty() && platform::findInPath(terminal.front())) {
    terminal.push_back("-e");
    return terminal;
  }
  for (const char* name : {"x-terminal-emulator", "xterm"})
    if (platform::findInPath(name)) return std::vector<std::string>{name, "-e"};
  return std::nullopt;
}

// The %.*s form prints each string_view with its length passed as int, because a view need not end
// in a null.
void reportNotStarted(std::string_view what, std::string_view name, std::string_view reason) {
  std::fprintf(stderr, "Kav: the %.*s \"%.*s\" was not started: %.*s\n",
               static_cast<int>(what.size()), what.data(), static_cast<int>(name.size()),
               name.data(), static_cast<int>(reason.size()), reason.data());
}

} // namespace

std::string programSetting(const char* key, const char* fallback) {
  platform::Platform& host = platform::host();
  // A kept value that is empty counts as none, so the fallback is written over it.
  if (auto kept = host.readSetting(key); kept && !kept->empty()) return *kept;
  host.writeSetting(key, fallback);
  return fallback;
}

bool startNamedProgram(std::string_view what, std::string_view name, std::vector<std::string> args,
                       bool wait) {
  const std::optional<std::string> program = platform::findInPath(name);
  if (!program) {
    // The wording follows the name. Example: a missing "voxmk" reports "not found in PATH", while
    // "./voxmk" reports "no such executable file".
    reportNotStarted(what, name,
                     name.find('/') == std::string_view::npos ? "not found in PATH"
                                                              : "no such executable file");
    return false;
  }
  platform::ProgramRequest request;
  request.program = *program;
  request.args = std::move(args);
  request.wait = wait;
  if (platform::host().startProgram(request)) return true;
  // When waiting, a false result from the host also covers a program that ran but did not end
  // normally, hence the second wording.
  reportNotStarted(what, name,
                   wait ? "it could not be started or did not end normally"
                        : "it could not be started");
  return false;
}

bool editorNeedsTerminal(const std::vector<std::string>& command) {
  if (command.empty()) return false;
  // The file-name part of the first word is compared exactly, with case; later words only matter
  // for emacs.
  const std::string_view program = platform::fileNamePart(command.front());
  if (std::find(std::begin(kTerminalEditors), std::end(kTerminalEditors), program) !=
      std::end(kTerminalEditors))
    return true;
  // Emacs is a window of its own unless told to stay in the terminal.
  if (program == "emacs" || program == "emacsclient")
    return std::any_of(command.begin() + 1, command.end(), [](const std::string& w) {
      return w == "-nw" || w == "-t" || w == "--tty";
    });
  return false;
}

std::optional<std::vector<std::string>> textEditorCommand(std::string_view path) {
  std::vector<std::string> editor = environmentCommand("VISUAL");
  if (editor.empty()) editor = environmentCommand("EDITOR");
  // With neither variable set, xdg-open receives the path and is never wrapped in a terminal.
  if (editor.empty()) return std::vector<std::string>{"xdg-open", std::string(path)};
  // The path is appended as one word, so blanks in it are not split. Example: EDITOR="nano -w"
  // gives nano -w m.SCR; with no usable $TERMINAL or x-terminal-emulator, this becomes xterm -e
  // nano -w m.SCR.
  editor.emplace_back(path);
  if (!editorNeedsTerminal(editor)) return editor;
  auto terminal = terminalCommand();
  if (!terminal) return std::nullopt;
  terminal->insert(terminal->end(), editor.begin(), editor.end());
  return terminal;
}

bool openInTextEditor(const std::string& path) {
  constexpr const char* kOpener = "xdg-open";
  auto command = textEditorCommand(path);
  if (command) {
    // The first word becomes the program and the rest its arguments.
    const std::string program = command->front();
    command->erase(command->begin());
    if (startNamedProgram("text editor", program, std::move(*command), false)) return true;
    // If xdg-open itself just failed, trying it again would repeat the failure, so false is
    // returned. A failing editor or a missing terminal falls through to xdg-open with the path.
    if (program == kOpener) return false;
  } else {
    reportNotStarted("text editor", "", "it needs a terminal emulator and none was found");
  }
  // The desktop's choice for the file is still better than nothing.
  return startNamedProgram("file opener", kOpener, {path}, false);
}

// --- the Tools menu's commands on the current page's mission ---

bool Application::editMissionFile(std::string_view extension) {
  const std::string path(mission::textOf(document().general.path));
  // A document whose path is empty has no file to open, so nothing is started.
  if (path.empty()) return false;
  return openInTextEditor(platform::setExtension(path, extension));
}

bool Application::runSoundTool() {
  const std::string path(mission::textOf(document().general.path));
  if (path.empty()) return false;
  const bool ran =
      startNamedProgram("sound tool", programSetting(kSoundToolSetting, kDefaultSoundTool),
                        {platform::setExtension(path, "SCR")}, true);
  // The tool leaves the mission's sound bank beside it.
  rebuildSoundNames(m_view.currentPage);
  redraw();
  return ran;
}

bool Application::runTextTool() {
  const std::string path(mission::textOf(document().general.path));
  if (path.empty()) return false;
  // The text tool is not waited for, so nothing is reloaded after it.
  return startNamedProgram("text tool", programSetting(kTextToolSetting, kDefaultTextTool),
                           {platform::setExtension(path, "RC")}, false);
}

} // namespace kav::shell
