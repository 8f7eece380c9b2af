/*
 * Describes the machine and keeps the hardware log ghw.txt. hardwareLog turns its markers into
 * text, and appendToLog opens the file, truncating on the first call of a run and appending
 * afterwards. On that first call it also writes a header with the date, fixed build lines and
 * describeMachine's processor and memory lines. The only shared state, g_logStarted, chooses
 * between truncate and append; resetHardwareLogForTests clears it. GraphicsDevice::initialise
 * marks the device as up, routes the model code's reports into hardwareLog and writes a break
 * line.
 */
#include "view3d/graphics_device.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

#include "gamedata/model.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace kav::view3d {
namespace {

// Set on the first successful open of ghw.txt; until then every call truncates the file and writes
// the header.
bool g_logStarted = false;
const std::string kSeparator(64, '-');

struct CpuIdentity {
  std::string vendor = "Unknown";
  int family = 0, model = 0, stepping = 0, type = 0;
  bool mmx = false, amd3dnow = false, simd = false;
};

// The vendor comes from CPUID leaf 0, whose EBX, EDX and ECX, in that order, hold its 12
// characters. Family, model, stepping and type are bit fields of leaf 1's EAX. Off x86 every field
// keeps its default.
CpuIdentity identifyCpu() {
  CpuIdentity id;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d)) {
    // Thirteen bytes, so a terminating zero follows the 12 copied characters.
    char vendor[13] = {};
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    id.vendor = vendor;
  }
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    id.stepping = static_cast<int>(a & 0xF);
    id.model = static_cast<int>((a >> 4) & 0xF);
    id.family = static_cast<int>((a >> 8) & 0xF);
    id.type = static_cast<int>((a >> 12) & 0x3);
    id.mmx = (d >> 23) & 1;
    id.simd = (d >> 25) & 1;
  }
  if (__get_cpuid(0x80000001, &a, &b, &c, &d)) id.amd3dnow = (d >> 31) & 1;
#endif
  return id;
}

// Uses the first "cpu MHz" line and truncates its value, so "cpu MHz : 2399.998" gives 2399. Gives
// 0 when there is no such line or the file cannot be read.
int cpuMhz() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("cpu MHz", 0) == 0) {
      auto colon = line.find(':');
      if (colon != std::string::npos) return static_cast<int>(std::stod(line.substr(colon + 1)));
    }
  }
  return 0;
}

// sysconf reports an unknown size as 0 or -1, and both print as 0K.
int kib(long bytes) {
  return bytes > 0 ? static_cast<int>(bytes / 1024) : 0;
}

// snprintf cuts output longer than 255 characters and always terminates the buffer.
std::string format(const char* fmt, auto... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, fmt, args...);
  return buffer;
}

// Every text file the editor writes ends its lines with CR LF; the log's
// pieces are written with plain newlines.
std::string withCrLf(std::string_view text) {
  // "a\nb\r\n" becomes "a\r\nb\r\n": a newline that already follows a CR is left as it is. The
  // reserve allows for about one newline in every 16 characters.
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

void appendToLog(const std::string& text) {
  // Binary mode, so the CR LF pairs are written unchanged.
  std::ofstream out("ghw.txt", std::ios::binary | (g_logStarted ? std::ios::app : std::ios::trunc));
  // g_logStarted stays false when the open fails, so the next call again tries to create the file
  // with its header.
  if (!out) return;
  std::string lines;
  if (!g_logStarted) {
    g_logStarted = true;
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    lines += kSeparator + '\n';
    lines += format("GHW.TXT - LOG FILE - %i/%i/%i, %i:%02i:%02i\n", t.tm_mon + 1, t.tm_mday,
                    t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    lines += kSeparator + '\n';
    lines += "GKit4 Release Version\n";
    lines += "Compiled for DirectX 9.0b/c\n";
    lines += kSeparator + '\n';
    lines += "OS:        OS_Other\n";
    lines += describeMachine() + kSeparator + '\n';
  }
  // The header, on the first call, and the caller's text go out in one write.
  lines += text;
  out << withCrLf(lines);
}

} // namespace

// Two processor lines come first. The cache lines follow only when sysconf knows at least one
// size, and the memory lines only when sysinfo succeeds.
std::string describeMachine() {
  CpuIdentity id = identifyCpu();
  std::string s = format("CPU class: %s ~%iMhz (%i)  with:%s%s%s\n", id.vendor.c_str(), cpuMhz(),
                         static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)), id.mmx ? " MMX" : " -",
                         id.amd3dnow ? " 3DNOW" : " -", id.simd ? " SIMD" : " -");
  s += format("           %i/%i/%i/%i\n", id.family, id.model, id.stepping, id.type);
  long l1i = sysconf(_SC_LEVEL1_ICACHE_SIZE), l1d = sysconf(_SC_LEVEL1_DCACHE_SIZE);
  long l2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
  if (l1i > 0 || l1d > 0 || l2 > 0) {
    s += format("           L1 chip cache: %iK/%iK (code/data)\n           L2 chip cache: %iK\n",
                kib(l1i), kib(l1d), kib(l2));
  } else {
    s += "           chip cache: unknown\n";
  }
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    // sysinfo counts in blocks of mem_unit bytes; the product is taken in 64 bits before it is
    // divided down to MiB.
    auto mb = [&](unsigned long v) {
      return static_cast<int>(static_cast<unsigned long long>(v) * info.mem_unit / (1024 * 1024));
    };
    // The "available" physical figure counts free memory plus buffer memory.
    s += format("Memory:    Physical:  %4iMb  (%iMb available)\n", mb(info.totalram),
                mb(info.freeram + info.bufferram));
    s += format("           Page File: %4iMb  (%iMb available)\n", mb(info.totalswap),
                mb(info.freeswap));
  }
  return s;
}

void hardwareLog(std::string_view text) {
  if (text == "<BREAK>") {
    appendToLog(kSeparator + "\n");
  } else if (text == "<GUID>") {
    // No adapter GUID on this platform: only the header is written.
    appendToLog("");
  } else {
    appendToLog(std::string(text));
  }
}

void resetHardwareLogForTests() {
  g_logStarted = false;
}

// Returns 0 on success; a second call without release only logs an error.
int GraphicsDevice::initialise() {
  if (m_initialised) {
    hardwareLog("Error: GKit has already been initted\n");
    return kGraphicsAlreadyInitialised;
  }
  // No Direct3D here: the "device" is the software renderer, which always
  // exists; there are no adapter lines to describe.
  m_info = GraphicsInfo{};
  m_initialised = true;
  // The model code reports its faults here too.
  gamedata::setHardwareLogSink(&hardwareLog);
  // On the first log use of a run this also creates the file with its header.
  hardwareLog("<BREAK>");
  return 0;
}

// Only clears the flag; the model code's log sink still points at hardwareLog.
void GraphicsDevice::release() {
  m_initialised = false;
}

} // namespace kav::view3d
