#pragma once
// The process-wide handler for unhandled faults and what a crash rescue may use
// while the process is dying. Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// arrive on the faulting thread; the main thread runs its handler on an
// alternate stack, so that a stack overflow still reaches it.
//
// Everything marked "signal-safe" uses only async-signal-safe calls and fixed
// buffers: no allocation, no locks, no stdio. The rest must be called before a
// fault, from the main thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kav::platform {

struct FaultInfo {
  int signal = 0;
  int code = 0;                  // si_code
  const void* address = nullptr; // si_addr: the faulting address
  const void* context = nullptr; // the ucontext_t of the interrupted thread
  long thread = 0;               // the kernel's id of the faulting thread
};

using FaultHandler = void (*)(const FaultInfo&);

// Installs `handler` for the fault signals (replacing and remembering what was
// there) and gives the calling thread an alternate signal stack. Prepares what
// the crash-time helpers need (the stack walker, the time zone, the program
// path). False when the handlers could not be installed.
bool installFaultHandlers(FaultHandler handler);
// Puts the remembered handlers back.
void removeFaultHandlers();
bool faultHandlersInstalled();

// --- crash-time helpers (signal-safe) ---

// A text built in a fixed buffer; what does not fit is cut.
class FixedText {
 public:
  FixedText(char* buffer, std::size_t capacity);
  FixedText& add(const char* text);
  FixedText& add(std::string_view text);
  FixedText& addChar(char c);
  FixedText& addDecimal(long long value, int minDigits = 1);
  FixedText& addHex(std::uint64_t value, int digits = 16);
  const char* c_str() const { return m_buffer; }
  std::size_t size() const { return m_size; }
  bool cut() const { return m_cut; }
  void clear();

 private:
  char* m_buffer;
  std::size_t m_capacity;
  std::size_t m_size = 0;
  bool m_cut = false;
};

// The kernel's id of the calling thread.
long currentThreadId();

// The local time, from the time-zone offset taken when the handlers were
// installed or last refreshed (a crash cannot ask the time-zone database).
struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime localTimeNow();
// Takes the current time-zone offset again (not signal-safe; called from time
// to time so that a change to summer time is followed).
void refreshLocalTimeOffset();

// Writes the crash report: the signal and faulting address, process and
// thread, the time, the registers, the call stack, the words at the stack
// pointer and the memory map. Created new (an old file of the name is
// replaced); a file that could not be written completely is deleted. False
// when no complete report was written.
bool writeCrashReport(const char* path, const FaultInfo& info);

// The working directory, for making a relative path absolute ("" when unknown).
const char* workingDirectory();

// Tells the user about a crash: the caption and text go to stderr, and, when a
// message program is set, that program is started detached with the caption
// and the text as its last two arguments (it shows them in a window of its
// own, since this process's window can no longer be trusted).
void showCrashMessage(const char* caption, const char* text);
// The message program and the arguments that come before the caption and the
// text (not signal-safe; set once before a fault). An empty program shows the
// message on stderr only.
void setCrashMessageProgram(std::string program, std::vector<std::string> leadingArgs);

// Ends the process at once with `code`: no destructors, no exit handlers.
[[noreturn]] void terminateProcess(int code);

// After `seconds`, `expired` runs on some thread unless the watchdog is
// stopped first (0 stops it). One watchdog per process.
void armWatchdog(unsigned seconds, void (*expired)());

// Blocks the calling thread for good (a second faulting thread while the
// first one ends the process).
[[noreturn]] void waitForever();

// --- program location (not signal-safe) ---

// The path of the running program file ("" when unknown).
std::string programPath();
// The folder of the program file, ending with "/"; where that folder may not be
// written, the user's data folder ($XDG_DATA_HOME/kav, else
// ~/.local/share/kav; created when missing) instead. "" when neither is known.
std::string writableProgramFolder();
// The same for the program file `program`.
std::string writableProgramFolder(const std::string& program);

} // namespace kav::platform
