#pragma once
// The crash message: after a crash the editor starts itself again with
// "--crash-message CAPTION TEXT", and that new process shows the box, since
// the crashed process's window thread cannot be trusted to show anything.

#include <QMessageBox>
#include <memory>

namespace kav::qt {

inline constexpr const char* kCrashMessageSwitch = "--crash-message";

// An error box without owner that stays on top: `caption` as its title,
// `text` with its CR LF line ends as plain line breaks.
std::unique_ptr<QMessageBox> makeCrashMessageBox(const QString& caption, const QString& text);

// The whole message process (argv: program, the switch, caption, text). With
// KAV_CRASH_MESSAGE_FILE set, the caption and the text are written to that
// file instead (the crash tests cannot click a box away).
int runCrashMessage(int argc, char** argv);

} // namespace kav::qt
