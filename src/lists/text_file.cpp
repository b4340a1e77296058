#include "lists/text_file.h"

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

}  // namespace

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
