// The Item Attributes (170) and General Information (185) commands over the
// current page: what they open, what reaches the document, the undo history
// and the files the page is saved and exported to.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dialogs/general_info.h"
#include "dialogs/item_attributes.h"
#include "dialogs/map_colours_dialog.h"
#include "mapview/view_flags.h"
#include "mission/bms_format.h"
#include "mission/mis_format.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "shell/mission_files.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

namespace fs = std::filesystem;

class AttributeDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    ASSERT_TRUE(app.startup("", host));
    fake.messages.clear();
  }
  mission::Item& item(int index) { return app.document().items[static_cast<std::size_t>(index)]; }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
};

// A person's team, group and position edited through the dialog: the page is
// modified, the move is one undo step, and the saved text holds the values.
TEST_F(AttributeDialogsTest, EditingAPersonReachesTheSavedMission) {
  mission::MissionDocument& doc = app.document();
  const int soldier = doc.addItem(1000, 10 << 16, 20 << 16, 0);
  item(soldier).item_class = mission::kClassPerson;
  doc.addItem(1000, 0, 0, 0);
  app.currentPage().selection = {soldier};
  app.currentPage().modified = false;
  fake.queueDialog([](platform::DialogModel& model) {
    auto& dialog = static_cast<dialogs::ItemAttributesDialog&>(model);
    dialog.fields().team = 2;
    dialog.fields().group = 4;
    dialog.fields().x = {100, 0x8000};
    return dialog.ok();
  });
  EXPECT_TRUE(dispatcher.dispatch(cmd::EditItemAttributes));
  EXPECT_EQ(fake.dialogs, std::vector<std::string>{"ITEMATTRIB"});
  EXPECT_TRUE(app.currentPage().modified);
  EXPECT_EQ(item(soldier).team, 2);
  EXPECT_EQ(item(soldier).group_id, 4);
  EXPECT_EQ(item(soldier).position[0], 100 << 16 | 0x8000);
  EXPECT_EQ(item(1).team, 0);

  ASSERT_TRUE(writeMissionFile(app, 0, "edited.mis"));
  std::ifstream in("edited.mis", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("  team 2\r\n"), std::string::npos);
  EXPECT_NE(text.find("  group_id 4\r\n"), std::string::npos);
  EXPECT_NE(text.find("  position 6586368 1310720 0"), std::string::npos);

  // The placement is the recorded step; undo puts the position back.
  EXPECT_TRUE(undo(app));
  EXPECT_EQ(item(soldier).position[0], 10 << 16);
}

// Nothing opens for an empty selection; a map tile while the map shows tiles
// opens the Tile Select dialog instead.
TEST_F(AttributeDialogsTest, EmptySelectionAndMapTiles) {
  EXPECT_TRUE(dispatcher.dispatch(cmd::EditItemAttributes));
  EXPECT_TRUE(fake.dialogs.empty());

  mission::MissionDocument& doc = app.document();
  const int tile = doc.addItem(mission::kFirstMapTileType + 2, 0, 0, 0);
  item(tile).item_class = mission::kClassUtility;
  app.currentPage().selection = {tile};
  app.view().viewFlags |= mapview::kFlagTileShow;
  dispatcher.dispatch(cmd::EditItemAttributes);
  EXPECT_EQ(fake.dialogs, std::vector<std::string>{"Tile Select"});
  // Tiles hidden: the item attributes open on the tile.
  fake.dialogs.clear();
  app.view().viewFlags &= ~mapview::kFlagTileShow;
  dispatcher.dispatch(cmd::EditItemAttributes);
  EXPECT_EQ(fake.dialogs, std::vector<std::string>{"ITEMATTRIB"});
}

// Map colours set through General Information survive save, reopen and the
// binary export's header extension.
TEST_F(AttributeDialogsTest, MapColoursSurviveSaveReopenAndExport) {
  app.currentPage().modified = false;
  fake.queueDialog([](platform::DialogModel& model) {
    auto& info = static_cast<dialogs::GeneralInfoDialog&>(model);
    EXPECT_TRUE(info.hasMapColours());
    info.fields().fogColourOn = true;
    info.fields().fogColour = {10, 20, 30};
    info.openMapColours();
    return info.ok();
  });
  fake.queueDialog([](platform::DialogModel& model) {
    auto& colours = static_cast<dialogs::MapColoursDialog&>(model);
    colours.pick(tools::kSunColour, 0xFF8000);
    return colours.ok();
  });
  EXPECT_TRUE(dispatcher.dispatch(cmd::GeneralInformation));
  EXPECT_EQ(fake.dialogs, (std::vector<std::string>{"GENERALINFO", "MAPCOLOURS"}));
  EXPECT_TRUE(app.currentPage().modified);

  ASSERT_TRUE(writeMissionFile(app, 0, "colours.mis"));
  std::ifstream in("colours.mis", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The horizon follows the fog's tick and colour (10, 20, 30).
  EXPECT_NE(text.find("  weather_type 0\r\n  zel_env_flags 9\r\n  zel_env_sun 16744448\r\n"), std::string::npos);
  EXPECT_NE(text.find("  zel_env_horizon 660510\r\n"), std::string::npos);
  EXPECT_NE(text.find("  zel_env_horizon_fog 1\r\n"), std::string::npos);

  app.resetPage(0);
  EXPECT_EQ(app.mapColours().find(app.document()), nullptr);
  ASSERT_TRUE(readMissionFile(app, 0, "colours.mis"));
  ASSERT_TRUE(exportMissionBinary(app, 0, "colours.bms", false));
  std::ifstream bms("colours.bms", std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(bms)), std::istreambuf_iterator<char>());
  ASSERT_GT(file.size(), mission::bms::header::kMapColourExtension + 28);
  const std::uint8_t* block = file.data() + mission::bms::header::kMapColourExtension;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 4), "ZELE");
  EXPECT_EQ(block[4], 1);
  // The sun, the horizon tied to the fog (bit 3), the fog colour on (0x20);
  // the rows never ticked keep the grey they were shown with.
  EXPECT_EQ(block[5], 0x01 | 0x08 | 0x20);
  const std::uint8_t colours[15] = {0xFF, 0x80, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 10, 20, 30, 0x80, 0x80, 0x80};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(block[6 + i], colours[i]) << i;
  for (int i = 21; i < 28; ++i) EXPECT_EQ(block[i], 0) << i;
}

} // namespace
} // namespace kav::shell
