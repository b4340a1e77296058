#pragma once
// A row's cell colours as the store keeps them: for each cell that has colours
// of its own, its column (one byte), then its text and background colour
// (four bytes each, low byte first). A row without any: no bytes.

#include <cstddef>
#include <string>

#include "lists/list_row.h"

namespace vk {

std::string EncodeColours(const RowColours& colours);
// Entries that do not fit (a column out of range, a short tail) are left out.
RowColours DecodeColours(const unsigned char* bytes, std::size_t size);

}  // namespace vk
