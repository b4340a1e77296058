#include "lists/list_commands.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// A row's key for "去除重复": plate, "|", note.
std::array<std::string_view, 3> KeyPieces(const ListRow& row) {
  return {row.texts[kPlateNumberColumn], "|", row.texts[kNoteColumn]};
}

// Rows ahead whose key's slot is asked for: about as many as the memory
// serves at once; further ahead only pushes earlier ones out of the cache.
constexpr std::size_t kLookAhead = 16;

// The key only tells repeats apart; the kept row is read from its own
// columns. Reading it back from the key would go wrong for a plate ending in
// a lone GBK lead byte (an imported Latin-1 line), which swallows the key's
// "|" as its trail byte.
void KeepFirstOfItsKey(ListRow& row) {
  std::string& plate = row.texts[kPlateNumberColumn];
  std::string& note = row.texts[kNoteColumn];
  if (MayNeedTrimming(plate)) plate = TrimText(plate);
  if (note.find('|') != std::string::npos) {
    if (const int bar = FindText(note, "|"); bar > 0) note.resize(static_cast<std::size_t>(bar) - 1);
  }
  row.checked = false;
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
  std::vector<TextSet::Key> keys;
  plates.RewriteRowBatches([&seen, &keys](std::span<ListRow> rows, std::span<bool> kept) {
    keys.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) keys[i] = TextSet::KeyOf(KeyPieces(rows[i]));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Each key meets a slot far from the last one: asking a few rows ahead
      // lets the memory come while the rows before are decided.
      if (i + kLookAhead < rows.size()) seen.Expect(keys[i + kLookAhead]);
      kept[i] = seen.Insert(KeyPieces(rows[i]), keys[i]);
      if (kept[i]) KeepFirstOfItsKey(rows[i]);
    }
  }, undo);
}

}  // namespace vk
