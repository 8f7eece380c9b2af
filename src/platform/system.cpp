#include "platform/system.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

extern char** environ;

namespace kav::platform {

std::uint64_t monotonicMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool spawnProgram(const ProgramRequest& request) {
  if (request.program.empty()) return false;
  std::vector<std::string> args;
  args.reserve(request.args.size() + 1);
  args.push_back(request.program);
  args.insert(args.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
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
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status);
}

std::optional<std::string> findInPath(std::string_view name) {
  auto executable = [](const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return std::nullopt;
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
    if (dir.empty()) continue;
    std::string path(dir);
    if (path.back() != '/') path.push_back('/');
    path.append(name);
    if (executable(path)) return path;
  }
  return std::nullopt;
}

namespace {

// Settings are stored one per line as key=value; keys and values are kept to a
// single line so that a stored value can never inject another setting.
std::string oneLine(std::string_view s) {
  std::string out;
  for (char c : s) out.push_back(c == '\n' || c == '\r' ? ' ' : c);
  return out;
}

std::map<std::string, std::string> readAll(const std::string& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

} // namespace

SettingsFile::SettingsFile(std::string path) : m_path(std::move(path)) {}

std::string SettingsFile::defaultPath() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return (base / "kav" / "settings.conf").string();
}

std::optional<std::string> SettingsFile::read(std::string_view key) const {
  auto values = readAll(m_path);
  auto it = values.find(oneLine(key));
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool SettingsFile::write(std::string_view key, std::string_view value) {
  auto values = readAll(m_path);
  values[oneLine(key)] = oneLine(value);
  std::error_code ec;
  std::filesystem::path target(m_path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  std::string temp = m_path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const auto& [k, v] : values) out << k << '=' << v << '\n';
    out.flush();
    if (!out) return false;
  }
  std::filesystem::rename(temp, target, ec);
  return !ec;
}

} // namespace kav::platform
