// Describes event rows of any value, as a damaged or hand-edited mission file
// can hold them, and fills every value list and listing over a document with
// damaged counts and numbers: no row, code, count or number may read outside a
// table or reach a format with the wrong arguments.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "mission/document.h"
#include "mission/event_vocabulary.h"
#include "mission/listings.h"
#include "mission/services.h"
#include "text/sound_names.h"
#include "text/table_source.h"
#include "text/textbin.h"

namespace {

using namespace kav;
using namespace kav::mission;

// A few texts with placeholders of every kind, some of them deliberately wrong
// for their key (a translator's mistake must show as the failure text).
constexpr std::string_view kTexts = R"src(
[Triggers]
NULL = "none"
GROUP_NOT_AT_WAYPOINT = "g %d w %d n %d"
MISVAR_IS_LT = "v %d < %d"
CHANGE_GROUP = "group %d: %s"
PLAYPARTANIM_TO_S = "%s %d for %.2f s"
PLAYER_DLGDONE = "%s done"
PLAY_WAV_FILE_LIST = "play %s%s"
SUB_GOAL_NUM_WON = "won %d%s"
TARGET_SSN = "target %d (%d)"
GROUP_SEES_GROUP = "%s sees %s"
[Trigger Logic]
AND = " and"
[Write Event]
EVENT_NUMBER = "Event %i: %s\n"
TRIGGERS = "IF\n"
[WinConditions]
STRWINCOND000 = "first"
STRWINCOND-01 = "odd"
)src";

text::TextTablePtr compile(std::string_view source) {
  auto parsed = text::parseTableSource(source);
  if (!parsed) return nullptr;
  auto bytes = text::writeTable(*parsed);
  if (!bytes) return nullptr;
  return text::TextTablePtr(text::TextTable::parse(std::move(*bytes)).release());
}

class Catalog : public ItemCatalogSource {
 public:
  int indexOfId(int typeId) const override { return typeId == kTypeAreaTrigger ? 1 : 0; }
  std::optional<CatalogItemDefaults> itemDefaults(int) const override { return std::nullopt; }
  std::optional<CatalogItemNames> itemNames(int typeId) const override {
    if (typeId < 0 || typeId % 3 == 0) return std::nullopt;
    const std::string& name = names[typeId % 7];
    return CatalogItemNames{name, name, "husk", name, "", name};
  }
  std::string names[7] = {"NULL", "Tank", "tank", "", "null", "Soldier", "%s%n"};
};

std::int32_t value(FuzzedDataProvider& in) {
  // Small codes most of the time, any value sometimes.
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int32_t>(-2, 60)
                          : in.ConsumeIntegral<std::int32_t>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const text::TextTablePtr table = compile(kTexts);
  static const auto doc = std::make_unique<MissionDocument>();
  static const Catalog catalog;
  static const auto sounds = text::newSoundNameTable();
  setCatalog(&catalog);
  FuzzedDataProvider in(data, size);
  text::setEditorTable(in.ConsumeBool() ? table.get() : nullptr);

  // Every field read below is written first, so the document is not reset.
  auto& g = doc->general;
  g.hardwin = in.ConsumeIntegral<std::int8_t>();
  g.hardlose = in.ConsumeIntegral<std::int8_t>();
  for (auto& c : g.subgoals_win) c = in.ConsumeIntegral<std::int8_t>();
  setText(g.path, in.ConsumeRandomLengthString(300));
  // Counts as a damaged file could leave them.
  g.item_count = in.ConsumeIntegralInRange<std::int32_t>(-5, 60);
  g.event_count = in.ConsumeIntegralInRange<std::int32_t>(-5, 8);
  for (int i = 0; i < 60; ++i) {
    Item& item = doc->items[static_cast<std::size_t>(i)];
    item.type_id = value(in);
    item.item_class = in.ConsumeIntegralInRange(0, 11);
    item.catalog_index = in.ConsumeIntegralInRange(0, 2);
    item.wpnumber = value(in);
    item.id = value(in);
    setText(item.ai_textfile, in.ConsumeRandomLengthString(24));
  }
  for (int n : {1, 2, 3, 99})
    setText(doc->area_triggers[static_cast<std::size_t>(n)].description,
            in.ConsumeRandomLengthString(20));
  doc->waypoints[5].member_count = value(in);
  doc->area_triggers[7].used = value(in);
  for (int e = 0; e < 8; ++e) {
    Event& event = doc->events[static_cast<std::size_t>(e)];
    setText(event.name, in.ConsumeRandomLengthString(70));
    event.attrib = value(in);
    event.trigger_count = value(in);
    event.action_count = value(in);
    for (int r = 0; r < kEventRows; ++r) {
      auto& trigger = event.triggers[static_cast<std::size_t>(r)];
      auto& action = event.actions[static_cast<std::size_t>(r)];
      if (in.remaining_bytes() == 0) {
        // What an empty provider gives, without asking it some 2,000 times.
        trigger.fill(std::numeric_limits<std::int32_t>::min());
        action.fill(std::numeric_limits<std::int32_t>::min());
        continue;
      }
      for (auto& v : trigger) v = value(in);
      for (auto& v : action) v = value(in);
    }
  }

  const PageContext page{*doc, in.ConsumeBool() ? table.get() : nullptr,
                         in.ConsumeBool() ? sounds.get() : nullptr};
  // The input chooses what to exercise: the rows of one event (or an index
  // that is none), one value list and one listing. Doing all of them for every
  // input would spend the run on the same texts over and over.
  const int e = in.ConsumeIntegralInRange(-1, 8);
  for (int r = -1; r <= kEventRows; ++r) {
    (void)describeTrigger(page, e, r);
    (void)describeAction(page, e, r);
  }
  const Event& first = doc->events[0];
  for (const Trigger& t : first.triggers) {
    (void)triggerVariables(t[1], t[2]);
    (void)categoryName(t[1]);
    (void)conditionName(t[1], t[2]);
    (void)offeredConditions(t[1]);
  }
  for (const Action& a : first.actions) {
    (void)actionVariables(a);
    (void)actionTypeName(a[1]);
    (void)subtypeName(a[1], a[2]);
    (void)offeredSubtypes(a[1]);
  }
  // Mostly the lists made from the document and the tables (the long number
  // ranges are constants), sometimes any list number at all.
  const int pick = in.ConsumeIntegralInRange(0, static_cast<int>(ValueList::Times) + 2);
  (void)fillList(pick <= static_cast<int>(ValueList::Times)
                     ? static_cast<ValueList>(pick)
                     : static_cast<ValueList>(in.ConsumeIntegral<std::uint8_t>()),
                 page);
  const DateStamp stamp{value(in), value(in), value(in), value(in), value(in)};
  switch (in.ConsumeIntegralInRange(0, 5)) {
  case 0: (void)numberedListText(NumberedList::Groups, *doc, stamp); break;
  case 1: (void)numberedListText(NumberedList::TeleportTargets, *doc, stamp); break;
  case 2: (void)numberedListText(NumberedList::AreaTriggers, *doc, stamp); break;
  case 3: (void)numberedListText(NumberedList::Waypoints, *doc, stamp); break;
  case 4: (void)allEventsText(page, stamp); break;
  default: (void)assetListingText(*doc, textOf(g.path)); break;
  }
  setCatalog(nullptr);
  return 0;
}
