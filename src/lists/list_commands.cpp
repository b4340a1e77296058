#include "lists/list_commands.h"

#include <string>
#include <string_view>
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
    std::string key = row.texts[kPlateNumberColumn] + "|" + row.texts[kNoteColumn];
    if (!seen.insert(key).second) return false;
    // The kept row is read back from its key: the plate before the first "|",
    // trimmed, and the note after it up to the next "|" (the key always holds one).
    const int bar = FindText(key, "|");
    const std::string rest = key.substr(static_cast<std::size_t>(bar));
    const int nextBar = FindText(rest, "|");
    row.texts[kPlateNumberColumn] = TrimText(std::string_view(key).substr(0, static_cast<std::size_t>(bar) - 1));
    row.texts[kNoteColumn] = nextBar > 0 ? rest.substr(0, static_cast<std::size_t>(nextBar) - 1) : rest;
    row.checked = false;
    return true;
  });
}

}  // namespace vk
