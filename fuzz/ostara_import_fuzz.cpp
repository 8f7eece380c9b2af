// The Ostara project import on any bytes: the compressed form, the tag reader
// and the conversion must never crash, and whatever the conversion writes must
// read back as a mission (so the editor can open it), with the height
// fix-ups finding their items. Run with the dictionary
// fuzz/ostara_import.dict; seed it with a project and its compressed form.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "mission/mis_format.h"
#include "mission/ostara_import.h"
#include "mission/services.h"
#include "platform/console_platform.h"

namespace {

using namespace kav::mission;

// Types 1..9 have the graphic "m<type>"; even ones have a model whose ground
// point is off to the side.
class Catalog : public ItemCatalogSource {
 public:
  int indexOfId(int typeId) const override { return typeId > 0 && typeId < 10 ? typeId : 0; }
  std::optional<CatalogItemDefaults> itemDefaults(int typeId) const override {
    if (!indexOfId(typeId)) return std::nullopt;
    CatalogItemDefaults d;
    d.catalogIndex = typeId;
    d.typeClass = kClassBuilding;
    return d;
  }
  std::optional<CatalogItemNames> itemNames(int typeId) const override {
    if (!indexOfId(typeId)) return std::nullopt;
    CatalogItemNames n;
    n.graphic = kGraphics[typeId];
    return n;
  }

 private:
  static constexpr std::string_view kGraphics[10] = {"", "m1", "m2", "m3", "m4",
                                                     "m5", "m6", "m7", "m8", "m9"};
};

class Models : public ModelPointSource {
 public:
  std::optional<ModelPoint> userPoint(std::string_view model, std::string_view) override {
    if (model.size() < 2 || (model[1] - '0') % 2 != 0) return std::nullopt;
    return ModelPoint{(model[1] - '0') * 30000, -70000, 1000};
  }
};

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
  Catalog catalog;
  Models models;
  Terrain terrain;
  PageHooks pages;
  std::ostringstream sink;
  kav::platform::ConsolePlatform platform{sink};
  kav::platform::ScopedPlatform scope{platform};
  ScopedServices services{&catalog, &terrain, &pages};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup* setup = new Setup;
  const auto text = ostaraProjectText({data, size});
  if (!text || !isOstaraProject(*text)) return 0;
  const auto conversion = convertOstaraProject(*text, "fuzz\r\n.opj", setup->models);
  if (!conversion) return 0;
  MissionDocument& doc = *setup->doc;
  MisError error;
  if (!parseMission(doc, conversion->text, PageRole::Other, nullptr, &error)) {
    std::fprintf(stderr, "the converted mission does not read back: line %d: %s\n", error.line,
                 error.reason.c_str());
    std::abort();
  }
  applyMovedHeightFixups(doc, conversion->fixups);
  return 0;
}
