/*
 * Carries out a prepared edit on a stored row and can collect the former values in a reverse edit,
 * whose Rewrite must already be allocated by then.
 */
#include "lists/row_edit.h"

#include <utility>

namespace vk {

RowEdit ReverseEditOf(const RowEdit& edit) {
  RowEdit reverse;
  reverse.id = edit.id;
  reverse.fields = edit.fields;
  if (edit.fields & (kEditAnyText | kEditColours)) reverse.rewrite = std::make_unique<RowEdit::Rewrite>();
  return reverse;
}

void ApplyRowEdit(RowEdit& edit, StoredRow& row, const RowColourings& colourings, RowEdit* was) {
  const std::uint8_t fields = edit.fields;
  if (was) {
    // Recorded whatever the fields say; the reverse edit's own bits decide whether they are used.
    was->checked = row.Checked();
    was->value = row.Value();
    if (fields & kEditColours) was->rewrite->colours = colourings.At(row.Colouring());
  }
  if (fields & kEditChecked) row.SetChecked(edit.checked);
  if (fields & kEditValue) row.SetValue(edit.value);
  if (fields & kEditColours) row.SetColouring(edit.rewrite->colouring);
  for (int slot = 0; slot < kStoredTexts; ++slot) {
    if (!(fields & (kEditFirstText << slot))) continue;
    // The old text has to leave before the next line overwrites it.
    if (was) was->rewrite->texts[slot] = std::move(row.texts[slot]);
    row.texts[slot] = std::move(edit.rewrite->texts[slot]);
  }
}

}  // namespace vk
