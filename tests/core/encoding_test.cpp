/*
 * Checks the conversions between UTF-8, GBK and UTF-16 and the strict UTF-8 check, mostly against
 * bytes written out by hand, so that two converters with the same mistake cannot confirm each
 * other. Known texts go through each direction first, then tables of damaged input. Bad GBK turns
 * into U+FFFD, while anything that cannot be written in GBK turns into "?", since GBK has no
 * U+FFFD. The last test converts long texts, on one thread and then on four at once.
 */
#include "text/encoding.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string kReplacementUtf8 = "\xEF\xBF\xBD";

// Pairs taken from the code page 936 table.
struct KnownText {
  const char* what;
  std::string utf8;
  std::string gbk;
  std::u16string utf16;
};

std::vector<KnownText> KnownTexts() {
  // The euro row writes "\x80" and "5" as two literals because a hex escape takes in all hex
  // digits that follow it: "\x805" would be read as one number too large for a char.
  return {
      {"ASCII", "abc 123", "abc 123", u"abc 123"},
      {"Chinese", "中文", "\xD6\xD0\xCE\xC4", u"中文"},
      {"plate with region", "广东-粤O", "\xB9\xE3\xB6\xAB-\xD4\xC1O", u"广东-粤O"},
      {"euro sign is the single byte 0x80", "€5", "\x80" "5", u"€5"},
      {"full-width space", "　", "\xA1\xA1", u"　"},
      {"middle dot", "·", "\xA1\xA4", u"·"},
      {"empty", "", "", u""},
  };
}

TEST(Encoding, KnownTextsConvertBothWays) {
  for (const KnownText& k : KnownTexts()) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(vk::Utf8ToGbk(k.utf8), k.gbk);
    // Gbk() must give the same bytes as Utf8ToGbk(), since other tests build their expected values
    // with it.
    EXPECT_EQ(vk::Gbk(k.utf8), k.gbk);
    EXPECT_EQ(vk::GbkToUtf8(k.gbk), k.utf8);
    EXPECT_EQ(vk::GbkToUtf16(k.gbk), k.utf16);
    EXPECT_EQ(vk::Utf16ToGbk(k.utf16), k.gbk);
  }
}

TEST(Encoding, GbkLiteralHasOneOrTwoBytesPerCharacterAndRoundTrips) {
  const std::string plate = vk::Gbk("广东-粤O");
  // Three Chinese characters of two bytes each, plus "-" and "O": 6 + 2 = 8.
  EXPECT_EQ(plate.size(), 8u);
  EXPECT_EQ(vk::GbkToUtf8(plate), "广东-粤O");
  EXPECT_EQ(vk::GbkToUtf16(vk::Gbk("北京-京A")), u"北京-京A");
}

// A bad byte costs one U+FFFD and conversion goes on with the next byte. In "\x81,x" the comma
// cannot be a second byte, so only 81 is replaced and the comma is kept. A2 A0 is a well-formed
// pair without a mapping and is replaced as a whole.
TEST(Encoding, InvalidGbkBecomesReplacementCharacter) {
  struct Case {
    const char* what;
    std::string gbk;
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"0xFF is never a character", "a\xFF" "b", "a" + kReplacementUtf8 + "b", u"a\uFFFDb"},
      {"truncated at the end", "a\x81", "a" + kReplacementUtf8, u"a\uFFFD"},
      {"lead byte before ASCII keeps the ASCII", "\x81,x", kReplacementUtf8 + ",x", u"\uFFFD,x"},
      // The user-defined area has no mapping here: the well-formed pair is
      // one unknown character, not two.
      {"unmapped pair", "a\xA2\xA0" "b", "a" + kReplacementUtf8 + "b", u"a\uFFFDb"},
      {"conversion resumes after a bad byte", "\xD6\xD0\xFF\xCE\xC4", "中" + kReplacementUtf8 + "文",
       u"中\uFFFD文"},
      {"consecutive bad bytes", "\xFF\xFF", kReplacementUtf8 + kReplacementUtf8, u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::GbkToUtf8(c.gbk), c.utf8);
    EXPECT_EQ(vk::GbkToUtf16(c.gbk), c.utf16);
  }
}

TEST(Encoding, Utf8ToGbkReplacesInvalidAndUnmappableWithQuestionMark) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string gbk;
  };
  const Case cases[] = {
      {"emoji GBK lacks", "a😀b", "a?b"},
      {"replacement character itself", "\xEF\xBF\xBD", "?"},
      {"stray continuation byte", "a\x80" "b", "a?b"},
      {"byte never in UTF-8", "\xFF", "?"},
      {"truncated three-byte character is one replacement", "\xE4\xB8" "a", "?a"},
      {"truncated four-byte character is one replacement", "\xF0\x9F\x98" "x", "?x"},
      {"truncated at the end", "\xE4\xB8", "?"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"overlong three-byte form", "\xE0\x80\xAF", "???"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"valid text around an invalid byte", "中\xFF文", "\xD6\xD0?\xCE\xC4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::Utf8ToGbk(c.utf8), c.gbk);
  }
}

// A surrogate pair is one character and gives one "?", so the four units of "x😀y" become three
// bytes. In the wrong order the two halves are unpaired and give one "?" each.
TEST(Encoding, Utf16ToGbkReplacesUnpairedSurrogatesAndUnmappable) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string gbk;
  };
  const Case cases[] = {
      {"lone high surrogate inside", std::u16string{u'a', char16_t{0xD800}, u'b'}, "a?b"},
      {"lone high surrogate at the end", std::u16string{u'a', char16_t{0xDBFF}}, "a?"},
      {"lone low surrogate", std::u16string{char16_t{0xDC00}, u'b'}, "?b"},
      {"reversed pair", std::u16string{char16_t{0xDC00}, char16_t{0xD800}}, "??"},
      {"paired emoji is one character", u"x😀y", "x?y"},
      {"Chinese", u"京A", "\xBE\xA9" "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::Utf16ToGbk(c.utf16), c.gbk);
  }
}

// The rows sit on both sides of each limit: F4 8F BF BF is U+10FFFF and passes, F4 90 80 80 is one
// further and fails. GBK text fails here because D6 announces a two-byte character and D0 is no
// continuation byte.
TEST(Encoding, IsValidUtf8IsStrict) {
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII", "abc", true},
      {"Chinese", "中文", true},
      {"emoji", "😀", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"last before surrogates", "\xED\x9F\xBF", true},
      {"first after surrogates", "\xEE\x80\x80", true},
      {"lowest four-byte form", "\xF0\x90\x80\x80", true},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
      {"overlong two-byte", "\xC0\x80", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"lone continuation", "\x80", false},
      {"truncated", "\xC2", false},
      {"GBK bytes", "\xD6\xD0\xCE\xC4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::IsValidUtf8(c.bytes), c.valid);
  }
}

TEST(Encoding, LargeTextsConvertWholeAndAgreeAcrossThreads) {
  // Exports run to a million rows, converted on worker threads, each of which
  // keeps its own converters.
  const std::string utf8Row = "粤B12345,€,广东-粤O\r\n";
  const std::string gbkRow = vk::Gbk(utf8Row);
  // A row is 27 bytes in UTF-8 and 21 in GBK, so the texts are 540000 and 420000 bytes long. A
  // conversion working in blocks would meet block ends at changing places, also inside characters.
  constexpr int kRows = 20000;
  std::string utf8;
  std::string expectedGbk;
  for (int i = 0; i < kRows; ++i) {
    utf8 += utf8Row;
    expectedGbk += gbkRow;
  }
  EXPECT_EQ(vk::Utf8ToGbk(utf8), expectedGbk);
  EXPECT_EQ(vk::GbkToUtf8(expectedGbk), utf8);

  // Each thread writes only its own element, and the vector does not change size while they run,
  // so no lock is needed.
  std::vector<std::string> results(4);
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < results.size(); ++t) {
    // t is captured by value because the loop changes it while the threads already run.
    workers.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        results[t] = vk::GbkToUtf8(vk::Utf8ToGbk(utf8));
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  for (const std::string& result : results) {
    EXPECT_EQ(result, utf8);
  }
}

}  // namespace
