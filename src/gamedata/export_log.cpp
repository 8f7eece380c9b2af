/*
 * Writes the export log through one open file handle and counts the warnings and errors written to
 * it. Every piece of text goes through put, which passes it through withCrLf first. readBack
 * reopens the remembered path for reading. show passes that text, and whether any error was
 * logged, to the Export Log dialog.
 */
#include "gamedata/export_log.h"

#include <new>

namespace kav::gamedata {
namespace {

// Writes lines with CR LF ends: a lone LF gets its CR.
std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An LF already preceded by a CR is left alone, so "a\r\nb" is unchanged and "a\nb" becomes
    // "a\r\nb".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

} // namespace

ExportLog::~ExportLog() {
  close();
}

int ExportLog::open(std::string_view path) {
  close();
  // The counts are reset even when the open fails.
  m_errors = 0;
  m_warnings = 0;
  m_path = std::string(path);
  m_file = std::fopen(m_path.c_str(), "wb");
  if (!m_file) {
    m_path.clear();
    return -1;
  }
  return 0;
}

void ExportLog::put(std::string_view text) {
  std::string line = withCrLf(text);
  // put relies on m_file being open; only write checks it.
  std::fwrite(line.data(), 1, line.size(), m_file);
}

void ExportLog::write(std::string_view text, LogLevel level) {
  if (!m_file) return;
  switch (level) {
  case LogLevel::Text:
    put(text);
    put("\r\n");
    break;
  case LogLevel::Warning:
    ++m_warnings;
    // With the limit of 100, warnings 1 to 100 are written, the 101st writes the discontinued
    // notice, and later ones are only counted.
    if (m_warnings <= kLogLineLimit) {
      put("Warning: ");
      put(text);
      put("\r\n");
    } else if (m_warnings == kLogLineLimit + 1) {
      put("TOO MANY WARNINGS!!  Warning logging discontinued!\r\n");
    }
    break;
  case LogLevel::Error:
    ++m_errors;
    if (m_errors <= kLogLineLimit) {
      put("Error: ");
      put(text);
      put("\r\n");
    } else if (m_errors == kLogLineLimit + 1) {
      put("TOO MANY ERRORS!!  Error logging discontinued!\r\n");
    }
    break;
  case LogLevel::OutOfMemory:
    put("OUT OF MEMORY: ");
    put(text);
    put("\r\n");
    // Closing turns later writes into no-ops but keeps m_path, so readBack and show still work.
    close();
    break;
  }
}

void ExportLog::close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

std::optional<std::string> ExportLog::readBack() {
  if (m_path.empty()) return std::nullopt;
  // Flushing first makes text still in the write buffer part of what is read back.
  if (m_file) std::fflush(m_file);
  std::FILE* in = std::fopen(m_path.c_str(), "rb");
  if (!in) return std::nullopt;
  std::string text;
  bool outOfMemory = false;
  char chunk[65536];
  try {
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, n);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  std::fclose(in);
  if (outOfMemory) {
    platform::showMessage("Unable to allocate memory in util_GetLogEntries", "ERROR");
    return std::nullopt;
  }
  return text;
}

int ExportLog::show() {
  // A failed read-back shows an empty text; the dialog still opens.
  ExportLogDialog dialog(readBack().value_or(std::string()), m_errors > 0);
  return platform::host().runDialog(dialog);
}

ExportLog& exportLog() {
  static ExportLog log;
  return log;
}

} // namespace kav::gamedata
