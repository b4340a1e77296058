#include "lists/list_commands.h"

#include <string>

#include "text/text_routines.h"
#include "lists/list_layouts.h"
#include "lists/text_set.h"

namespace vk {

namespace {

// False when TrimText would return the text as it is: it neither starts nor
// ends with a byte of a half-width or full-width space (" ", GBK A1 A1). Most
// plates are not padded, and a million of them pass through here.
bool MayNeedTrimming(std::string_view text) {
  auto spaceByte = [](char byte) { return byte == ' ' || static_cast<unsigned char>(byte) == 0xA1; };
  return !text.empty() && (spaceByte(text.front()) || spaceByte(text.back()));
}

}  // namespace

void SelectAllRows(ListModel& list) { list.SetAllChecked(true); }

void InvertChecks(ListModel& list) { list.InvertAllChecks(); }

void DeleteCheckedPlates(ListModel& plates, ListUndo* undo) {
  plates.RewriteRows([](ListRow& row) { return !row.checked; }, undo);
}

void DeleteAllPlates(ListModel& plates, ListUndo* undo) {
  plates.RemoveAllRows(undo);
  plates.ClearCellColours();
}

void RemoveDuplicatePlates(ListModel& plates, ListUndo* undo) {
  TextSet seen(plates.RowCount());
  plates.RewriteRows([&seen](ListRow& row) {
    std::string& plate = row.texts[kPlateNumberColumn];
    std::string& note = row.texts[kNoteColumn];
    if (!seen.Insert({plate, "|", note})) return false;
    // The key only tells repeats apart; the kept row is read from its own
    // columns. Reading it back from the key would go wrong for a plate ending
    // in a lone GBK lead byte (an imported Latin-1 line), which swallows the
    // key's "|" as its trail byte.
    if (MayNeedTrimming(plate)) plate = TrimText(plate);
    if (note.find('|') != std::string::npos) {
      if (const int bar = FindText(note, "|"); bar > 0) note.resize(static_cast<std::size_t>(bar) - 1);
    }
    row.checked = false;
    return true;
  }, undo);
}

}  // namespace vk
