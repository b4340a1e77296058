/*
 * Packs a row's cell colours into nine-byte entries and unpacks them again; columns without
 * colours take no space.
 */
#include "platform/sqlite/saved_colours.h"

namespace vk {

namespace {

constexpr std::size_t kEntryBytes = 9;

void PutColour(Colour colour, std::string& into) {
  // Low byte first on any machine: 0x00FF8040 becomes 40 80 FF 00.
  for (int shift = 0; shift < 32; shift += 8) into.push_back(static_cast<char>((colour >> shift) & 0xFF));
}

Colour TakeColour(const unsigned char* bytes) {
  return Colour(bytes[0]) | Colour(bytes[1]) << 8 | Colour(bytes[2]) << 16 | Colour(bytes[3]) << 24;
}

}  // namespace

std::string EncodeColours(const RowColours& colours) {
  std::string bytes;
  for (int c = 0; c < kMaxListColumns; ++c) {
    if (!colours[c]) continue;
    bytes.push_back(static_cast<char>(c));
    PutColour(colours[c]->text, bytes);
    PutColour(colours[c]->back, bytes);
  }
  return bytes;
}

RowColours DecodeColours(const unsigned char* bytes, std::size_t size) {
  RowColours colours;
  // Null bytes give no colours. With 20 bytes, entries at 0 and 9 are read and the last two are
  // ignored.
  for (std::size_t at = 0; bytes && at + kEntryBytes <= size; at += kEntryBytes) {
    const int column = bytes[at];
    if (column < kMaxListColumns) colours[column] = CellColour{TakeColour(bytes + at + 1), TakeColour(bytes + at + 5)};
  }
  return colours;
}

}  // namespace vk
