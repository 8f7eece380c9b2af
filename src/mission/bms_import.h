#pragma once
// Importing a binary mission (BMS) as an editable mission text (MIS) beside
// it. A file this editor exported carries the whole mission in its embedded
// block, which gives back the exact mission text and tile file; any other file
// (or one whose block cannot be used) is converted field by field, which
// brings back everything the game uses but no names, descriptions, colours,
// layers or teleport targets.
//
// The file comes from anyone: every size and count is checked against the
// file before anything is read, and the outputs are written through temporary
// files only once the import has succeeded, so a damaged file never leaves a
// half-written mission behind.
//
// Heights: the binary mission holds absolute heights, the mission text the
// converted items at z 0; the fix-up records returned here give the items
// their heights once the mission is open on its terrain
// (applyBmsHeightFixups).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mission/import_common.h"

namespace kav::mission {

// Largest file read (1 GB): a binary mission is never near it.
inline constexpr std::uint64_t kMaxBmsImportSize = 1ull << 30;

// Where the blocks of a binary mission lie, as the validation found them.
struct BmsSections {
  std::size_t loadout = 0, loadoutLength = 0;
  std::size_t availability = 0, availabilityLength = 0;
  std::size_t items = 0;     // the first record of item section 1
  std::size_t itemCount = 0; // all four sections
  std::size_t waypoints = 0, groups = 0, sounds = 0;
  std::size_t areaTriggers = 0, areaTriggerCount = 0;
  std::size_t events = 0; // the first event record, after the counts
  std::size_t eventCount = 0, triggerCount = 0, actionCount = 0;
  std::size_t triggerRows = 0, actionRows = 0;
  std::size_t areaEffects = 0; // the first record, after the count
  std::size_t areaEffectCount = 0;
  std::optional<std::size_t> extraLists; // the "ZELX" block
  std::optional<std::size_t> embedded;   // the "ZELK" block (the rest of the file)
};

// Checks that `file` is a binary mission this editor can read and finds its
// blocks; nothing when any size or count does not fit the file.
std::optional<BmsSections> validateBinaryMission(std::span<const std::uint8_t> file);

// The mission text and tile file of the embedded block, each exactly its
// stated size; nothing when the block is absent or cannot be used.
struct EmbeddedMission {
  std::string text;
  std::vector<std::uint8_t> tiles; // empty: the page had no tiles
};
std::optional<EmbeddedMission> unpackEmbeddedMission(std::span<const std::uint8_t> file,
                                                     const BmsSections& sections);

// A record of the tile file beside the binary mission, as stored (x and y
// with the file's offsets, the code with 4 and 7 exchanged).
struct StoredTile {
  std::int32_t x = 0, y = 0;
  std::uint8_t picture = 0;
  std::uint8_t code = 0;
  std::uint16_t layer = 0;
};
// The records of a tile file: nothing unless it is at least 16 bytes long and
// bytes 1..3 read "lit"; at most as many records as the header says and the
// file holds.
std::vector<StoredTile> readImportTiles(std::span<const std::uint8_t> file);

struct BmsConversion {
  std::string text;
  std::vector<BmsHeightFixup> fixups;
  int items = 0;        // item sections written
  int itemsLeftOut = 0; // beyond the document's item capacity
};
// Converts a validated file field by field, with the map tiles of `tiles`.
// Items beyond the document's capacity are left out (the mission could not
// be opened with them). Nothing when memory runs out.
std::optional<BmsConversion> convertBinaryMission(std::span<const std::uint8_t> file,
                                                  const BmsSections& sections,
                                                  std::span<const StoredTile> tiles);

// --- the whole import up to the written files ---

enum class BmsImportStatus {
  Embedded,         // the embedded mission was written
  Converted,        // the file was converted
  ReadFailed,       // "Could not read that file."
  NotBinaryMission, // the validation failed
  Declined,         // the output exists and the user did not agree to replace it
  WriteFailed,      // the conversion or a write failed
};

struct BmsImportOptions {
  // Ask before an existing output is replaced (the editor); kavtool replaces.
  bool askBeforeReplacing = true;
  // The mission output; empty: NAME_imported.mis beside the binary mission.
  // The tile output is always the mission output with the extension "til".
  std::string misPath;
};

struct BmsImportResult {
  BmsImportStatus status = BmsImportStatus::ReadFailed;
  std::string misPath, tilPath;
  std::vector<BmsHeightFixup> fixups; // after a conversion
  int items = 0, itemsLeftOut = 0;    // after a conversion
  std::string why;                    // the reason of a failure, for logs and kavtool
};

// Reads, validates and writes (steps before the imported mission is opened):
// the embedded mission when it can be used, else the conversion, whose tile
// output is a copy of the tile file beside the binary mission (or is removed
// when there is none).
BmsImportResult importBinaryMissionFiles(const std::string& bmsPath,
                                         const BmsImportOptions& options = {});

// The texts of the command (caption, failure messages, the report after
// opening); from the editor's text table.
std::string bmsImportCaption();
std::string bmsImportFailureText(BmsImportStatus status);
std::string bmsImportReport(bool embedded, const std::string& misPath);
std::string bmsImportNotOpenedText(const std::string& misPath);

} // namespace kav::mission
