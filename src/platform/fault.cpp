/*
 * Installs the process's handlers for five fault signals and provides the tools a crash rescue
 * uses while the process dies. installFaultHandlers remembers the previous actions, maps an
 * alternate stack and fills global buffers, such as the program path and time-zone offset, ahead
 * of time. onFaultSignal then packs the signal into a FaultInfo, calls the registered handler and
 * hands the signal back to the default action. The crash-time helpers write through fixed buffers
 * and raw file descriptors: FixedText builds text in place, ReportOut flushes it, and
 * writeCrashReport chains the report's sections. The setup calls must run before a fault, because
 * the handler only reads what they prepared.
 */
#include "platform/fault.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

extern char** environ;

namespace kav::platform {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// g_previous and the loops below index this array in parallel, so each entry of g_previous belongs
// to the signal at the same position.
constexpr int kSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];
// Enough for the emergency save, which runs on it (sanitizer builds need more).
constexpr std::size_t kAltStackBytes = 1u << 20;

// Atomic, so a handler swapped by a later installFaultHandlers call is read whole by a signal
// arriving at the same time.
std::atomic<FaultHandler> g_handler{nullptr};
struct sigaction g_previous[kSignalCount];
bool g_installed = false;
void* g_altStack = nullptr;
// Seconds east of UTC (tm_gmtoff), added to the realtime clock by localTimeNow.
std::atomic<long> g_utcOffset{0};
// Filled at install, so the report needs no allocation. Paths longer than 1023 characters are cut
// by FixedText.
char g_programPath[1024];
char g_workingDir[1024];

std::atomic<void (*)()> g_watchdog{nullptr};

// The message program: argv is prepared beforehand, the caption and the text
// are put into the two slots before the terminating null at crash time.
std::string g_messageProgram;
std::vector<std::string> g_messageArgs;
// Layout: program, leading arguments, caption slot, text slot, terminating null. The pointers
// point into g_messageProgram and g_messageArgs, so those strings must not change after
// setCrashMessageProgram builds this vector.
std::vector<char*> g_messageArgv;

const char* signalName(int signal) {
  switch (signal) {
  case SIGSEGV: return "SIGSEGV";
  case SIGBUS: return "SIGBUS";
  case SIGFPE: return "SIGFPE";
  case SIGILL: return "SIGILL";
  case SIGABRT: return "SIGABRT";
  default: return "signal";
  }
}

void onFaultSignal(int signal, siginfo_t* info, void* context) {
  FaultInfo fault;
  fault.signal = signal;
  // A null siginfo gives code 0 and no address rather than a dereference.
  fault.code = info ? info->si_code : 0;
  fault.address = info ? info->si_addr : nullptr;
  fault.context = context;
  fault.thread = currentThreadId();
  if (FaultHandler handler = g_handler.load()) handler(fault);
  // A handler that returns leaves the fault to the system: the default action
  // ends the process when the instruction faults again (or abort raises again).
  struct sigaction dfl {};
  // The handler stays installed until here, so a fault inside the rescue handler enters this
  // function again.
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  if (signal == SIGABRT || (info && info->si_code <= 0)) raise(signal); // sent, not a trap
}

void onWatchdogSignal(int) {
  // The exchange clears the callback before calling it, so it runs at most once per arming even if
  // SIGALRM arrives again.
  if (auto expired = g_watchdog.exchange(nullptr)) expired();
}

// Retries on EINTR and continues after short writes. A write of 0 bytes counts as failure, so the
// loop cannot spin.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Buffered, checked output to the report file.
class ReportOut {
 public:
  explicit ReportOut(int fd) : m_fd(fd), m_text(m_buffer, sizeof m_buffer) {}
  FixedText& text() { return m_text; }
  // Writes what the text holds and starts it again.
  void flush() {
    if (m_text.size() > 0 && !writeAll(m_fd, m_text.c_str(), m_text.size())) m_failed = true;
    m_text.clear();
  }
  void line() {
    m_text.addChar('\n');
    flush();
  }
  bool failed() const { return m_failed; }
  void setFailed() { m_failed = true; }

 private:
  int m_fd;
  bool m_failed = false;
  char m_buffer[512];
  FixedText m_text;
};

// On x86_64, four registers go on each line, with names padded to six characters ("rax" gets three
// spaces). The 21 registers fill five lines, and the last one, cr2, is written by the check after
// the loop.
void writeRegisters(ReportOut& out, const void* context) {
  out.text().add("Registers");
  out.line();
  if (!context) {
    out.text().add("  (no context)");
    out.line();
    return;
  }
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  struct Reg {
    const char* name;
    int index;
  };
  static constexpr Reg kRegs[] = {
      {"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX},
      {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP},
      {"r8", REG_R8},   {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11},
      {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14}, {"r15", REG_R15},
      {"rip", REG_RIP}, {"efl", REG_EFL}, {"err", REG_ERR}, {"trapno", REG_TRAPNO},
      {"cr2", REG_CR2},
  };
  int column = 0;
  for (const Reg& r : kRegs) {
    out.text().add("  ").add(r.name);
    for (std::size_t pad = std::strlen(r.name); pad < 6; ++pad) out.text().addChar(' ');
    out.text().add(" 0x").addHex(static_cast<std::uint64_t>(uc->uc_mcontext.gregs[r.index]));
    if (++column == 4) {
      out.line();
      column = 0;
    }
  }
  if (column) out.line();
#elif defined(__aarch64__)
  for (int i = 0; i < 31; ++i) {
    out.text().add("  x").addDecimal(i, 2).add(" 0x").addHex(uc->uc_mcontext.regs[i]);
    // x28 to x30 stay on the open line and are followed by sp, pc and pstate.
    if (i % 4 == 3) out.line();
  }
  out.text().add("  sp  0x").addHex(uc->uc_mcontext.sp).add("  pc  0x").addHex(uc->uc_mcontext.pc);
  out.text().add("  pstate 0x").addHex(uc->uc_mcontext.pstate);
  out.line();
#else
  (void)uc;
  out.text().add("  (not recorded on this processor)");
  out.line();
#endif
}

// Zero stands for "unknown" and makes writeStackWords skip its section.
std::uint64_t stackPointerOf(const void* context) {
  if (!context) return 0;
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return uc->uc_mcontext.sp;
#else
  (void)uc;
  return 0;
#endif
}

void writeStackWords(ReportOut& out, const void* context) {
  const std::uint64_t sp = stackPointerOf(context);
  if (sp == 0) return;
  out.text().add("Stack at 0x").addHex(sp);
  out.line();
  // Read through the kernel: a broken stack pointer gives an error, not a
  // second fault.
  std::uint64_t words[32];
  iovec local{words, sizeof words};
  iovec remote{reinterpret_cast<void*>(sp), sizeof words};
  // Asks for 32 words (256 bytes) at sp. A partial read near the end of a mapping returns fewer
  // bytes, and only the whole words are printed.
  ssize_t got = ::syscall(SYS_process_vm_readv, ::getpid(), &local, 1ul, &remote, 1ul, 0ul);
  if (got <= 0) {
    out.text().add("  (not readable)");
    out.line();
    return;
  }
  const int count = static_cast<int>(got / 8);
  for (int i = 0; i < count; i += 4) {
    // Four words per line, each line prefixed with its address. For example, i = 4 prints sp + 32.
    out.text().add("  0x").addHex(sp + static_cast<std::uint64_t>(i) * 8).add(":");
    for (int j = i; j < i + 4 && j < count; ++j) out.text().add(" ").addHex(words[j]);
    out.line();
  }
}

void writeCallStack(ReportOut& out, int fd) {
  void* frames[64];
  // At most 64 frames, counted from the handler's own frames outward.
  const int n = ::backtrace(frames, 64);
  out.text().add("Call stack");
  out.line();
  for (int i = 0; i < n; ++i) {
    out.text().add("  #").addDecimal(i, 2).add(" 0x").addHex(
        reinterpret_cast<std::uintptr_t>(frames[i]));
    out.line();
  }
  out.text().add("Symbols");
  // The line() just above has already flushed the buffer, so the text written here straight to fd
  // lands after the headings. Write failures here are not recorded.
  out.line();
  ::backtrace_symbols_fd(frames, n, fd);
}

void writeMemoryMap(ReportOut& out, int fd) {
  out.text().add("Memory map");
  out.line();
  // If the file cannot be opened, only the heading is written. The chunks bypass ReportOut, which
  // has already been flushed by line().
  int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  char chunk[4096];
  for (;;) {
    ssize_t n = ::read(maps, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!writeAll(fd, chunk, static_cast<std::size_t>(n))) {
      out.setFailed();
      break;
    }
  }
  ::close(maps);
}

} // namespace

// --- FixedText ---

FixedText::FixedText(char* buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity) {
  // With capacity 0 nothing is ever stored and every add only sets m_cut.
  if (m_capacity) m_buffer[0] = '\0';
}

void FixedText::clear() {
  m_size = 0;
  m_cut = false;
  if (m_capacity) m_buffer[0] = '\0';
}

FixedText& FixedText::addChar(char c) {
  // One byte stays reserved for the terminating null, so a 512-byte buffer holds 511 characters.
  if (m_size + 1 < m_capacity) {
    m_buffer[m_size++] = c;
    m_buffer[m_size] = '\0';
  } else {
    m_cut = true;
  }
  return *this;
}

FixedText& FixedText::add(const char* text) {
  if (text)
    while (*text) addChar(*text++);
  return *this;
}

FixedText& FixedText::add(std::string_view text) {
  for (char c : text) addChar(c);
  return *this;
}

FixedText& FixedText::addDecimal(long long value, int minDigits) {
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also covers LLONG_MIN, whose magnitude has no signed form.
  unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                  : static_cast<unsigned long long>(value);
  // Digits are collected lowest first and then emitted in reverse. Zeros pad to minDigits, so (7,
  // 2) gives "07".
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && n < 24);
  while (n < minDigits && n < 24) digits[n++] = '0';
  if (negative) addChar('-');
  while (n > 0) addChar(digits[--n]);
  return *this;
}

FixedText& FixedText::addHex(std::uint64_t value, int digits) {
  // Always emits exactly `digits` digits, with leading zeros: 0x2a with 4 digits gives "002a";
  // high bits beyond them are dropped.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    addChar("0123456789abcdef"[(value >> shift) & 0xF]);
  return *this;
}

// --- installation ---

bool installFaultHandlers(FaultHandler handler) {
  // Stored before the early return, so a repeated call only swaps the handler.
  g_handler.store(handler);
  if (g_installed) return true;
  // Load the stack walker now: its first use loads a library, which a crash
  // must not have to do.
  void* warm[4];
  ::backtrace(warm, 4);
  refreshLocalTimeOffset();
  const std::string program = programPath();
  FixedText(g_programPath, sizeof g_programPath).add(program);

  // The stack is mapped once and kept; sigaltstack covers only the calling thread.
  if (!g_altStack) {
    void* stack = ::mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack != MAP_FAILED) g_altStack = stack;
  }
  if (g_altStack) {
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = kAltStackBytes;
    ss.ss_flags = 0;
    ::sigaltstack(&ss, nullptr);
  }

  struct sigaction action {};
  action.sa_sigaction = onFaultSignal;
  sigemptyset(&action.sa_mask);
  // SA_NODEFER: a fault inside the rescue reaches the handler again (the
  // rescue's state decides what then), instead of killing the process unseen.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  for (int i = 0; i < kSignalCount; ++i) {
    if (::sigaction(kFaultSignals[i], &action, &g_previous[i]) != 0) {
      // If one signal cannot be set, the ones already replaced get their previous actions back, so
      // nothing is left half installed.
      for (int j = 0; j < i; ++j) ::sigaction(kFaultSignals[j], &g_previous[j], nullptr);
      return false;
    }
  }
  g_installed = true;
  return true;
}

void removeFaultHandlers() {
  // The alternate stack stays mapped and registered after the handlers are removed.
  if (!g_installed) return;
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kFaultSignals[i], &g_previous[i], nullptr);
  g_installed = false;
  g_handler.store(nullptr);
}

bool faultHandlersInstalled() {
  return g_installed;
}

// --- crash-time helpers ---

long currentThreadId() {
  return static_cast<long>(::syscall(SYS_gettid));
}

void refreshLocalTimeOffset() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // On failure the previous offset is kept.
  if (::localtime_r(&now, &local)) g_utcOffset.store(local.tm_gmtoff);
}

LocalTime localTimeNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  long long t = static_cast<long long>(ts.tv_sec) + g_utcOffset.load();
  long long days = t / 86400;
  // C++ division truncates toward zero, so a negative t needs the correction. For example, t = -1
  // gives days 0 and secs -1, which becomes day -1 at 86399: 1969-12-31 23:59:59.
  long long secs = t % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March (0 = March), so January and February belong to the following year,
  // as the +1 on y records.
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y),
          static_cast<int>(m),
          static_cast<int>(d),
          static_cast<int>(secs / 3600),
          static_cast<int>(secs / 60 % 60),
          static_cast<int>(secs % 60)};
}

bool writeCrashReport(const char* path, const FaultInfo& info) {
  // O_NOFOLLOW refuses a symbolic link as the last path part, and O_TRUNC replaces an old report.
  // The new file is readable only by its owner.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ReportOut out(fd);
  out.text().add("Kav crash report");
  out.line();
  out.text().add("Signal ").addDecimal(info.signal).add(" (").add(signalName(info.signal));
  out.text().add("), code ").addDecimal(info.code).add(", address 0x");
  out.text().addHex(reinterpret_cast<std::uintptr_t>(info.address));
  out.line();
  out.text().add("Process ").addDecimal(::getpid()).add(", thread ").addDecimal(info.thread);
  out.line();
  const LocalTime t = localTimeNow();
  out.text().add("Time ").addDecimal(t.year, 4).add("-").addDecimal(t.month, 2).add("-");
  out.text().addDecimal(t.day, 2).add(" ").addDecimal(t.hour, 2).add(":").addDecimal(t.minute, 2);
  out.text().add(":").addDecimal(t.second, 2).add(" (local)");
  out.line();
  out.text().add("Program ").add(g_programPath);
  out.line();
  out.line();
  writeRegisters(out, info.context);
  out.line();
  writeCallStack(out, fd);
  out.line();
  writeStackWords(out, info.context);
  out.line();
  writeMemoryMap(out, fd);
  out.flush();
  bool ok = !out.failed();
  // EINVAL means the file does not support syncing, which is not counted as a failure.
  if (::fsync(fd) != 0 && errno != EINVAL) ok = false;
  if (::close(fd) != 0) ok = false;
  // A report that failed at any step is deleted, so a file left on disk was written in full.
  if (!ok) ::unlink(path);
  return ok;
}

const char* workingDirectory() {
  // Uses a static buffer; a path longer than 1023 characters or any other failure gives "".
  if (!::getcwd(g_workingDir, sizeof g_workingDir)) g_workingDir[0] = '\0';
  return g_workingDir;
}

void setCrashMessageProgram(std::string program, std::vector<std::string> leadingArgs) {
  g_messageProgram = std::move(program);
  g_messageArgs = std::move(leadingArgs);
  g_messageArgv.clear();
  // With no program the vector stays empty, and showCrashMessage stops after writing to stderr.
  if (g_messageProgram.empty()) return;
  g_messageArgv.push_back(g_messageProgram.data());
  for (std::string& a : g_messageArgs) g_messageArgv.push_back(a.data());
  g_messageArgv.push_back(nullptr); // caption
  g_messageArgv.push_back(nullptr); // text
  g_messageArgv.push_back(nullptr);
}

void showCrashMessage(const char* caption, const char* text) {
  writeAll(2, caption, std::strlen(caption));
  writeAll(2, ": ", 2);
  writeAll(2, text, std::strlen(text));
  writeAll(2, "\n", 1);
  // The smallest prepared argv is program, caption, text and null, so fewer than 4 entries means
  // none was set.
  if (g_messageArgv.size() < 4) return;
  const std::size_t n = g_messageArgv.size();
  g_messageArgv[n - 3] = const_cast<char*>(caption);
  g_messageArgv[n - 2] = const_cast<char*>(text);
  // vfork + exec: nothing of this damaged process runs in the child but exec.
  // The message process outlives this one; nobody waits for it.
  const pid_t pid = ::vfork();
  if (pid == 0) {
    ::execve(g_messageArgv[0], g_messageArgv.data(), environ);
    ::_exit(127);
  }
}

void terminateProcess(int code) {
  ::_exit(code);
}

void armWatchdog(unsigned seconds, void (*expired)()) {
  // Either a zero time or a null callback cancels a pending alarm. alarm also replaces any earlier
  // one, which is why only one watchdog exists.
  if (seconds == 0 || !expired) {
    ::alarm(0);
    g_watchdog.store(nullptr);
    return;
  }
  g_watchdog.store(expired);
  struct sigaction action {};
  action.sa_handler = onWatchdogSignal;
  sigemptyset(&action.sa_mask);
  // The callback runs inside the SIGALRM handler, on the alternate stack of the receiving thread
  // when it has one, so it must itself be signal-safe.
  action.sa_flags = SA_ONSTACK;
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(seconds);
}

void waitForever() {
  // pause returns after every handled signal, so the loop goes back to waiting.
  for (;;) ::pause();
}

// --- program location ---

std::string programPath() {
  char buffer[4096];
  // readlink writes no terminating null, so the returned length gives the string's size; failure
  // gives "".
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string writableProgramFolder() {
  return writableProgramFolder(programPath());
}

std::string writableProgramFolder(const std::string& program) {
  // For example, "/opt/kav/bin/kav" gives "/opt/kav/bin/" when that folder can be written and
  // searched.
  const auto slash = program.rfind('/');
  if (slash != std::string::npos) {
    std::string folder = program.substr(0, slash + 1);
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return folder;
  }
  std::filesystem::path data;
  // XDG_DATA_HOME is used only when it is an absolute path.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    data = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    data = std::filesystem::path(home) / ".local" / "share";
  else
    return {};
  data /= "kav";
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  // A folder that cannot be created gives "" instead of a path that cannot be written.
  if (ec) return {};
  return data.string() + "/";
}

} // namespace kav::platform
