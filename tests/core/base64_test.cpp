/*
 * Checks Base64 encoding and decoding as pure string functions, with no state shared between
 * tests. Fixed vectors pin both directions, a table pins how decoding treats irregular text, and a
 * round trip covers the full byte range. Expected bytes are written out in the first two, so
 * matching errors in encoder and decoder can't cancel out.
 */
#include "text/base64.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The test vectors of RFC 4648, section 10.
struct Vector {
  const char* bytes;
  const char* text;
};
constexpr Vector kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, StandardVectorsEncodeAndDecode) {
  for (const Vector& v : kRfcVectors) {
    SCOPED_TRACE(v.bytes);
    EXPECT_EQ(vk::EncodeBase64(v.bytes), v.text);
    EXPECT_EQ(vk::DecodeBase64(v.text), v.bytes);
  }
}

TEST(Base64, DecodeSkipsSpacesAndLineBreaksAndStopsOutsideTheAlphabet) {
  struct Case {
    const char* what;
    std::string text;
    // A std::string, because the zero-byte row would compare as empty through a C string.
    std::string bytes;
  };
  const Case cases[] = {
      {"two padding characters", "QQ==", "A"},
      {"one padding character", "QUI=", "AB"},
      {"full group", "QUJD", "ABC"},
      {"spaces anywhere", " Q U J D ", "ABC"},
      {"CRLF between groups", "QUJD\r\nREVG", "ABCDEF"},
      {"CRLF inside a group", "QU\r\nI=", "AB"},
      {"spaces and CRLF together", "QUJD \r\n RE VG\r\n", "ABCDEF"},
      {"missing padding", "QQ", "A"},
      {"one character gives nothing", "Q", ""},
      {"empty", "", ""},
      {"only spaces", "  \r\n ", ""},
      {"decoding ends at padding", "QQ==QUI=", "A"},
      {"stray character starting a group", "QUJD!REVG", "ABC"},
      {"stray character inside a group", "QUJDRE!G", "ABCD"},
      {"lone line feed is not skipped", "QUJD\nREVG", "ABC"},
      {"lone carriage return is not skipped", "QUJD\rREVG", "ABC"},
      {"high bits and the last two alphabet characters", "+/+/", "\xFB\xFF\xBF"},
      {"byte 0xFF", "/w==", "\xFF"},
      {"zero bytes", "AAAA", std::string(3, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Malformed input yields the bytes completed so far, not an error: in "QUJDRE!G" the R and E
    // carry 12 bits, giving D and dropping four.
    EXPECT_EQ(vk::DecodeBase64(c.text), c.bytes);
  }
}

TEST(Base64, EveryByteValueRoundTripsAtEveryPaddingLength) {
  std::string all;
  for (int value = 0; value < 256; ++value) {
    all += static_cast<char>(value);
  }
  // Lengths 254, 255 and 256 end with two, one and no padding characters.
  for (std::size_t length : {all.size() - 2, all.size() - 1, all.size()}) {
    // Takes the tail, so 0xFF is always last; 254 = 84×3+2 bytes need one '=', 255 none and 256
    // two.
    const std::string bytes = all.substr(all.size() - length);
    const std::string text = vk::EncodeBase64(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(vk::DecodeBase64(text), bytes);

    // The same text wrapped at 76 characters, as mail and pasted data are.
    std::string wrapped;
    // 76 is a multiple of 4, so breaks fall between groups; the last line also ends in CRLF.
    for (std::size_t i = 0; i < text.size(); i += 76) {
      wrapped += text.substr(i, 76) + "\r\n";
    }
    EXPECT_EQ(vk::DecodeBase64(wrapped), bytes);
  }
}

}  // namespace
