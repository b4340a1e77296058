#include "lists/list_commands.h"

#include <string>
#include <unordered_set>

#include "text/text_routines.h"
#include "lists/list_layouts.h"

namespace vk {

void SelectAllRows(ListModel& list) { list.SetAllChecked(true); }

void InvertChecks(ListModel& list) { list.InvertAllChecks(); }

void DeleteCheckedPlates(ListModel& plates) {
  plates.RewriteRows([](ListRow& row) { return !row.checked; });
}

void DeleteAllPlates(ListModel& plates) {
  plates.RemoveAllRows();
  plates.ClearCellColours();
}

void RemoveDuplicatePlates(ListModel& plates) {
  std::unordered_set<std::string> seen;
  seen.reserve(plates.RowCount());
  plates.RewriteRows([&seen](ListRow& row) {
    std::string& plate = row.texts[kPlateNumberColumn];
    std::string& note = row.texts[kNoteColumn];
    if (!seen.insert(plate + "|" + note).second) return false;
    // The key only tells repeats apart; the kept row is read from its own
    // columns. Reading it back from the key would go wrong for a plate ending
    // in a lone GBK lead byte (an imported Latin-1 line), which swallows the
    // key's "|" as its trail byte.
    plate = TrimText(plate);
    if (const int bar = FindText(note, "|"); bar > 0) note.resize(static_cast<std::size_t>(bar) - 1);
    row.checked = false;
    return true;
  });
}

}  // namespace vk
