#pragma once
// The command history of one page. The edits that move, turn, pitch, roll,
// re-place or delete the selected items are never applied directly: each is
// recorded (with the selection it applies to and the page's modified flag),
// appended after the cursor (dropping the redo tail) and then executed by the
// same redo step that a later redo runs. Undo applies the inverse and puts
// back the modified flag of the moment of recording.
//
// Records name items by index and SSN. An index that no longer holds the
// recorded SSN (an unrecorded cut, the export's sort) is looked up by SSN; an
// item that is gone is skipped. So an undo or redo never reaches an item slot
// beyond the live items, and never changes an item the record did not name.
// What cannot be inverted exactly (turns truncate positions, angles wrap at
// 360) is undone from the placements saved when the record last ran, so that
// undo gives the document back byte for byte.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gamedata/maptile.h"
#include "mission/document.h"
#include "mission/edit_ops.h"

namespace kav::mission {

// What the history works on: a page's document, selection, tiles and flag.
struct PageEdit {
  MissionDocument& document;
  std::vector<int>& selection;
  gamedata::TileManager* tiles;
  bool& modified;
};

enum class EditType : std::int32_t { Delete = 1, Move = 2, Heading = 3, Placement = 4, Pitch = 5, Roll = 6 };

class CommandHistory {
 public:
  CommandHistory();
  ~CommandHistory();
  CommandHistory(CommandHistory&&) noexcept;
  CommandHistory& operator=(CommandHistory&&) noexcept;

  // Each records the edit for the page's current selection and runs it; false
  // (nothing recorded, nothing changed) when the selection is empty.
  bool recordDelete(PageEdit page);
  bool recordMove(PageEdit page, std::int32_t dx, std::int32_t dy, std::int32_t dz, bool absolute,
                  bool key);
  bool recordHeading(PageEdit page, int degrees, bool absolute);
  bool recordPitch(PageEdit page, int degrees, bool absolute);
  bool recordRoll(PageEdit page, int degrees, bool absolute);
  bool recordPlacement(PageEdit page, const Placement& placement, int mask, bool absolute);

  // False when there is nothing to undo or redo. The page's selection is the
  // same afterwards (following the items that a delete or its undo moved).
  bool undo(PageEdit page);
  bool redo(PageEdit page);
  bool canUndo() const { return m_cursor > 0; }
  bool canRedo() const { return m_cursor < m_records.size(); }

  // Forgets every record (adding an item, a new mission).
  void clear();
  // Records held, and how many of them have run (the rest are the redo tail).
  std::size_t size() const { return m_records.size(); }
  std::size_t cursor() const { return m_cursor; }
  // The type of record `i` (0 the oldest).
  EditType typeOf(std::size_t i) const;

 private:
  struct Record;
  bool record(PageEdit page, std::unique_ptr<Record> record);
  void execute(PageEdit page, Record& record);
  void invert(PageEdit page, Record& record);
  std::vector<int> resolve(const MissionDocument& document, const Record& record) const;

  std::vector<std::unique_ptr<Record>> m_records;
  std::size_t m_cursor = 0; // records [0, cursor) have run
};

} // namespace kav::mission
