#pragma once
// The model log "3di_log.txt" of the model loader. The first entry of a run
// starts the file anew with a dated banner; later entries are appended. Lines
// end with CR LF.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace kav::gamedata {

class ModelLog {
 public:
  using Clock = std::function<std::time_t()>;

  explicit ModelLog(std::string path = "3di_log.txt", Clock clock = {});

  // "<BREAK>" writes a line of 64 hyphens; a text starting with "<TIME>"
  // writes nothing; any other text is written as given (it carries its own
  // line ends).
  void log(std::string_view text);

  bool started() const { return m_started; }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  Clock m_clock;
  bool m_started = false;
};

// The program's model log.
ModelLog& modelLog();

} // namespace kav::gamedata
