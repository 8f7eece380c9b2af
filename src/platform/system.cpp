/*
 * Carries the system services the platform needs: monotonic time, starting programs, PATH lookup,
 * and the per-user settings file. IniText splits text into lines, looks up and edits entries by
 * section and name, and joins the lines back with LF. SettingsFile reads the file afresh on every
 * read and write: it splits the key into section and name, edits an IniText, and writes the whole
 * text back atomically. Nothing is cached between calls.
 */
#include "platform/system.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/files.h"

extern char** environ;

namespace kav::platform {

std::uint64_t monotonicMs() {
  using namespace std::chrono;
  // The steady clock's epoch is arbitrary, so only differences between two readings mean anything.
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool spawnProgram(const ProgramRequest& request) {
  if (request.program.empty()) return false;
  // The program name goes first as argv[0]. The strings are copies so that data() yields the
  // non-const char* that argv needs, and they must live until the spawn returns.
  std::vector<std::string> args;
  args.reserve(request.args.size() + 1);
  args.push_back(request.program);
  args.insert(args.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // With no slash in the name, posix_spawnp searches PATH. A non-zero result means no child
  // exists.
  if (posix_spawnp(&pid, request.program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  if (!request.wait) {
    // A small detached waiter reaps it when it ends, so it never lingers as a zombie.
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return true;
  }
  int status = 0;
  // Waits are retried after a signal. Any other wait error counts as failure.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // True for any normal exit, whatever the exit code. A child ended by a signal gives false.
  return WIFEXITED(status);
}

std::optional<std::string> findInPath(std::string_view name) {
  auto executable = [](const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return std::nullopt;
  // A name that holds a slash is checked as given, relative to the working directory, and PATH is
  // not searched.
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    if (executable(path)) return path;
    return std::nullopt;
  }
  const char* env = std::getenv("PATH");
  std::string_view dirs = env ? env : "";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // Empty PATH entries are skipped, so the working directory is never searched through them.
    if (dir.empty()) continue;
    std::string path(dir);
    if (path.back() != '/') path.push_back('/');
    path.append(name);
    if (executable(path)) return path;
  }
  return std::nullopt;
}

namespace {

// A larger settings file counts as unreadable rather than being loaded.
constexpr std::size_t kMaxSettingsBytes = 1u << 20;

// Blanks around names and values do not count. A CR counts as one: a line
// that ends in two (CR CR LF) must read the same after a write, which ends it
// with LF.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, so "autosave" matches "AutoSave".
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The section a "[...]" line opens, or nothing for any other line.
std::optional<std::string_view> sectionOf(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  // Text after the first ']' is ignored, so "[ a ] x" opens the section "a".
  const auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trimmed(line.substr(1, close - 1));
}

// The name and value of a "name=value" line, or nothing.
std::optional<std::pair<std::string_view, std::string_view>> entryOf(std::string_view line) {
  const std::string_view t = trimmed(line);
  if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
  // The split is at the first '=' of the untrimmed line, so "  Key = a=b " gives ("Key", "a=b").
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1))};
}

bool fitsOnOneLine(std::string_view s) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// "a/b/c" is the value "c" of the section "a/b"; a key without a folder is in
// the section "General".
std::pair<std::string_view, std::string_view> splitKey(std::string_view key) {
  // Splits at the last slash: "Software/ZEL/Kavpro/Autosave" is the name "Autosave" in section
  // "Software/ZEL/Kavpro".
  const auto slash = key.rfind('/');
  if (slash == std::string_view::npos) return {"General", key};
  return {key.substr(0, slash), key.substr(slash + 1)};
}

enum class LoadResult { Loaded, Missing, Unreadable };

LoadResult loadSettings(const std::string& path, std::string& text) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? LoadResult::Missing : LoadResult::Unreadable;
  // Not being a regular file, or being oversized, counts as Unreadable, which differs from
  // Missing, so write leaves such a path alone.
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMaxSettingsBytes)
    return LoadResult::Unreadable;
  auto bytes = readWholeFile(path);
  if (!bytes) return LoadResult::Unreadable;
  text.assign(bytes->begin(), bytes->end());
  return LoadResult::Loaded;
}

} // namespace

IniText::IniText(std::string_view text) {
  // One trailing CR per line is dropped. A final LF adds no empty line: "a\nb\n" gives the lines
  // "a" and "b".
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    m_lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Lines before any section header belong to no section. The first matching entry, in any matching
// section, wins.
std::optional<std::string> IniText::get(std::string_view section, std::string_view name) const {
  bool inSection = false;
  for (const std::string& line : m_lines) {
    if (auto s = sectionOf(line)) {
      inSection = sameName(*s, section);
    } else if (inSection) {
      if (auto e = entryOf(line); e && sameName(e->first, name)) return std::string(e->second);
    }
  }
  return std::nullopt;
}

bool IniText::set(std::string_view section, std::string_view name, std::string_view value) {
  // Refuses anything that would not read back the same. A name with '=' would split elsewhere,
  // blanks at either end would be trimmed away, and a leading ';', '#' or '[' would make a comment
  // or a header.
  if (section.empty() || name.empty() || !fitsOnOneLine(section) || !fitsOnOneLine(name) ||
      !fitsOnOneLine(value) || section.find(']') != std::string_view::npos ||
      name.find('=') != std::string_view::npos || trimmed(section) != section ||
      trimmed(name) != name || name.front() == ';' || name.front() == '#' || name.front() == '[')
    return false;
  std::string entry = std::string(name) + "=" + std::string(value);
  // Where the first matching section ends: after its last non-blank line.
  std::optional<std::size_t> insertAt;
  bool inSection = false, inFirst = false;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (auto s = sectionOf(m_lines[i])) {
      inSection = sameName(*s, section);
      // Only the first matching section sets the insertion point, but existing entries are
      // replaced in any later matching section too.
      inFirst = inSection && !insertAt;
      if (inFirst) insertAt = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (auto e = entryOf(m_lines[i]); e && sameName(e->first, name)) {
      m_lines[i] = std::move(entry);
      return true;
    }
    // Blank lines after the section's last entry stay below the new entry.
    if (inFirst && !trimmed(m_lines[i]).empty()) insertAt = i + 1;
  }
  if (insertAt) {
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), std::move(entry));
    return true;
  }
  // A new section at the end is set off by one blank line unless the text already ends with one.
  if (!m_lines.empty() && !trimmed(m_lines.back()).empty()) m_lines.emplace_back();
  m_lines.push_back("[" + std::string(section) + "]");
  m_lines.push_back(std::move(entry));
  return true;
}

// Every line ends in LF, so CRLF files are written back with LF and always end with a newline.
std::string IniText::text() const {
  std::string out;
  for (const std::string& line : m_lines) {
    out += line;
    out += '\n';
  }
  return out;
}

SettingsFile::SettingsFile(std::string path) : m_path(std::move(path)) {}

std::string SettingsFile::defaultPath() {
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return (base / "kav" / "settings.ini").string();
}

std::optional<std::string> SettingsFile::read(std::string_view key) const {
  std::string text;
  // A missing file and an unreadable one both read as no value.
  if (loadSettings(m_path, text) != LoadResult::Loaded) return std::nullopt;
  const auto [section, name] = splitKey(key);
  return IniText(text).get(section, name);
}

bool SettingsFile::write(std::string_view key, std::string_view value) {
  std::string text;
  // A missing file starts from empty text. An unreadable one is never replaced.
  if (loadSettings(m_path, text) == LoadResult::Unreadable) return false;
  IniText ini(text);
  const auto [section, name] = splitKey(key);
  if (!ini.set(section, name, value)) return false;
  std::error_code ec;
  const std::filesystem::path target(m_path);
  // The directory error is not checked. The atomic write's result is what is returned.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::string out = ini.text();
  return writeFileAtomic(m_path, {reinterpret_cast<const std::uint8_t*>(out.data()), out.size()});
}

} // namespace kav::platform
