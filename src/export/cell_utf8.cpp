/*
 * Converts a cell byte by byte: ASCII is copied, and a two-byte character is looked up by its
 * bytes and converted just the first time it appears.
 */
#include "export/cell_utf8.h"

#include "text/encoding.h"

namespace vk {

const std::string& CellUtf8::operator()(std::string_view gbk) {
  text_.clear();
  for (std::size_t at = 0; at < gbk.size();) {
    const auto byte = static_cast<unsigned char>(gbk[at]);
    if (byte < 0x80) {
      text_ += gbk[at++];
      continue;
    }
    if (GbkPairLength(gbk.substr(at)) != 2) {
      // Not a character of GBK: the converter's own rule for bad bytes.
      text_ = GbkToUtf8(gbk);
      return text_;
    }
    // Lead byte high, trail byte low: bytes B0 A1 give key 0xB0A1.
    const auto key = static_cast<std::uint16_t>((byte << 8) | static_cast<unsigned char>(gbk[at + 1]));
    auto it = characters_.find(key);
    if (it == characters_.end()) it = characters_.emplace(key, GbkToUtf8(gbk.substr(at, 2))).first;
    text_ += it->second;
    at += 2;
  }
  return text_;
}

}  // namespace vk
