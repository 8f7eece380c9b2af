#pragma once
// The crash rescue: when the editor meets an unhandled fault it writes a crash
// report, saves every page one last time as a crash copy, tells the user where
// everything went and ends the process with exit code 0xDEAD.
//
// It runs on the faulting thread, inside the signal handler. Up to the
// emergency save it does only async-signal-safe work with fixed buffers. Its
// state only moves forward, so a fault inside the rescue never repeats a step:
//   idle -> writing the report -> emergency save -> message shown (then exit).
// A fault while the report is written abandons the report (the partial file is
// deleted) and goes on with the save: the missions matter more than the
// report. A fault, or a hang past the watchdog, during the emergency save
// writes nothing more: the message says the save failed and the process ends.
// Another thread that faults while a rescue runs waits for it to end the
// process.

#include <string_view>

#include "platform/fault.h"
#include "tools/autosave.h"

namespace kav::tools {

enum class RescueState : int { Idle = 0, WritingReport = 1, EmergencySave = 2, MessageShown = 3 };

inline constexpr int kCrashExitCode = 0xDEAD;
inline constexpr const char* kCrashCaption = "Kavpro has crashed";
inline constexpr std::string_view kCrashReportPrefix = "Kav_crash_";
inline constexpr std::string_view kCrashReportExtension = ".dmp";
// The time the emergency save may take before it counts as failed.
inline constexpr unsigned kRescueWatchdogSeconds = 60;

RescueState rescueState();

// Makes the crash rescue the process's fault handler through the platform
// (only the editor's platform installs a real one), over `pages`. The pages'
// program folder is taken now. False when the platform installed none.
bool installCrashRescue(PageSource& pages);
// Takes the rescue out again and forgets the pages (before they go away);
// nothing when the rescue was installed over other pages.
void removeCrashRescue(PageSource& pages);

// The handler: the state machine above. Returns only where the fault is left
// to the system.
void rescueFromFault(const platform::FaultInfo& info);

// The message (signal-safe): `dumpPath` empty when no report was written,
// `saveResult` the save pass's result, `firstPath` its first copy.
void composeCrashMessage(platform::FixedText& out, const char* dumpPath, int saveResult,
                         const char* firstPath);
// folder + "Kav_crash_YYYY-MM-DD_HH-MM-SS.dmp" (signal-safe).
void composeReportName(platform::FixedText& out, const char* folder,
                       const platform::LocalTime& time);

// For the tests that crash a real editor (the hidden KAV_TEST_FAULT switch of
// the editor, and the death tests), one of:
//   "segv"            a write through a null pointer, now;
//   "abort"           abort(), now;
//   "fault-in-report" a null write now, and another while the report is written;
//   "fault-in-save"   a null write now, and another after the first page's
//                     crash copy;
//   "hang-in-save"    a null write now; the emergency save then hangs after the
//                     first page, and the watchdog is cut to one second.
// False for any other text (nothing happens).
bool injectFault(std::string_view mode);

} // namespace kav::tools
