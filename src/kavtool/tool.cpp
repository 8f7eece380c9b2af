/*
 * Dispatches a kavtool command line and supplies the shared error report and option parser. run
 * reads leading --help, --version and -C options and finds the command by exact name in
 * commands(). It switches to the -C directory only for a command it found, and restores the
 * previous directory when the command returns. Commands wrap their arguments in Args, take their
 * flags and options out, then check what is left for unknown options and positionals.
 */
#include "kavtool/tool.h"

#include <cctype>
#include <filesystem>
#include <ostream>

#include "kavtool/version.h"

namespace kav::tool {

int fail(Context& ctx, std::string_view message) {
  ctx.err << "kavtool: " << message << '\n';
  return 1;
}

namespace {

void printHelp(std::ostream& out) {
  out << "usage: kavtool [-C DIR] COMMAND [ARGS...]\n"
         "       kavtool --help | --version\n\n"
         "  -C DIR     run in DIR (the game directory) instead of the current directory\n\n"
         "commands:\n";
  for (const Command& c : commands()) {
    std::string head = std::string(c.name);
    if (!c.usage.empty()) head += " " + std::string(c.usage);
    out << "  " << head;
    // A name plus usage shorter than 38 characters is padded so that every summary starts in the
    // same column; a longer one puts the summary on the next line, indented the same way.
    if (head.size() < 38)
      out << std::string(38 - head.size(), ' ');
    else
      out << "\n  " << std::string(38, ' ');
    out << c.summary << '\n';
  }
}

// Commands run in the game directory; the previous directory comes back
// afterwards so that an in-process caller is not left somewhere else.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& dir, std::error_code& ec) {
    m_previous = std::filesystem::current_path(ec);
    // The directory is only changed once the current one was read, so the destructor restores only
    // when there is a place to return to.
    if (!ec) std::filesystem::current_path(dir, ec);
    m_changed = !ec;
  }
  ~WorkingDirectory() {
    std::error_code ec;
    if (m_changed) std::filesystem::current_path(m_previous, ec);
  }

 private:
  std::filesystem::path m_previous;
  bool m_changed = false;
};

} // namespace

int run(std::span<const std::string> argv, std::ostream& out, std::ostream& err) {
  Context ctx{out, err};
  std::size_t i = 0;
  std::optional<std::string> dir;
  while (i < argv.size()) {
    const std::string& a = argv[i];
    // Options are read only before the command name: "-C x --help" still prints help, while "info
    // --help" goes to the command.
    if (a == "--help" || a == "-h" || a == "help") {
      printHelp(out);
      return 0;
    }
    if (a == "--version") {
      out << "kavtool " << kVersion << '\n';
      return 0;
    }
    if (a == "-C") {
      if (i + 1 >= argv.size()) return fail(ctx, "-C needs a directory");
      dir = argv[i + 1];
      i += 2;
      continue;
    }
    // The "-Cdir" form; a bare "-C" was handled by the branch above.
    if (a.size() > 2 && a.compare(0, 2, "-C") == 0) {
      dir = a.substr(2);
      ++i;
      continue;
    }
    break;
  }
  if (i >= argv.size()) {
    printHelp(err);
    return fail(ctx, "no command given");
  }
  const std::string& name = argv[i];
  for (const Command& c : commands()) {
    if (c.name != name) continue;
    // Kept in scope across c.run, so the previous directory comes back when the command returns.
    std::optional<WorkingDirectory> cwd;
    if (dir) {
      std::error_code ec;
      cwd.emplace(*dir, ec);
      if (ec) return fail(ctx, "cannot change to directory '" + *dir + "': " + ec.message());
    }
    return c.run(ctx, argv.subspan(i + 1));
  }
  return fail(ctx, "unknown command '" + name + "' (see kavtool --help)");
}

Args::Args(std::span<const std::string> args) : m_rest(args.begin(), args.end()) {}

bool Args::flag(std::string_view name) {
  for (auto it = m_rest.begin(); it != m_rest.end(); ++it) {
    // Arguments after "--" are never taken as flags.
    if (*it == "--") break;
    if (*it == name) {
      m_rest.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<std::string> Args::option(std::string_view name) {
  for (auto it = m_rest.begin(); it != m_rest.end(); ++it) {
    if (*it == "--") break;
    // A name given as the last argument has no value, so it is left in place and unknownOption
    // reports it later.
    if (*it == name && it + 1 != m_rest.end()) {
      std::string value = *(it + 1);
      m_rest.erase(it, it + 2);
      return value;
    }
    std::string prefix = std::string(name) + "=";
    // The name=value form is accepted only for names longer than two characters, so "-o=x" is not
    // split.
    if (name.size() > 2 && it->compare(0, prefix.size(), prefix) == 0) {
      std::string value = it->substr(prefix.size());
      m_rest.erase(it);
      return value;
    }
  }
  return std::nullopt;
}

std::vector<std::string> Args::positionals() const {
  std::vector<std::string> out;
  bool onlyPositionals = false;
  for (const auto& a : m_rest) {
    // Only the first "--" is dropped; any later one is kept as a positional.
    if (!onlyPositionals && a == "--") {
      onlyPositionals = true;
      continue;
    }
    out.push_back(a);
  }
  return out;
}

std::optional<std::string> Args::unknownOption() const {
  for (const auto& a : m_rest) {
    if (a == "--") break;
    // "-12" is a negative number, not an option.
    if (a.size() > 1 && a[0] == '-' && std::isdigit(static_cast<unsigned char>(a[1])) == 0)
      return a;
  }
  return std::nullopt;
}

} // namespace kav::tool
