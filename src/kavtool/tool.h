#pragma once
// kavtool: the headless command-line tool over the core. Every command is a
// function over a Context; `run` is what main() calls and what tests call in
// process.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::tool {

struct Context {
  std::ostream& out;
  std::ostream& err;
};

using CommandFn = int (*)(Context& ctx, std::span<const std::string> args);

struct Command {
  std::string_view name;
  std::string_view usage;   // arguments after the name, e.g. "list ARCHIVE"
  std::string_view summary; // one line for --help
  CommandFn run;
};

// Every command, in the order --help lists them.
std::span<const Command> commands();

// Runs a whole command line (without the program name). Returns the exit code:
// 0 on success, 1 on any error (reported on ctx.err as "kavtool: ...").
int run(std::span<const std::string> argv, std::ostream& out, std::ostream& err);

// Reports an error and returns 1, so commands can `return fail(ctx, "...")`.
int fail(Context& ctx, std::string_view message);

// Small option parser: flags and options are taken out wherever they stand, the
// rest are positionals. Unknown options are an error.
class Args {
 public:
  explicit Args(std::span<const std::string> args);

  bool flag(std::string_view name);
  std::optional<std::string> option(std::string_view name);
  // After all flags and options were taken: the first unknown option, if any.
  std::optional<std::string> unknownOption() const;
  // What is left once the flags and options were taken ("--" ends the options).
  std::vector<std::string> positionals() const;

 private:
  std::vector<std::string> m_rest;
};

} // namespace kav::tool
