#include "lists/text_file.h"

#include <algorithm>

#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A GBK text can pass as valid UTF-8 when its characters happen to read as
// two-byte sequences ("豫" is D4 A5, a valid UTF-8 pair), but a three-byte
// sequence needs two GBK characters in a row in a narrow byte range, which
// plate and segment lines never hold. A UTF-8 file with Chinese in it always
// has one.
bool LooksLikeUtf8(std::string_view bytes) {
  bool longSequence = false;
  for (unsigned char byte : bytes) {
    if (byte >= 0xE0) {
      longSequence = true;
      break;
    }
  }
  return longSequence && IsValidUtf8(bytes);
}

bool IsTextAscii(unsigned char byte) {
  return (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' ||
         byte == '\v';
}

// How many of the bytes belong to characters of a text in that encoding.
std::size_t TextBytes(std::string_view bytes, std::size_t (*multiByteLength)(std::string_view)) {
  std::size_t text = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      text += IsTextAscii(byte) ? 1 : 0;
      ++i;
    } else if (const std::size_t length = multiByteLength(bytes.substr(i)); length > 0) {
      text += length;
      i += length;
    } else {
      ++i;
    }
  }
  return text;
}

}  // namespace

bool LooksLikeText(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) return false;
  const std::size_t text = std::max(TextBytes(bytes, Utf8CharacterLength), TextBytes(bytes, GbkPairLength));
  return bytes.empty() || text * 2 > bytes.size();
}

std::string TextFileToGbk(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) return Utf8ToGbk(bytes.substr(kUtf8ByteOrderMark.size()));
  if (LooksLikeUtf8(bytes)) return Utf8ToGbk(bytes);
  return std::string(bytes);
}

std::vector<std::string> SplitFileLines(std::string_view text) {
  // Byte by byte: a split that walks GBK characters would take a stray lead
  // byte and the "\n" after it for one character and run two lines together.
  std::vector<std::string> lines = SplitBytes(text, "\n");
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

}  // namespace vk
