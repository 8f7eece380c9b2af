/*
 * Records edits of selected items as command records, runs them, and inverts them for undo. Each
 * record keeps its items as index-plus-SSN pairs, and every run resolves them against the current
 * document, so edits still find their items after other records have shifted indices. Recording
 * drops the redo tail, appends the record and runs it through redo, while undo runs invert and
 * puts the page's modified flag back to its value before the record. Deletes keep copies of the
 * removed items and reinsert them at their old indices. Turns and placements keep placement
 * snapshots, and moves are undone by moving the negated deltas.
 */
#include "mission/history.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace kav::mission {

namespace {

// An item as its index and its SSN (the item's id) when recorded; the SSN lets the item be found
// again when the index has shifted.
struct Entry {
  int index;
  std::int32_t ssn;
};

// Negates through unsigned arithmetic, so the minimum int32 value wraps to itself instead of
// overflowing signed arithmetic; for example 5 becomes -5.
std::int32_t negate(std::int32_t v) {
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v));
}

} // namespace

struct CommandHistory::Record {
  EditType type = EditType::Move;
  std::int32_t dx = 0, dy = 0, dz = 0; // move
  int degrees = 0;                     // heading, pitch, roll
  Placement placement;                 // placement
  // mask, absolute and key are handed unchanged to the placement and move helpers on each run.
  int mask = 0;
  bool absolute = false;
  bool key = false;
  // The page's modified flag before this record first ran; undo restores it.
  bool modifiedBefore = false;
  // The items it applies to, in selection order (a delete: where the items
  // stood when it last ran).
  std::vector<Entry> selection;
  // A delete: the items as they were when it last ran, in selection order.
  std::vector<Item> deleted;
  // Turns and placements: the placements of the items it changed when it
  // last ran, with those items.
  std::vector<Entry> changed;
  // before[k] is the snapshot of the item in changed[k]; keepPlacements fills both together, so
  // their lengths always match.
  std::vector<PlacementSnapshot> before;
};

CommandHistory::CommandHistory() = default;
CommandHistory::~CommandHistory() = default;
CommandHistory::CommandHistory(CommandHistory&&) noexcept = default;
CommandHistory& CommandHistory::operator=(CommandHistory&&) noexcept = default;

// at() throws std::out_of_range when i is past the last record.
EditType CommandHistory::typeOf(std::size_t i) const {
  return m_records.at(i)->type;
}

void CommandHistory::clear() {
  m_records.clear();
  m_cursor = 0;
}

namespace {

// Looks items up by index, and by SSN where the index no longer holds it.
class Resolver {
 public:
  explicit Resolver(const MissionDocument& document) : m_document(document) {}
  // Keeps the index when it still holds the SSN; otherwise it builds an SSN map once, scanning
  // from the last item down so the lowest index wins for duplicate ids (ids 7,9,7 map 7 to 0). An
  // unknown SSN gives -1.
  int find(const Entry& e) {
    const int count = m_document.itemCount();
    if (e.index >= 0 && e.index < count &&
        m_document.items[static_cast<std::size_t>(e.index)].id == e.ssn)
      return e.index;
    if (!m_built) {
      m_built = true;
      for (int i = count - 1; i >= 0; --i)
        m_bySsn[m_document.items[static_cast<std::size_t>(i)].id] = i;
    }
    auto it = m_bySsn.find(e.ssn);
    return it == m_bySsn.end() ? -1 : it->second;
  }

 private:
  const MissionDocument& m_document;
  bool m_built = false;
  std::unordered_map<std::int32_t, int> m_bySsn;
};

// Entries that no longer resolve are dropped; the rest keep their order.
std::vector<int> resolveEntries(const MissionDocument& document, std::span<const Entry> entries) {
  Resolver resolver(document);
  std::vector<int> out;
  out.reserve(entries.size());
  for (const Entry& e : entries)
    if (int i = resolver.find(e); i >= 0) out.push_back(i);
  return out;
}

} // namespace

std::vector<int> CommandHistory::resolve(const MissionDocument& document,
                                         const Record& record) const {
  return resolveEntries(document, record.selection);
}

// Out-of-range and repeated indices are skipped, so selection {3,3,-1,2} over 4 items records
// entries for 3 and 2. With nothing left, the record is discarded and false is returned.
bool CommandHistory::record(PageEdit page, std::unique_ptr<Record> rec) {
  const int count = page.document.itemCount();
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  for (int index : page.selection) {
    if (index < 0 || index >= count || seen[static_cast<std::size_t>(index)]) continue;
    seen[static_cast<std::size_t>(index)] = true;
    rec->selection.push_back({index, page.document.items[static_cast<std::size_t>(index)].id});
  }
  if (rec->selection.empty()) return false;
  rec->modifiedBefore = page.modified;
  // Cutting to the cursor destroys every undone record, so redo is gone after a new edit.
  m_records.resize(m_cursor); // the redo tail goes
  m_records.push_back(std::move(rec));
  return redo(page);
}

bool CommandHistory::recordDelete(PageEdit page) {
  auto rec = std::make_unique<Record>();
  rec->type = EditType::Delete;
  return record(page, std::move(rec));
}

bool CommandHistory::recordMove(PageEdit page, std::int32_t dx, std::int32_t dy, std::int32_t dz,
                                bool absolute, bool key) {
  auto rec = std::make_unique<Record>();
  rec->type = EditType::Move;
  rec->dx = dx, rec->dy = dy, rec->dz = dz;
  rec->absolute = absolute;
  rec->key = key;
  return record(page, std::move(rec));
}

bool CommandHistory::recordHeading(PageEdit page, int degrees, bool absolute) {
  auto rec = std::make_unique<Record>();
  rec->type = EditType::Heading;
  rec->degrees = degrees;
  rec->absolute = absolute;
  return record(page, std::move(rec));
}

bool CommandHistory::recordPitch(PageEdit page, int degrees, bool absolute) {
  auto rec = std::make_unique<Record>();
  rec->type = EditType::Pitch;
  rec->degrees = degrees;
  rec->absolute = absolute;
  return record(page, std::move(rec));
}

bool CommandHistory::recordRoll(PageEdit page, int degrees, bool absolute) {
  auto rec = std::make_unique<Record>();
  rec->type = EditType::Roll;
  rec->degrees = degrees;
  rec->absolute = absolute;
  return record(page, std::move(rec));
}

bool CommandHistory::recordPlacement(PageEdit page, const Placement& placement, int mask,
                                     bool absolute) {
  auto rec = std::make_unique<Record>();
  rec->type = EditType::Placement;
  rec->placement = placement;
  rec->mask = mask;
  rec->absolute = absolute;
  return record(page, std::move(rec));
}

bool CommandHistory::redo(PageEdit page) {
  if (!canRedo()) return false;
  // The cursor moves past the record before it runs, so canUndo now covers it.
  Record& rec = *m_records[m_cursor++];
  execute(page, rec);
  page.modified = true;
  return true;
}

bool CommandHistory::undo(PageEdit page) {
  if (!canUndo()) return false;
  // After the decrement, m_cursor is this record's own index, which the SSN rewrite in invert
  // relies on.
  Record& rec = *m_records[--m_cursor];
  invert(page, rec);
  page.modified = rec.modifiedBefore;
  return true;
}

void CommandHistory::execute(PageEdit page, Record& rec) {
  MissionDocument& doc = page.document;
  // Resolved afresh on each run, so a redo follows items that other undos have moved.
  const std::vector<int> items = resolve(doc, rec);
  // Snapshots are retaken on every run, so undo restores the placements from just before the
  // latest run.
  auto keepPlacements = [&] {
    rec.changed.clear();
    rec.before.clear();
    rec.changed.reserve(items.size());
    rec.before.reserve(items.size());
    for (int i : items) {
      const Item& item = doc.items[static_cast<std::size_t>(i)];
      rec.changed.push_back({i, item.id});
      rec.before.push_back(snapshotOf(item));
    }
    // A turn of map tiles moves every selected tile about their common centre.
  };
  switch (rec.type) {
  case EditType::Delete: {
    // Where the items stand now is where their undo puts them back.
    rec.selection.clear();
    rec.deleted.clear();
    for (int i : items) {
      rec.selection.push_back({i, doc.items[static_cast<std::size_t>(i)].id});
      rec.deleted.push_back(doc.items[static_cast<std::size_t>(i)]);
    }
    doc.deleteItems(items);
    followRemoval(page.selection, items);
    break;
  }
  case EditType::Move:
    // Moves keep no snapshot; undo moves the same items by the negated deltas with the same flags.
    moveSelection(doc, page.tiles, items, rec.dx, rec.dy, rec.dz, rec.absolute, rec.key);
    break;
  case EditType::Heading:
    keepPlacements();
    turnSelection(doc, page.tiles, items, rec.degrees, rec.absolute, false);
    break;
  case EditType::Pitch:
    keepPlacements();
    pitchSelection(doc, page.tiles, items, rec.degrees, false);
    break;
  case EditType::Roll:
    keepPlacements();
    rollSelection(doc, items, rec.degrees);
    break;
  case EditType::Placement:
    keepPlacements();
    setPlacement(doc, page.tiles, items, rec.placement, rec.mask, rec.absolute);
    break;
  }
}

void CommandHistory::invert(PageEdit page, Record& rec) {
  MissionDocument& doc = page.document;
  switch (rec.type) {
  case EditType::Delete: {
    // Put back in rising index order, so that every copy lands on the index it
    // had, whatever order the items were selected in.
    std::vector<std::size_t> order(rec.deleted.size());
    // Sorts positions by recorded index, stably, so equal indices keep selection order; indices 5
    // then 2 give order {1,0}, inserting 2 before 5.
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return rec.selection[a].index < rec.selection[b].index;
    });
    // SSNs currently in the document, used to spot a copy whose id has been taken meanwhile.
    std::unordered_set<std::int32_t> live;
    live.reserve(static_cast<std::size_t>(doc.itemCount()));
    for (const Item& item : doc.liveItems()) live.insert(item.id);
    // next only grows past every reinserted id, so a fresh id never repeats one just put back.
    std::int32_t next = doc.nextSsn();
    for (std::size_t k : order) {
      Item copy = rec.deleted[k];
      Entry& entry = rec.selection[k];
      if (live.count(copy.id)) {
        // Another item took the SSN meanwhile: the copy gets a fresh one, and
        // the records up to this one (made while the item was there) follow it.
        const std::int32_t old = copy.id;
        copy.id = next++;
        rec.deleted[k].id = copy.id;
        // Rewrites records 0 through this one; records past the cursor keep the old SSN.
        for (std::size_t r = 0; r <= m_cursor && r < m_records.size(); ++r) {
          for (Entry& e : m_records[r]->selection)
            if (e.ssn == old) e.ssn = copy.id;
          for (Entry& e : m_records[r]->changed)
            if (e.ssn == old) e.ssn = copy.id;
        }
      }
      // An index beyond the current count becomes the end: index 10 with 6 items inserts at 6.
      const int at = std::clamp(entry.index, 0, doc.itemCount());
      // A failed insertion skips the copy, leaving its entry, the live set and the page selection
      // as they were.
      if (!insertItemAt(doc, page.tiles, at, copy)) continue;
      live.insert(copy.id);
      // The entry takes the landing index, so a later redo of the delete resolves the item there
      // first.
      entry.index = at;
      if (copy.id >= next) next = copy.id + 1;
      followInsertion(page.selection, at);
    }
    break;
  }
  case EditType::Move: {
    const std::vector<int> items = resolve(doc, rec);
    moveSelection(doc, page.tiles, items, negate(rec.dx), negate(rec.dy), negate(rec.dz),
                  rec.absolute, rec.key);
    break;
  }
  case EditType::Heading:
  case EditType::Pitch:
  case EditType::Roll:
  case EditType::Placement: {
    // Only items still found get their snapshot back; vanished ones are skipped.
    Resolver resolver(doc);
    for (std::size_t k = 0; k < rec.changed.size(); ++k)
      if (int i = resolver.find(rec.changed[k]); i >= 0)
        restoreSnapshot(doc, page.tiles, i, rec.before[k]);
    break;
  }
  }
}

} // namespace kav::mission
