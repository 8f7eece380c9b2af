#pragma once
// The MIS text format: the editor's own "mission metafile", one key per line in
// sections, CR LF line ends. The writer and the reader are each other's inverse
// for every key the writer emits; the reader also takes the older keys and
// sections that earlier editors wrote.
//
// Saving never destroys a good file: the text is built in memory, written to a
// temporary file beside the target, checked, and only then renamed over it.
// Loading reads the whole file first; a file that cannot be read leaves the
// document as it was, a damaged one leaves it reset (nothing half-read stays).

#include <ctime>
#include <string>
#include <string_view>

#include "mission/document.h"

namespace kav::mission {

// The map view's position and zoom, which the file carries in the general
// information (viewx, viewy, viewz in map units, viewzoom in pixels per map
// unit) but which belong to the map view, not to the document.
struct MisView {
  int x = 0;
  int y = 0;
  int z = 0;
  float zoom = 0.001f;
};

// Why a text could not be read: the line (from 1; the line after the last for
// an unfinished section) and what was wrong there.
struct MisError {
  int line = 0;
  std::string reason;
};

// --- writing ---

// The whole file for `document` as saved at `savedAt` (local time). Brings the
// derived counts up to date and lowers every waccuracy1 above waccuracy2 in the
// document, as saving does; nothing else in the document changes.
std::string formatMission(MissionDocument& document, const MisView& view, const std::tm& savedAt);

// Saves `document` to `path`: a read-only target is reported with
// "OPENNING_READONLY" and refused; otherwise the text is written through a
// temporary file that replaces the target only when every byte is on disk, and
// a failure is reported with "CANT_SAVE_MISSION". False (with the reason in
// `error`) when nothing was replaced.
bool saveMission(MissionDocument& document, const std::string& path, const MisView& view,
                 std::string* error = nullptr);

// --- reading ---

// Resets `document` (as `role` says) and runs the key reader over `text`:
// sections, keys, aliases and older keys into the document, the view keys into
// `view`. False with `error` filled at the first syntax error; the document
// then holds what was read up to it. None of the steps after reading are done
// here (see loadMission).
bool parseMission(MissionDocument& document, std::string_view text, PageRole role, MisView* view,
                  MisError* error = nullptr);

// The steps after a successful parse: stores `path`, loads the terrain, places
// the map tiles again (a tile the tile manager refuses is deleted), gives every
// other item its catalog index and class, gives id-0 items fresh ids, and turns
// the absolute heights of height-locked items into heights above the ground.
void finishLoadedMission(MissionDocument& document, std::string_view path);

// Loads the mission at `path` (found like a game file: backslashes and any
// case) into `document`, which then names the file that was found. A read-only
// file is reported with "OPENNING_READONLY" and read all the same; a file that
// cannot be read or parsed is reported with "Error parsing MIS file" (caption
// "ERROR"). On any failure the document is left reset (nothing of it, or of a
// half-read file, remains to be saved under a name). The view keys go to
// `view` only on success.
bool loadMission(MissionDocument& document, const std::string& path, PageRole role,
                 MisView* view = nullptr, std::string* error = nullptr);

// Stores `path` as the document's path; a path too long for the field is not
// stored at all (a cut path would name another file), which leaves the mission
// unnamed so that the next save asks for a name.
void storeMissionPath(MissionDocument& document, std::string_view path);

} // namespace kav::mission
