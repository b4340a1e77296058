#include "lists/text_file.h"

#include <algorithm>

#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool HasByteFrom(std::string_view line, unsigned char least) {
  return std::any_of(line.begin(), line.end(), [least](char c) { return static_cast<unsigned char>(c) >= least; });
}

// The pieces of text between "\n" bytes, each without a "\r" at its end.
// Byte by byte: a split that walks GBK characters would take a stray lead
// byte and the "\n" after it for one character and run two lines together.
void ForEachPiece(std::string_view text, const std::function<void(std::string_view)>& take) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    take(line);
    if (last) break;
    start = end + 1;
  }
}

// A GBK text can pass as valid UTF-8 when its characters happen to read as
// two-byte sequences ("豫" is D4 A5, a valid UTF-8 pair), but a three-byte
// sequence needs two GBK characters in a row in a narrow byte range, which
// plate and segment lines never hold. A UTF-8 line with Chinese in it always
// has one. So a line votes UTF-8 when it is valid UTF-8 with such a
// sequence, GBK when it is not valid UTF-8 but valid GBK, and not at all
// otherwise (plain ASCII, two-byte sequences only, or text in neither).
bool FileReadsAsUtf8(std::string_view text) {
  std::size_t utf8Lines = 0, gbkLines = 0;
  ForEachPiece(text, [&](std::string_view line) {
    if (IsValidUtf8(line)) utf8Lines += HasByteFrom(line, 0xE0) ? 1 : 0;
    else gbkLines += IsGbkShaped(line) ? 1 : 0;
  });
  return utf8Lines > 0 && utf8Lines >= gbkLines;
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

std::size_t ForEachFileLine(std::string_view bytes, const std::function<void(std::string_view gbkLine)>& take) {
  const bool byteOrderMark = bytes.starts_with(kUtf8ByteOrderMark);
  if (byteOrderMark) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  const bool utf8 = byteOrderMark || FileReadsAsUtf8(bytes);
  std::size_t badLines = 0;
  std::string converted;
  ForEachPiece(bytes, [&](std::string_view line) {
    if (!(utf8 ? IsValidUtf8(line) : IsGbkShaped(line))) {
      ++badLines;
    } else if (utf8 && HasByteFrom(line, 0x80)) {
      converted = Utf8ToGbk(line);
      take(converted);
    } else {
      take(line);  // ASCII, or GBK as it is
    }
  });
  return badLines;
}

std::string BadLinesText() { return Gbk("行（编码无法识别）"); }

}  // namespace vk
