#include "text/base64.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vk {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> MakeDecodeTable() {
  std::array<int, 256> table{};
  for (int& entry : table) {
    entry = kNotInAlphabet;
  }
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return table;
}

constexpr std::array<int, 256> kDecodeTable = MakeDecodeTable();

// Line breaks and spaces are what mail-style and pasted Base64 picks up; a
// lone "\r" or "\n" is not expected and is left in to end the decoding.
std::string StripSpacesAndLineBreaks(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    kept += text[i];
  }
  return kept;
}

}  // namespace

std::string DecodeBase64(std::string_view text) {
  const std::string cleaned = StripSpacesAndLineBreaks(text);
  std::string bytes;
  bytes.reserve(cleaned.size() / 4 * 3 + 3);
  for (std::size_t groupStart = 0; groupStart < cleaned.size(); groupStart += 4) {
    // Gather the group's sextets up to its first character outside the
    // alphabet (or the end of the text). A short group is the last one: a
    // stray character in the middle of the text ends the decoding there
    // rather than being skipped, since what follows is no longer aligned.
    std::uint32_t bits = 0;
    std::size_t valid = 0;
    while (valid < 4 && groupStart + valid < cleaned.size()) {
      const int sextet = kDecodeTable[static_cast<unsigned char>(cleaned[groupStart + valid])];
      if (sextet == kNotInAlphabet) {
        break;
      }
      bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
      ++valid;
    }
    bits <<= 6 * (4 - valid);
    // Four characters carry three bytes; each missing character costs one.
    const std::size_t produced = valid >= 2 ? valid - 1 : 0;
    for (std::size_t k = 0; k < produced; ++k) {
      bytes += static_cast<char>((bits >> (16 - 8 * k)) & 0xFF);
    }
    if (valid < 4) {
      break;
    }
  }
  return bytes;
}

std::string EncodeBase64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      bits <<= 8;
      if (k < count) {
        bits |= static_cast<unsigned char>(bytes[i + k]);
      }
    }
    for (std::size_t k = 0; k < 4; ++k) {
      text += k <= count ? kAlphabet[(bits >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return text;
}

}  // namespace vk
