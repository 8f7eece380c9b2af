/*
 * Writes the model loader's log file. The first successful call of a run truncates the file and
 * writes a dated banner framed by 64-hyphen rules, and later calls append. Each call opens and
 * closes the file. Lone LF line ends become CR LF, and the clock can be injected or falls back to
 * the system time.
 */
#include "gamedata/model_log.h"

#include <cstdio>

namespace kav::gamedata {
namespace {

const std::string kRule(64, '-');

// Lines end with CR LF: a lone LF gets its CR.
std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An LF already preceded by CR is left alone, so "a\r\nb\n" becomes "a\r\nb\r\n". An LF at
    // index 0 has no predecessor and always gets a CR.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

} // namespace

ModelLog::ModelLog(std::string path, Clock clock)
    : m_path(std::move(path)), m_clock(std::move(clock)) {}

void ModelLog::log(std::string_view text) {
  const bool timeMark = text.rfind("<TIME>", 0) == 0;
  // A "<TIME>" entry only triggers the banner, so once the file is started it adds nothing.
  if (timeMark && m_started) return;
  std::string out;
  if (!m_started) {
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char banner[96];
    std::snprintf(banner, sizeof banner, "3di_log.txt - LOG FILE - %i/%i/%i, %i:%02i:%02i\n",
                  t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    out = kRule + "\n" + banner + kRule + "\n";
  }
  if (!timeMark) out += text == "<BREAK>" ? kRule + "\n" : std::string(text);

  // m_started is set only after a successful open, so a failed first attempt truncates and writes
  // the banner again on the next call.
  std::FILE* f = std::fopen(m_path.c_str(), m_started ? "ab" : "wb");
  if (!f) return; // a log that cannot be written is not worth a message box
  m_started = true;
  const std::string bytes = withCrLf(out);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

ModelLog& modelLog() {
  static ModelLog log;
  return log;
}

} // namespace kav::gamedata
