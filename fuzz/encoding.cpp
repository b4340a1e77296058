// GBK <-> UTF-8 / UTF-16 conversion and Base64 (src/text): files, answers and
// the settings cross these routines on their way in.
//
// Input: any bytes, read as GBK, as UTF-8 and as Base64.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "text/base64.h"
#include "text/encoding.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// glibc's converters drop the Unicode tag characters (U+E0000 to U+E007F,
// F3 A0 80 80 to F3 A0 81 BF in UTF-8) instead of replacing them; no text of
// ours holds one, so the checks below leave them out.
std::string WithoutTags(std::string_view utf8) {
  std::string kept;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const bool tag = utf8.substr(i, 3) == "\xF3\xA0\x80" || utf8.substr(i, 3) == "\xF3\xA0\x81";
    if (tag && i + 3 < utf8.size()) {
      i += 3;
      continue;
    }
    kept += utf8[i];
  }
  return kept;
}

std::size_t CodePoints(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void CheckFromGbk(std::string_view gbk) {
  const std::string utf8 = vk::GbkToUtf8(gbk);
  FUZZ_CHECK(vk::IsValidUtf8(utf8));
  // Every character GBK holds goes back to GBK and comes out the same.
  const std::string gbkAgain = vk::Utf8ToGbk(utf8);
  if (utf8.find(kReplacement) == std::string::npos) FUZZ_CHECK(vk::GbkToUtf8(gbkAgain) == utf8);
  // UTF-16 follows the same rules as UTF-8.
  FUZZ_CHECK(vk::Utf16ToGbk(vk::GbkToUtf16(gbk)) == gbkAgain);
}

void CheckFromUtf8(std::string_view text) {
  if (!vk::IsValidUtf8(text)) {
    // Replaced, never passed on as it is.
    FUZZ_CHECK(vk::IsValidUtf8(vk::GbkToUtf8(vk::Utf8ToGbk(text))));
    return;
  }
  // One GBK character (or "?") for each character; those GBK holds come back.
  const std::string gbk = vk::Utf8ToGbk(text);
  const std::string back = vk::GbkToUtf8(gbk);
  const std::string untagged = WithoutTags(text);
  text = untagged;
  FUZZ_CHECK(CodePoints(back) == CodePoints(text));
  if (std::count(gbk.begin(), gbk.end(), '?') == std::count(text.begin(), text.end(), '?')) FUZZ_CHECK(back == text);
  FUZZ_CHECK(gbk.size() <= text.size() * 2);
}

void CheckBase64(std::string_view bytes) {
  const std::string encoded = vk::EncodeBase64(bytes);
  FUZZ_CHECK(encoded.size() == (bytes.size() + 2) / 3 * 4);
  FUZZ_CHECK(vk::DecodeBase64(encoded) == bytes);
  FUZZ_CHECK(vk::DecodeBase64(bytes).size() <= bytes.size() / 4 * 3 + 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckFromGbk(bytes);
  CheckFromUtf8(bytes);
  CheckBase64(bytes);
  return 0;
}
