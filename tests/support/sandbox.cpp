/*
 * Gives each test a fresh temporary directory and removes it on destruction, restoring the working
 * directory if `enter()` changed it. File helpers write binary files, creating parent folders, and
 * read them back as strings or bytes.
 */
#include "support/sandbox.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kav::test {
namespace fs = std::filesystem;

Sandbox::Sandbox() {
  // Shared by all sandboxes in the process; the process id separates concurrent test processes.
  static std::atomic<int> counter{0};
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate =
        base / ("kav-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // Returns false when the name already exists, so the loop tries the next counter value; after
    // 1000 failures the constructor throws.
    if (fs::create_directory(candidate, ec)) {
      m_path = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a sandbox directory");
}

Sandbox::~Sandbox() {
  std::error_code ec;
  // Every filesystem call here uses an error code so the destructor never throws, even when
  // entries are gone already.
  if (m_previousDir) fs::current_path(*m_previousDir, ec);
  // Give back write permission first: some tests make folders read-only.
  for (auto it = fs::recursive_directory_iterator(m_path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The root itself needs its permission back too, since the iterator only visits its contents.
  fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(m_path, ec);
}

void Sandbox::enter() {
  // Only the first call records the old directory, so calling `enter()` twice still restores the
  // original one.
  if (!m_previousDir) m_previousDir = fs::current_path();
  fs::current_path(m_path);
}

fs::path Sandbox::write(std::string_view name, std::string_view bytes) const {
  fs::path p = m_path / name;
  writeFile(p, bytes);
  return p;
}

fs::path Sandbox::write(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
  return write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void writeFile(const fs::path& path, std::string_view bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::string s = readFile(path);
  return {s.begin(), s.end()};
}

fs::path sampleGameDir() {
  // `KAV_BINARY_DIR` is a build-time macro; the path is returned whether or not the folder exists.
  return fs::path(KAV_BINARY_DIR) / "sample-game";
}

} // namespace kav::test
