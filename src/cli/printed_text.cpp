/*
 * Turns GBK text into printable one-line UTF-8, converting the whole text first and escaping it
 * byte by byte afterwards.
 */
#include "cli/printed_text.h"

#include "text/encoding.h"

namespace vk::cli {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string PrintedText(std::string_view gbk) {
  // Conversion comes first because the second byte of a GBK character may be 0x5C, which the
  // switch would escape as a backslash.
  const std::string utf8 = GbkToUtf8(gbk);
  std::string text;
  text.reserve(utf8.size());
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '\r': text += "\\r"; continue;
      case '\n': text += "\\n"; continue;
      case '\t': text += "\\t"; continue;
      case '\\': text += "\\\\"; continue;
      default: break;
    }
    // Bytes of multi-byte UTF-8 characters are 0x80 or above and pass through; ESC (0x1B) comes
    // out as \x1B.
    if (byte < 0x20 || byte == 0x7F) {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xF];
    } else {
      text.push_back(c);
    }
  }
  return text;
}

}  // namespace vk::cli
