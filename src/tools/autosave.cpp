/*
 * Builds the names of a page's copies and writes those copies, and keeps the autosave switch in
 * the settings store. copyBase takes the page's mission path without its extension, or for an
 * unsaved page the program folder plus the untitled name and page number; copyName adds part,
 * number and extension. savePass drives both names over the two pages through PageSource, first
 * rotating older copies, and skips any name isOwnFile matches. Autosave::tick runs the pass only
 * while the switch is on, no rescue runs and no modal box waits; readSwitch and toggle keep m_on
 * in step with the store.
 */
#include "tools/autosave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gamedata/maptile.h"
#include "mission/fixed_text.h"
#include "platform/fault.h"
#include "platform/platform.h"
#include "tools/crash_rescue.h"

namespace kav::tools {
namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// True when `name` is one of `own`: the same text, or the same file on disk
// (another spelling of its folder, a link).
bool isOwnFile(const std::string& name, const std::vector<std::string>& own) {
  struct stat target {};
  // When `name` does not exist yet, as with a rotation target, only the text comparison below can
  // match it.
  const bool exists = ::stat(name.c_str(), &target) == 0;
  for (const std::string& file : own) {
    // An empty entry names no file, so it is never compared.
    if (file.empty()) continue;
    if (file == name) return true;
    struct stat st {};
    // The device and inode pair identifies one file whatever path spelling or link reaches it.
    if (exists && ::stat(file.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino)
      return true;
  }
  return false;
}

// Moves copy `from` to `to`, replacing it; a missing `from` is no error.
void rotateCopy(const std::string& from, const std::string& to,
                const std::vector<std::string>& own) {
  // Either end being an own file stops the move: moving `from` would take the page's file away,
  // and moving onto `to` would replace it.
  if (isOwnFile(from, own) || isOwnFile(to, own)) return;
  std::rename(from.c_str(), to.c_str());
}

} // namespace

bool copyBase(platform::FixedText& out, const char* documentPath, const char* programFolder,
              int page) {
  out.clear();
  const std::size_t length = std::strlen(documentPath);
  if (length > 0) {
    // Too long gives no base at all rather than a cut one.
    if (length > kMaxBasePath) return false;
    // The extension starts at the last "." after the last separator.
    std::size_t component = 0;
    // `component` ends after the last separator or drive colon, so a dot in a folder name is never
    // taken as the extension: "/a.b/hill" keeps all of it.
    for (std::size_t i = 0; i < length; ++i)
      if (isSeparator(documentPath[i]) || documentPath[i] == ':') component = i + 1;
    std::size_t end = length;
    // "D:\maps\hill.v2.mis" stops at the last dot and gives "D:\maps\hill.v2"; with no dot the
    // whole path is the base.
    for (std::size_t i = length; i > component; --i) {
      if (documentPath[i - 1] == '.') {
        end = i - 1;
        break;
      }
    }
    out.add(std::string_view(documentPath, end));
  } else {
    // The folder up to and including its last separator.
    const std::size_t folderLength = std::strlen(programFolder);
    std::size_t folderEnd = 0;
    for (std::size_t i = 0; i < folderLength; ++i)
      if (isSeparator(programFolder[i])) folderEnd = i + 1;
    // The folder must stay strictly shorter than the limit, leaving room for the untitled name.
    if (folderEnd >= kMaxBasePath) return false;
    // Folder "/opt/kav/" and page 0 give "/opt/kav/Kav_untitled_page1"; folder "" gives that name
    // in the working directory.
    out.add(std::string_view(programFolder, folderEnd)).add(kUntitledName).addDecimal(page + 1);
  }
  // A base that did not fit the buffer is dropped, since a cut name would be another file's.
  if (out.cut()) {
    out.clear();
    return false;
  }
  return true;
}

std::optional<std::string> copyBase(std::string_view documentPath, std::string_view programFolder,
                                    int page) {
  const std::string path(documentPath), folder(programFolder);
  // The 64 bytes beyond the limit hold the untitled name and the page number.
  char buffer[kMaxBasePath + 64];
  platform::FixedText out(buffer, sizeof buffer);
  if (!copyBase(out, path.c_str(), folder.c_str(), page)) return std::nullopt;
  return std::string(out.c_str(), out.size());
}

std::string copyName(std::string_view base, std::string_view part, int number,
                     std::string_view extension) {
  std::string name;
  name.reserve(base.size() + part.size() + extension.size() + 4);
  name.append(base).append(part);
  // Number 0 gives "hill_crash.mis" rather than "hill_crash0.mis".
  if (number != 0) name += std::to_string(number);
  name.append(extension);
  return name;
}

int savePass(PageSource& pages, std::string_view part, int number, bool rotate,
             std::string* firstPath, AfterPage afterPage) {
  int saved = 0;
  bool tried = false;
  const std::string folder = pages.programFolder();
  const std::vector<std::string> own = pages.ownFiles();
  for (int p = 0; p < 2; ++p) {
    mission::MissionDocument* document = pages.document(p);
    if (!document || document->itemCount() == 0) continue;
    const auto base = copyBase(mission::textOf(document->general.path), folder, p);
    if (!base) continue;
    // With three copies, n=3 moves copy 2 onto 3, then n=2 moves 1 onto 2. Working downwards means
    // no copy is overwritten before it moves, and it frees slot 1.
    if (rotate) {
      for (std::string_view extension : {".mis", ".til"})
        for (int n = kAutosaveCopies; n >= 2; --n)
          rotateCopy(copyName(*base, part, n - 1, extension), copyName(*base, part, n, extension),
                     own);
    }
    // Set even when the write below fails, so a page that has items and a base but cannot be saved
    // yields -1.
    tried = true;
    const std::string mis = copyName(*base, part, number, ".mis");
    if (!isOwnFile(mis, own) && mission::saveMission(*document, mis, pages.view())) {
      // Only the first successful copy is reported.
      if (++saved == 1 && firstPath) *firstPath = mis;
    }
    // Runs whether or not the mission copy was written, and before the tile copy.
    if (afterPage) afterPage(p);
    const std::string til = copyName(*base, part, number, ".til");
    // An own tile file is neither written nor deleted.
    if (isOwnFile(til, own)) continue;
    const gamedata::TileManager* tiles = pages.tiles(p);
    if (tiles && tiles->tileCount() > 0)
      tiles->writeTil(til);
    else
      ::unlink(til.c_str());
  }
  if (saved > 0) return saved;
  return tried ? -1 : 0;
}

std::optional<std::int64_t> storedNumber(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  // At most 10 digits keeps the int64 free of overflow: "9999999999" is the largest.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  // "4294967295" passes and "4294967296" fails. Surrounding spaces or a plus sign fail earlier.
  if (value < INT32_MIN || value > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
  return value;
}

bool readAutosaveSwitch() {
  const auto stored = platform::host().readSetting(kAutosaveSettingKey);
  // A missing setting, or any text that is not a number, leaves the switch on.
  if (!stored) return true;
  const auto number = storedNumber(*stored);
  return !(number && *number == 0);
}

bool storeAutosaveSwitch(bool on) {
  return platform::host().writeSetting(kAutosaveSettingKey, on ? "1" : "0");
}

bool Autosave::toggle() {
  m_on = !m_on;
  // The store's result is ignored; the new state holds for this run either way.
  storeAutosaveSwitch(m_on);
  return m_on;
}

int Autosave::tick() {
  // Keeps the crash report's clock in step with summer time.
  platform::refreshLocalTimeOffset();
  // Halfway through a command (a modal box is up), the documents may be in
  // a state no file should show, such as the absolute heights of an export.
  if (!m_on || rescueState() != RescueState::Idle || platform::host().waitingForUser()) return 0;
  // Number 1 after rotation puts the newest copy in "_autosave1".
  return savePass(m_pages, kAutosavePart, 1, true);
}

} // namespace kav::tools
