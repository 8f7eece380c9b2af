// The binary mission import on any bytes: validation, the embedded block and
// the conversion must never crash or read outside the file, and whatever the
// conversion writes must read back as a mission (so the editor can open it),
// with the height fix-ups finding their items. The second half of the input
// doubles as the tile file beside it. Seed it with exports of the sample game
// (kavtool export, with and without the embedded block).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "mission/bms_import.h"
#include "mission/mis_format.h"
#include "mission/services.h"
#include "platform/console_platform.h"

namespace {

using namespace kav::mission;

class Terrain : public TerrainSource {
 public:
  std::int32_t groundHeight(const MissionDocument&, std::int32_t x, std::int32_t y) const override {
    return static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(x) ^ static_cast<std::uint32_t>(y)) & 0xFFFFFu);
  }
  std::string firstEnvironmentFile() override { return {}; }
  void loadEnvironment(MissionDocument&) override {}
};

struct Setup {
  Terrain terrain;
  PageHooks pages;
  std::ostringstream sink;
  kav::platform::ConsolePlatform platform{sink};
  kav::platform::ScopedPlatform scope{platform};
  ScopedServices services{nullptr, &terrain, &pages};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup* setup = new Setup;
  const std::span<const std::uint8_t> file(data, size);
  const std::vector<StoredTile> tiles = readImportTiles(file.subspan(size / 2));
  const auto sections = validateBinaryMission(file);
  if (!sections) return 0;
  unpackEmbeddedMission(file, *sections);
  const auto conversion = convertBinaryMission(file, *sections, tiles);
  if (!conversion) return 0;
  MissionDocument& doc = *setup->doc;
  MisError error;
  if (!parseMission(doc, conversion->text, PageRole::Other, nullptr, &error)) {
    std::fprintf(stderr, "the converted mission does not read back: line %d: %s\n", error.line,
                 error.reason.c_str());
    std::abort();
  }
  applyBmsHeightFixups(doc, conversion->fixups);
  return 0;
}
