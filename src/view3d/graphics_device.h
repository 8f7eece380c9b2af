#pragma once
// The graphics library's start-up and its hardware log ghw.txt. The editor draws
// everything in software; what remains of the device layer is the machine
// description and the log other parts write diagnostics to.

#include <string>
#include <string_view>

namespace kav::view3d {

inline constexpr int kGraphicsAlreadyInitialised = -0x8000;
inline constexpr int kGraphicsNoDevice = -32765;

struct GraphicsInfo {
  int osClass = 0; // 0 other, 1 Windows 95, 2 Windows 98, 3 NT, 4 2000, 5 XP
  int adapterCount = 0;
  int desktopBitsPerPixel = 32;
};

class GraphicsDevice {
 public:
  // Brings the library up once; writes the adapter lines and a break to ghw.txt.
  int initialise();
  void release();
  bool initialised() const { return m_initialised; }
  const GraphicsInfo& info() const { return m_info; }

 private:
  bool m_initialised = false;
  GraphicsInfo m_info;
};

// Appends to ghw.txt in the working directory; the first call of a run creates
// the file with its header. "<BREAK>" writes a separator line, "<GUID>" the
// adapter GUID line (none on this platform). A file that cannot be opened is
// skipped silently.
void hardwareLog(std::string_view text);

// For tests: the next hardwareLog call starts a new file, as in a new run.
void resetHardwareLogForTests();

// The processor and memory lines of the log header.
std::string describeMachine();

} // namespace kav::view3d
