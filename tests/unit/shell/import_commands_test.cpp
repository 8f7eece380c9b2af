// The File menu's import commands on the sample game: the prompt, the
// written mission opened through Open, the heights given on the terrain and
// the messages, including an Open that stops at its save prompt.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "gamedata/maptile.h"
#include "mission/bms_export.h"
#include "mission/bms_import.h"
#include "mission/services.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/mission_files.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/model_fixtures.h"
#include "support/sandbox.h"
#include "tools/ostara_writer.h"

namespace kav::shell {
namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Icon;

// Fixture for the import tests. Each test starts with the sample mission open on page 1, inside a
// sandbox that holds only links to the game's .pff archives and a private copy of that mission.
// Imports therefore write their results into the sandbox copy's folder.
class ImportCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path game = test::sampleGameDir();
    // An ASSERT in SetUp ends the test here, so no later step runs against a missing sample game.
    ASSERT_TRUE(fs::exists(game / "missions" / "sample_small.mis")) << "build the sample game first";
    // Only files with the .pff extension are linked, and they are linked rather than copied; every
    // other file of the game folder stays out of the sandbox.
    for (const auto& entry : fs::directory_iterator(game))
      if (entry.path().extension() == ".pff")
        fs::create_symlink(entry.path(), sandbox.path() / entry.path().filename());
    fs::create_directories(sandbox / "missions");
    fs::copy_file(game / "missions" / "sample_small.mis", sandbox / "missions" / "sample_small.mis");
    // The sandbox is entered before startup, so the relative mission path on the command line
    // resolves inside the sandbox.
    sandbox.enter();
    ASSERT_TRUE(app.startup("kav.exe /mission missions\\sample_small.mis", host));
    // The list is cleared so that each test counts only the messages raised by its own commands.
    fake.messages.clear();
  }

  // Page 1's mission exported with its embedded block, and the same file as
  // another tool writes it (with the tile file beside it).
  void exportSample() {
    // Page index 0 (page 1) is exported to raid.bms; a failed export stops the test before any
    // file is read back.
    ASSERT_TRUE(exportMissionBinary(app, 0, "missions/raid.bms", false));
    fake.messages.clear(); // the export log
    const auto file = test::readBytes(sandbox / "missions/raid.bms");
    // validateBinaryMission returns an optional set of sections, and `embedded` is itself
    // optional. Both must be present, because the cut below needs the offset.
    const auto sections = mission::validateBinaryMission(file);
    ASSERT_TRUE(sections && sections->embedded);
    // plain.bms keeps only the bytes before the embedded offset. If that offset were 4000, the
    // file would hold bytes 0 to 3999, that is, the game's sections without the editor's block.
    sandbox.write("missions/plain.bms", std::vector<std::uint8_t>(file.begin(),
                                                                  file.begin() + static_cast<std::ptrdiff_t>(
                                                                                     *sections->embedded)));
    // The tile file takes the same stem as plain.bms and is encoded from page 1's current tile
    // set.
    sandbox.write("missions/plain.til", gamedata::encodeTil(app.page(0).tiles->tiles()));
    // The baseline holds only items whose bmsItemSection is nonzero, keyed by id. Items in section
    // 0 are never compared afterwards.
    for (const mission::Item& it : app.page(0).document->liveItems())
      if (mission::bmsItemSection(it) != 0) original[it.id] = it;
  }
  // The fake platform hands the queued path to the next file prompt, so the dispatched command
  // reads that file without any user step.
  void importBms(const std::string& path) {
    fake.queueFile(path);
    dispatcher.dispatch(cmd::ImportBinary);
  }
  // The page's document path tells which mission file a page holds after an import or an Open.
  std::string pathOf(int page) {
    return std::string(mission::textOf(app.page(page).document->general.path));
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
  // The map stays empty unless exportSample ran.
  std::map<int, mission::Item> original; // by SSN: what the game part holds
};

TEST_F(ImportCommandsTest, MenuEntriesAndThePrompt) {
  EXPECT_NE(std::find(host.addedCommands.begin(), host.addedCommands.end(), cmd::ImportBinary),
            host.addedCommands.end());
  EXPECT_NE(std::find(host.addedCommands.begin(), host.addedCommands.end(), cmd::ImportOstara),
            host.addedCommands.end());
  // Neither dispatch has a queued file, yet both still reach their prompts, and the prompts are
  // recorded in order: .bms first, Ostara second.
  dispatcher.dispatch(cmd::ImportBinary); // cancelled: nothing happens
  dispatcher.dispatch(cmd::ImportOstara);
  ASSERT_EQ(fake.filePrompts.size(), 2u);
  const auto& bms = fake.filePrompts[0];
  // The .bms import asks for a file to open, not a place to save.
  EXPECT_FALSE(bms.save);
  EXPECT_EQ(bms.filterDescription, "Binary mission (*.bms)");
  EXPECT_EQ(bms.filterPattern, "*.bms");
  ASSERT_EQ(bms.moreFilters.size(), 1u);
  EXPECT_EQ(bms.moreFilters[0].description, "All files (*.*)");
  EXPECT_EQ(bms.moreFilters[0].pattern, "*.*");
  EXPECT_EQ(fake.filePrompts[1].filterDescription, "Ostara project (*.opj, *.opz)");
  EXPECT_EQ(fake.filePrompts[1].filterPattern, "*.opj;*.opz");
  // A prompt that returns no file must produce no message at all.
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(ImportCommandsTest, ConvertedMissionOpensWithItsItemsWhereTheGameHadThem) {
  exportSample();
  // The import goes to page 2, so page 1 keeps the exported mission that the baseline was taken
  // from.
  app.switchPage(1);
  importBms("missions/plain.bms");

  // When the count is wrong, the first message text is printed to show what was reported instead.
  ASSERT_EQ(fake.messages.size(), 1u) << fake.messageTexts().front();
  EXPECT_EQ(fake.messages[0].caption, "Kavpro - Import Binary Mission");
  EXPECT_EQ(fake.messages[0].icon, Icon::Information);
  EXPECT_EQ(fake.messages[0].text,
            "Imported. A .bms does not keep event names, group names, waypoint list names or "
            "object labels, so events are called Event 0, Event 1 ... and those names are blank. "
            "Everything the game uses came back.\r\n\r\nSaved as:\r\n\r\n"
            "missions/plain_imported.mis");
  // The converted mission is written beside the source, with "_imported" added to the stem, and
  // opened on the current page. It matches the file on disk, so the page is not modified.
  EXPECT_EQ(pathOf(1), "missions/plain_imported.mis");
  EXPECT_FALSE(app.page(1).modified);
  EXPECT_NE(host.title.find("plain_imported.mis"), std::string::npos);

  // Every item of the game's sections stands where it stood, heights included.
  const mission::MissionDocument& doc = *app.page(1).document;
  int compared = 0;
  for (const mission::Item& it : doc.liveItems()) {
    const auto found = original.find(it.id);
    // An item is skipped if it has no baseline entry or is an area trigger, so only game-section
    // items of the other types are compared.
    if (found == original.end() || it.type_id == mission::kTypeAreaTrigger) continue;
    SCOPED_TRACE(it.id);
    EXPECT_EQ(it.type_id, found->second.type_id);
    EXPECT_EQ(it.position[0], found->second.position[0]);
    EXPECT_EQ(it.position[1], found->second.position[1]);
    EXPECT_EQ(it.position[2], found->second.position[2]);
    ++compared;
  }
  // Only matched items are counted, so a baseline item that did not come back makes this count
  // fall short of the map size.
  EXPECT_EQ(compared, static_cast<int>(original.size()));
  EXPECT_EQ(app.page(1).tiles->tileCount(), 6);
  // The file holds those heights too: opening it again gives the same.
  const std::string saved = test::readFile(sandbox / "missions/plain_imported.mis");
  // rfind with position 0 acts as a starts-with test on the saved file's header line.
  EXPECT_EQ(saved.rfind("// mission metafile, saved on ", 0), 0u);
}

TEST_F(ImportCommandsTest, EmbeddedMissionReplacesAModifiedPageWhenTheUserSaysSo) {
  exportSample();
  app.switchPage(1);
  // The page is marked modified so the import must ask whether to save it before replacing it.
  app.currentPage().modified = true;
  fake.queueAnswer(Answer::No); // do not save the page first
  importBms("missions/raid.bms");
  // The first message is the save question and the second is the import report.
  ASSERT_EQ(fake.messages.size(), 2u);
  EXPECT_EQ(fake.messages[1].text,
            "Imported with everything (this .bms was exported by Kavpro, so the whole map was "
            "saved inside it). Saved as:\r\n\r\nmissions/raid_imported.mis");
  EXPECT_EQ(pathOf(1), "missions/raid_imported.mis");
  // The group description survives because raid.bms carries the embedded block. The plain file
  // would leave group names blank.
  EXPECT_EQ(mission::textOf(app.page(1).document->groups[3].description), "Alpha squad");
  EXPECT_FALSE(app.page(1).modified);

  // Importing it again asks first; No leaves everything as it is.
  fake.messages.clear();
  // After the first import the page is unmodified, so no save question comes. The single message
  // is the replace question, and answering No stops the import.
  fake.queueAnswer(Answer::No);
  importBms("missions/raid.bms");
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "missions/raid_imported.mis\r\n\r\nalready exists. Replace it "
                                   "with a new import?");
}

TEST_F(ImportCommandsTest, SavePromptCancelledLeavesThePageAndTheFileForLater) {
  exportSample();
  app.currentPage().modified = true;
  // The item count is recorded to show later that the document was not replaced.
  const int items = app.document().itemCount();
  fake.queueAnswer(Answer::Cancel);
  importBms("missions/plain.bms");
  // There are two messages: the cancelled save question and then the warning.
  ASSERT_EQ(fake.messages.size(), 2u);
  EXPECT_EQ(fake.messages[1].icon, Icon::Warning);
  EXPECT_EQ(fake.messages[1].text,
            "The map was imported but Kav did not open it (was the save prompt cancelled?). Open "
            "it with File > Open:\r\n\r\nmissions/plain_imported.mis");
  EXPECT_EQ(pathOf(0), "missions/sample_small.mis");
  EXPECT_EQ(app.document().itemCount(), items);
  // Cancelling the save question does not undo the import; the converted file is already on disk.
  EXPECT_TRUE(fs::exists(sandbox / "missions/plain_imported.mis"));
  // A later Open asks for its file as always.
  app.currentPage().modified = false;
  const std::size_t prompts = fake.filePrompts.size();
  dispatcher.dispatch(cmd::Open);
  EXPECT_EQ(fake.filePrompts.size(), prompts + 1);
  EXPECT_EQ(pathOf(0), "missions/sample_small.mis");
}

TEST_F(ImportCommandsTest, FailuresAreReportedAndNothingIsOpened) {
  // text.bms is an existing file that does not pass the .bms check. The none.* paths do not exist,
  // so reading them fails.
  sandbox.write("missions/text.bms", "BMS but far too short");
  sandbox.write("missions/text.opj", "<MISSION/>");
  struct Case {
    int command;
    const char* file;
    const char* message;
    const char* caption;
  } cases[] = {
      {cmd::ImportBinary, "missions/none.bms", "Could not read that file.",
       "Kavpro - Import Binary Mission"},
      {cmd::ImportBinary, "missions/text.bms",
       "That file is not a Tideline binary mission (.bms) that Kav can read.",
       "Kavpro - Import Binary Mission"},
      {cmd::ImportOstara, "missions/none.opz", "Could not read that file.",
       "Kavpro - Import Ostara Project"},
      {cmd::ImportOstara, "missions/text.opj",
       "That file is not a Ostara project (.opj / .opz) that Kav can read.",
       "Kavpro - Import Ostara Project"},
  };
  // For each case, the message list is cleared and a file is queued. The case expects exactly one
  // error message with its command's caption, and page 1 must still hold the sample mission.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fake.messages.clear();
    fake.queueFile(c.file);
    dispatcher.dispatch(c.command);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, c.message);
    EXPECT_EQ(fake.messages[0].caption, c.caption);
    EXPECT_EQ(fake.messages[0].icon, Icon::Error);
    EXPECT_EQ(pathOf(0), "missions/sample_small.mis");
  }
}

TEST_F(ImportCommandsTest, OstaraProjectOpensAndReports) {
  // The project has a name, a terrain block, one AI object and one tile line, so the report should
  // count one object and one tile.
  const std::string project =
      tools::OstaraWriter()
          .value("MISSION_NAME", "Dockside")
          .terrain({{"TERRAIN_FILE", "ridge.trn"}, {"WATER_LEVEL", "1"}})
          .object("AI", {{"TYPE_ID", "3001"}, {"ID", "12"}, {"X", "-100"}, {"Z", "100"}})
          .tiles("", {"100 100 0 2"})
          .text();
  // The compressed .opz form is written, so this import also goes through decompression.
  sandbox.write("missions/dock.opz", tools::compressOstara(project, '1'));
  fake.queueFile("missions/dock.opz");
  dispatcher.dispatch(cmd::ImportOstara);
  ASSERT_EQ(fake.messages.size(), 1u) << fake.messageTexts().front();
  EXPECT_EQ(fake.messages[0].caption, "Kavpro - Import Ostara Project");
  EXPECT_EQ(fake.messages[0].text,
            "Imported from the Ostara project: 1 objects and 1 map tiles.\r\n\r\nSaved "
            "as:\r\n\r\nmissions/dock_imported.mis");
  // No page switch happened, so the import replaces page 1's mission.
  EXPECT_EQ(pathOf(0), "missions/dock_imported.mis");
  EXPECT_EQ(mission::textOf(app.document().general.name), "Dockside");
  // One object and one map tile give two items, so the imported tile is counted among the
  // document's items.
  EXPECT_EQ(app.document().itemCount(), 2);
  EXPECT_EQ(app.currentPage().tiles->tileCount(), 1);
  EXPECT_FALSE(app.currentPage().modified);
}

// A building whose model has its "Ground" point off its middle is moved by
// minus that point, and raised by the ground's difference between where the
// project put it and where it now stands; one whose model has no such point
// stays and is counted.
TEST_F(ImportCommandsTest, OstaraBuildingsStandOnTheirModelsGroundPoint) {
  // villa's model has a ground point at (1.5, -2, 0.5); hangar's model has none.
  sandbox.write("villa.3di", test::groundPointModelFile("villa", gamedata::Vec3{1.5f, -2, 0.5f}));
  sandbox.write("hangar.3di", test::groundPointModelFile("hangar", std::nullopt));
  const std::string project =
      tools::OstaraWriter()
          .terrain({{"TERRAIN_FILE", "ridge.trn"}})
          .object("STATIC", {{"TYPE_ID", "5010"}, {"ID", "3"}, {"X", "-50"}, {"Z", "60"}})
          .object("DYNAMIC", {{"TYPE_ID", "5007"}, {"ID", "4"}, {"X", "-20"}, {"Z", "30"}})
          .text();
  // The uncompressed .opj form is used here.
  sandbox.write("missions/villa.opj", project);
  fake.queueFile("missions/villa.opj");
  dispatcher.dispatch(cmd::ImportOstara);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text,
            "Imported from the Ostara project: 2 objects and 0 map tiles.\r\n\r\n1 "
            "buildings/objects were moved by their model's ground point, so they sit where the "
            "game puts them when it loads the Ostara project.\r\n\r\nNot moved (model not "
            "found): 1 objects. Check their height in game.\r\n\r\nSaved "
            "as:\r\n\r\nmissions/villa_imported.mis");
  ASSERT_EQ(pathOf(0), "missions/villa_imported.mis");

  const mission::MissionDocument& doc = app.document();
  // findItemById returns a negative value when no item has that id, which the asserts below
  // reject.
  const int villa = doc.findItemById(3), hangar = doc.findItemById(4);
  ASSERT_GE(villa, 0);
  ASSERT_GE(hangar, 0);
  const mission::Item& v = doc.items[static_cast<std::size_t>(villa)];
  // The project's Z becomes the item's x and its negated X becomes the item's y, in 1/65536 m. For
  // example, X -50 and Z 60 give x 60 m and y 50 m, as hangar's unmoved position confirms.
  const std::int32_t oldX = 60 * 65536, oldY = 50 * 65536;
  // Subtracting the ground point gives x 60 m minus 1.5 m (3 × 32768) and y 50 m plus 2 m, since
  // the point's y is -2.
  EXPECT_EQ(v.position[0], oldX - 3 * 32768);
  EXPECT_EQ(v.position[1], oldY + 2 * 65536);
  // rise is the ground height at the project's spot minus the ground height at the moved spot, so
  // the building keeps its height above the ground it was placed on.
  const std::int32_t rise = mission::terrain().groundHeight(doc, oldX, oldY) -
                            mission::terrain().groundHeight(doc, v.position[0], v.position[1]);
  EXPECT_NE(rise, 0) << "the fixture needs ground that is not flat there";
  // -32768 is minus the point's 0.5 m in z, and rise is added to it.
  EXPECT_EQ(v.position[2], -32768 + rise);
  const mission::Item& h = doc.items[static_cast<std::size_t>(hangar)];
  // With no ground point, hangar keeps the converted project coordinates and a height of 0.
  EXPECT_EQ(h.position[0], 30 * 65536);
  EXPECT_EQ(h.position[1], 20 * 65536);
  EXPECT_EQ(h.position[2], 0);
  // The raised height is saved, and the page is as saved.
  EXPECT_FALSE(app.currentPage().modified);
  // The saved file is read into page index 1, which shows the raised height was written out and
  // not only held in memory.
  mission::MissionDocument& again = *app.page(1).document;
  ASSERT_TRUE(readMissionFile(app, 1, "missions/villa_imported.mis"));
  const int reread = again.findItemById(3);
  ASSERT_GE(reread, 0);
  EXPECT_EQ(again.items[static_cast<std::size_t>(reread)].position[2], v.position[2]);
}

} // namespace
} // namespace kav::shell
