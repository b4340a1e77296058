#pragma once
// A change to some fields of one stored row, made ready before the list's
// lock is taken (texts made compact, the colours' colouring looked up under
// the lock before any row changes), so the step that changes rows needs no
// memory and cannot fail. ListModel uses it for what a rewrite changes in the
// rows it keeps, and for what an undo gives those rows back.

#include <array>
#include <cstdint>
#include <memory>

#include "lists/row_colourings.h"
#include "lists/stored_row.h"

namespace vk {

// The fields of a row an edit changes, as bits of RowEdit::fields.
enum RowEditField : std::uint8_t {
  kEditChecked = 1,
  kEditValue = 2,
  kEditColours = 4,
  kEditFirstText = 8,  // kEditFirstText << the text's place in StoredRow::texts
};
inline constexpr std::uint8_t kEditAnyText = std::uint8_t((kEditFirstText << kStoredTexts) - kEditFirstText);

struct RowEdit {
  RowId id = kNoRow;
  std::uint8_t fields = 0;
  bool checked = false;
  int value = 0;
  struct Rewrite {
    std::array<CompactText, kStoredTexts> texts;
    RowColours colours;
    std::uint32_t colouring = RowColourings::kNone;
  };
  std::unique_ptr<Rewrite> rewrite;  // when a text or the colours change
};

// The edit with the same row and fields, and room for their present values
// (ApplyRowEdit fills them in). May throw when memory runs out.
RowEdit ReverseEditOf(const RowEdit& edit);

// Writes edit's fields into row; with `was`, made by ReverseEditOf(edit), the
// row's former values of those fields go into it (the texts are moved, not
// copied). colourings gives the colours of the row's former colouring.
// Needs no memory.
void ApplyRowEdit(RowEdit& edit, StoredRow& row, const RowColourings& colourings, RowEdit* was);

}  // namespace vk
