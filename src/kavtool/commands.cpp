// The command table of kavtool. Each area keeps its commands in a file of its own
// (cmd_*.cpp) and adds them here.

#include "kavtool/commands.h"

namespace kav::tool {

// Returns a span over a function-local static array, built once on first call and living until the
// program exits, so the span stays valid for every caller. Each row gives a command name, its
// argument synopsis, a one-line description and the function that runs it; the synopsis and
// description are display text only.
std::span<const Command> commands() {
  // Several rows share a name and a handler (catalog, text, pff): each row documents one form of
  // the command, and the handler tells the forms apart from its own arguments, as cmdText does
  // with its verb. Since every row of a name shares its handler, the first row of that name
  // already reaches every form, and adding a form needs only one more row. Exit codes other than 0
  // and fail's are named in the descriptions, for example 2 for check-wac when a script cannot be
  // read.
  static const Command table[] = {
      {"sample-data", "OUTDIR [--source DATA_DIR]",
       "write the sample game (archives, catalogs, terrain, missions) into OUTDIR", cmdSampleData},
      {"catalog", "items [--json]",
       "list the item catalog (items.def) of the game directory, one record per line", cmdCatalog},
      {"catalog", "weapons [--json]",
       "list the weapon catalog (weapon.def) with display texts, one record per line", cmdCatalog},
      {"set-ext", "PATH EXT", "print PATH with its extension set to EXT", cmdSetExt},
      {"text", "compile SRC.txt OUT.bin", "compile a text table from its source", cmdText},
      {"text", "get FILE.bin SECTION KEY", "print one text of a table (exit 1 when missing)",
       cmdText},
      {"text", "dump FILE.bin", "print a whole table in the source format", cmdText},
      {"pff", "list ARCHIVE", "list an archive's entries: name, size, flags", cmdPff},
      {"pff", "extract ARCHIVE NAME [-o FILE]",
       "write an entry as loading gives it (descrambled) to FILE or stdout", cmdPff},
      {"pff", "pack OUT.pff FILE... [--scramble]",
       "pack files into an archive, scrambled when asked", cmdPff},
      {"def-scramble", "IN OUT", "write IN as a scrambled definition file (the game's key)",
       cmdDefScramble},
      {"bfc1", "[--unwrap] IN OUT", "wrap IN as a BFC1 block (or unwrap one)", cmdBfc1},
      {"resave", "IN.mis OUT.mis",
       "load a mission and save it again (view keys from the map view's start values)", cmdResave},
      {"info", "MISSION.mis [--json]",
       "print a mission's name, terrain and counts of items by class, events and lists", cmdInfo},
      {"export", "MISSION.mis [-o OUT.bms] [--stats]",
       "export a mission as a binary mission (with its log, tiles and asset listing)", cmdExport},
      {"describe-events", "MISSION.mis",
       "print every event with its described triggers and actions", cmdDescribeEvents},
      {"print-list", "groups|teleport|areatrig|waypoints MISSION.mis [-o OUT]",
       "print a numbered list as its editor's print button writes it (to stdout without -o)",
       cmdPrintList},
      {"print-events", "MISSION.mis [-o OUT] [--event N]",
       "print all events, or event N, as the events editor writes them", cmdPrintEvents},
      {"assets", "MISSION.mis", "write the asset listing (.ifl) next to the mission", cmdAssets},
      // The events editor's operations on whole events.
      {"edit-event", "IN.mis OUT.mis delete|up|down N | copy N BEFORE",
       "delete, move or copy an event as the events editor does, every reference kept",
       cmdEditEvent},
      {"xca", "compress|decompress --format huffman|lznt1 IN OUT [--size N]",
       "compress or decompress a file with LZ77+Huffman or LZNT1", cmdXca},
      {"height", "TERRAIN X Y",
       "print the ground height (16.16 units) of a terrain at X, Y (16.16 units)", cmdHeight},
      {"terrain-info", "TERRAIN [--json]",
       "print a terrain's definition, sector table, water level and maps-complete flag",
       cmdTerrainInfo},
      // The importers.
      {"import-bms", "IN.bms [-o OUT.mis]",
       "import a binary mission as NAME_imported.mis (and .til) beside it, heights on its terrain",
       cmdImportBms},
      {"import-ostara", "IN.opj|IN.opz [-o OUT.mis]",
       "import an Ostara project as NAME_imported.mis beside it, heights on its terrain",
       cmdImportOstara},
      // Fuzzing.
      {"fuzz-seeds", "OUTDIR",
       "write the seed inputs of the fuzz targets into OUTDIR/<target>/", cmdFuzzSeeds},
      // 3DI models and particle effects
      {"model-info", "NAME [--json]",
       "print a model's mesh kind, radius, levels, user points, collision model and bounding box",
       cmdModelInfo},
      {"effects", "[--json]", "list the particle-effect names of the game's *.ptl files",
       cmdEffects},
      {"render",
       "MISSION.mis -o OUT.png [--size WxH] [--center X,Y] [--zoom S] "
       "[--mode color|height|first-order] [--flags HEX] [--by type|side|layer] "
       "[--select SSN,...] [--collision]",
       "draw a mission's map as the editor's map view does and write it as PNG", cmdRender},
      // The 3D view.
      {"render3d",
       "MISSION.mis -o OUT.png [--size WxH] [--heading H] [--pitch P] [--zoom Z] [--solid] "
       "[--cut METRES] [--focus SSN] [--select SSN,...] [--collision]",
       "draw a mission's items as the editor's 3D view does and write it as PNG", cmdRender3D},
      {"prefs", "[FILE] [--json]",
       "print the editor's preferences (prefs.kav): settings by name, recent missions",
       cmdPrefs},
      // The WAC script checker.
      {"check-wac", "SCRIPT.wac [--mission M.mis] [--json]",
       "check a WAC script as the game compiles it (exit 2 when it cannot be read)", cmdCheckWac},
      // The mission's integrity check.
      {"check", "MISSION.mis [--json]",
       "check a mission before export: unknown types, SSNs, lists, event references, limits "
       "(exit 1 on errors, 2 when it cannot be read)",
       cmdCheck},
      {"autosave", "[on|off]",
       "print the editor's autosave switch (per-user settings), or set it for its next start",
       cmdAutosave},
      // The AI Link client.
      {"ailink", "REQUEST... [--no-stamp] [--path SOCKET] [--timeout MS]",
       "send one request to the running editor's AI Link and print its reply (exit 2 for err)",
       cmdAiLink},
  };
  // The span's size comes from the array's length (35 rows), so adding or removing a row needs no
  // other change here; each handler named in a row must be declared for this file to compile.
  return table;
}

} // namespace kav::tool
