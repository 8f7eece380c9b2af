#pragma once
// A throwaway directory for one test, removed with everything in it afterwards,
// plus small file helpers. `Sandbox::enter()` makes it the working directory for
// the test's lifetime (the game directory of the code under test).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::test {

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

  // Makes the sandbox the working directory until the sandbox goes away.
  void enter();

  // Writes a file below the sandbox (parent folders are created); returns its path.
  std::filesystem::path write(std::string_view name, std::string_view bytes) const;
  std::filesystem::path write(std::string_view name, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::filesystem::path m_path;
  std::optional<std::filesystem::path> m_previousDir;
};

std::string readFile(const std::filesystem::path& path);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The generated sample game directory of the build (empty until it exists).
std::filesystem::path sampleGameDir();

} // namespace kav::test
