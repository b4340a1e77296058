/*
 * Checks byte-level text routines on GBK strings, where a character takes one or two bytes and
 * positions are byte offsets counted from 1. Most tests hold a table of cases, run each row
 * through one routine and usually let SCOPED_TRACE name the row that failed, while EXPECT_EQ lets
 * the remaining rows run. Chinese text is written in UTF-8 and passed through vk::Gbk; cases that
 * hinge on single bytes spell them as hex escapes. The tests share nothing but constant strings,
 * so they can run in any order.
 */
#include "text/text_routines.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/encoding.h"

namespace {

using Items = std::vector<std::string>;

// "中" is D6 D0: its trail byte D0 is also a byte a mark may consist of.
// "丄" is 81 41: its trail byte is the ASCII letter "A".
const std::string kZhong = "\xD6\xD0";
// A plain byte search for "A" would hit the second byte of this single character.
const std::string kShangWithTrailA = "\x81\x41";
// "乤" is 81 61: the same lead byte as "丄", its trail byte the letter "a".
const std::string kOtherWithTrailLowerA = "\x81\x61";

// A match is reported as its byte position, no match as -1. The search walks whole characters from
// byte 1 and compares the mark at character starts: in 81 41 41 the first two bytes form one
// character, so "A" is found at 3 and not at 2.
TEST(TextRoutines, FindTextTriesOnlyCharacterStarts) {
  struct Case {
    const char* what;
    std::string text;
    std::string mark;
    // Lowest position at which a match may begin; zero and negative values count as 1.
    int start;
    bool ignoreCase;
    int expected;
  };
  // Start 2 in D6 D0 D6 D0 falls inside the first character, and the next character start is 3. In
  // D6 D6 D0 the walk pairs the first two bytes, so the D6 D0 at byte 2 is no character and the
  // result is -1. An empty mark matches at the start position while that lies within the text: for
  // "abc", 3 gives 3 and 4 gives -1. The literal "\x80" "A" is in two parts because A is a hex
  // digit and would be read into the escape.
  const Case cases[] = {
      {"digit at the end", "34", "4", 1, false, 2},
      {"digit at the start", "34", "3", 1, false, 1},
      {"absent", "34", "5", 1, false, -1},
      {"mark longer than text", "ab", "abc", 1, false, -1},
      {"trail byte of a double-byte character", kZhong, "\xD0", 1, false, -1},
      {"ASCII trail byte is not a letter", kShangWithTrailA, "A", 1, false, -1},
      {"letter after a character with ASCII trail", kShangWithTrailA + "A", "A", 1, false, 3},
      {"lone byte after a whole character", "x" + kZhong + "\xD0", "\xD0", 1, false, 4},
      {"0x80 is a one-byte character", "\x80" "A", "A", 1, false, 2},
      {"double-byte mark", vk::Gbk("中文"), vk::Gbk("文"), 1, false, 3},
      {"case differs", "Hello", "hello", 1, false, -1},
      {"ignoreCase folds ASCII", "Hello", "hELLO", 1, true, 1},
      {"ignoreCase inside text", "xABCx", "bc", 1, true, 3},
      {"ignoreCase leaves full-width letters alone", vk::Gbk("Ａ"), vk::Gbk("ａ"), 1, true, -1},
      {"start skips an earlier match", "abab", "ab", 2, false, 3},
      {"start on the match", "abab", "ab", 3, false, 3},
      {"start past the last match", "abab", "ab", 4, false, -1},
      {"start past the text", "abab", "ab", 9, false, -1},
      {"start zero counts as one", "abab", "ab", 0, false, 1},
      {"negative start counts as one", "abab", "ab", -5, false, 1},
      {"start inside a character still aligns from the text start", kZhong + kZhong, kZhong, 2, false, 3},
      {"raw bytes straddling two characters", "\xD6" + kZhong, kZhong, 2, false, -1},
      {"empty mark at the start", "abc", "", 1, false, 1},
      {"empty mark at the start position", "abc", "", 3, false, 3},
      {"empty mark past the text", "abc", "", 4, false, -1},
      {"empty mark with start below one", "abc", "", -2, false, 1},
      {"empty mark in empty text", "", "", 1, false, -1},
      {"mark in empty text", "", "a", 1, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::FindText(c.text, c.mark, c.start, c.ignoreCase), c.expected);
  }
}

// Each separator closes a piece, and what follows the last separator is added only if it is not
// empty. So "8,," gives "8" and the empty piece closed by the second comma, "," gives one empty
// piece, and empty text gives none.
TEST(TextRoutines, SplitTextKeepsInnerEmptyPiecesButNotATrailingOne) {
  struct Case {
    const char* what;
    std::string text;
    std::string separator;
    Items expected;
  };
  // In D6 D0 78 D0 79 the first D0 is a trail byte and does not split. The second one starts a
  // character, with "y" as its trail byte, and does split: the start of a match must fall on a
  // character start, its end need not. An empty separator leaves the text in one piece.
  const Case cases[] = {
      {"plain list", "8,68,69", ",", {"8", "68", "69"}},
      {"empty piece between separators", "8,,69", ",", {"8", "", "69"}},
      {"final separator", "8,68,", ",", {"8", "68"}},
      {"two final separators", "8,,", ",", {"8", ""}},
      {"separator at the start", ",8", ",", {"", "8"}},
      {"separator alone", ",", ",", {""}},
      {"empty text", "", ",", {}},
      {"no separator", "8", ",", {"8"}},
      {"pieces are not trimmed", " 8 , 9 ", ",", {" 8 ", " 9 "}},
      {"multi-byte separator", "a||b||c", "||", {"a", "b", "c"}},
      {"separator bytes inside a character do not split", kZhong + "x\xD0y", "\xD0", {kZhong + "x", "y"}},
      {"Chinese separator", vk::Gbk("甲、乙、丙"), vk::Gbk("、"), {vk::Gbk("甲"), vk::Gbk("乙"), vk::Gbk("丙")}},
      {"empty separator", "abc", "", {"abc"}},
      {"empty separator and text", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::SplitText(c.text, c.separator), c.expected);
  }
}

// SplitBytes compares bytes without regard to characters. In 61 81 0A 62 0A it sees two line feeds
// and gives two pieces, while SplitText sees only the last one, as the first is the trail byte of
// 81 0A.
TEST(TextRoutines, SplitBytesFindsTheSeparatorWhereverItsBytesStand) {
  // SplitText takes 81 0A for one character; SplitBytes still ends the piece at 0A.
  EXPECT_EQ(vk::SplitText("a\x81\nb\n", "\n"), (Items{"a\x81\nb"}));
  EXPECT_EQ(vk::SplitBytes("a\x81\nb\n", "\n"), (Items{"a\x81", "b"}));
  // Otherwise the same pieces: inner empty ones stay, a trailing one goes.
  EXPECT_EQ(vk::SplitBytes("8,,69,", ","), (Items{"8", "", "69"}));
  EXPECT_EQ(vk::SplitBytes("a||b", "||"), (Items{"a", "b"}));
  // The edge cases agree with SplitText: an empty separator gives the whole text, and empty text
  // gives no piece rather than one empty piece.
  EXPECT_EQ(vk::SplitBytes("abc", ""), (Items{"abc"}));
  EXPECT_EQ(vk::SplitBytes("", ","), Items{});
}

// Trimming at the end needs the character boundaries found from the front. Looking at just the
// last two bytes of B0 A1 A1 would cut off half a character and leave a lone B0.
TEST(TextRoutines, TrimTextRemovesOnlyHalfAndFullWidthSpaces) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  const std::string fullWidthSpace = vk::Gbk("　");
  const Case cases[] = {
      {"full-width in front, half-width behind", fullWidthSpace + "A8 ", "A8"},
      {"several of each", "  " + fullWidthSpace + " x" + fullWidthSpace + fullWidthSpace + "  ", "x"},
      {"inner spaces stay", " a" + fullWidthSpace + "b ", "a" + fullWidthSpace + "b"},
      {"tabs and line breaks stay", "\tA\r\n", "\tA\r\n"},
      {"only spaces", fullWidthSpace + " " + fullWidthSpace, ""},
      {"empty", "", ""},
      {"Chinese text", vk::Gbk("　粤B　"), vk::Gbk("粤B")},
      // B0 A1 is one character; the A1 after it is a lone byte, so the last
      // two bytes A1 A1 are not a full-width space.
      {"A1 A1 straddling a character", "\xB0\xA1\xA1", "\xB0\xA1\xA1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::TrimText(c.text), c.expected);
  }
}

// Leading ASCII white space is skipped, then one optional sign is taken, then digits up to the
// first other byte. Without a digit directly after the sign the result is 0, so "- 3" and "--3"
// both give 0. The full-width space does not count as white space here.
TEST(TextRoutines, TextToIntReadsALeadingNumberAndClamps) {
  struct Case {
    std::string text;
    int expected;
  };
  // The rows on both sides of INT_MAX and INT_MIN tell clamping from wrapping round. The long rows
  // of nines do not fit in 64 bits either, so the limit has to hold while digits are still being
  // read, not just once the number is complete.
  const Case cases[] = {
      {" 12ab", 12},
      {"abc", 0},
      {"-3", -3},
      {"+7", 7},
      {"\t\r\n\v\f 5", 5},
      {"007", 7},
      {"1 2", 1},
      {"", 0},
      {"-", 0},
      {"- 3", 0},
      {"--3", 0},
      {vk::Gbk("　5"), 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999999", INT_MAX},
      {"-99999999999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(vk::TextToInt(c.text), c.expected);
  }
}

TEST(TextRoutines, IntToTextIsPlainDecimal) {
  struct Case {
    long long value;
    const char* expected;
  };
  // LLONG_MIN has no positive counterpart in long long, so an implementation that negates first
  // and prints the digits afterwards would overflow on it.
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {-42, "-42"},
      {1000000, "1000000"},
      {LLONG_MAX, "9223372036854775807"},
      {LLONG_MIN, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vk::IntToText(c.value), c.expected);
  }
  // For values within int the two conversions undo each other, the limits included, where clamping
  // must not set in one step too early.
  for (const int value : {INT_MIN, -1, 0, 1, 65535, INT_MAX}) {
    EXPECT_EQ(vk::TextToInt(vk::IntToText(value)), value);
  }
}

// The search goes on in the original text behind each match and does not look at what was
// inserted. "aaa" with "aa" matches at 1, goes on at 3 and finds a single "a", which gives "ba";
// in "a.a" the inserted "aa" is not replaced again.
TEST(TextRoutines, ReplaceTextReplacesEveryOccurrenceWithoutOverlap) {
  struct Case {
    const char* what;
    std::string text;
    std::string mark;
    std::string replacement;
    bool ignoreCase;
    std::string expected;
  };
  // In B0 A1 A1 the second byte belongs to the character B0 A1, so just the third is replaced. An
  // empty mark leaves the text as it is instead of matching everywhere.
  const Case cases[] = {
      {"every occurrence", "a-b-c", "-", "+", false, "a+b+c"},
      {"left to right without overlap", "aaa", "aa", "b", false, "ba"},
      {"replacement containing the mark", "a.a", "a", "aa", false, "aa.aa"},
      {"to nothing", "a,b,", ",", "", false, "ab"},
      {"case matters", "Hello HELLO", "hello", "x", false, "Hello HELLO"},
      {"ignoreCase", "Hello HELLO", "hello", "x", true, "x x"},
      {"absent mark", "abc", "d", "x", false, "abc"},
      {"empty mark", "abc", "", "x", false, "abc"},
      {"empty text", "", "a", "x", false, ""},
      {"trail byte untouched", kZhong + "\xD0", "\xD0", "X", false, kZhong + "X"},
      {"lone trail after a character", "\xB0\xA1\xA1", "\xA1", "X", false, "\xB0\xA1X"},
      {"Chinese", vk::Gbk("京A-京B"), vk::Gbk("京"), vk::Gbk("粤"), false, vk::Gbk("粤A-粤B")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::ReplaceText(c.text, c.mark, c.replacement, c.ignoreCase), c.expected);
  }
}

// The start mark is looked for from the start position, and the end mark from behind the start
// mark. If either is missing the result is empty, which a caller cannot tell from two marks with
// nothing between them.
TEST(TextRoutines, TextBetweenTakesTheBytesBetweenTwoMarks) {
  struct Case {
    const char* what;
    std::string text;
    std::string startMark;
    std::string endMark;
    int start;
    bool ignoreCase;
    std::string expected;
  };
  // In "&a=1&" the first "&" stands before the start mark and is passed over. With start 2 in
  // "a=1&a=2&" the match at byte 1 is too early, so the one at 5 gives "2". The word #引号 inside a
  // mark stands for a double quote, in the start mark as well as in the end mark.
  const Case cases[] = {
      {"query value", "a=1&b=2", "a=", "&", 1, false, "1"},
      {"missing end mark", "a=1", "a=", "&", 1, false, ""},
      {"missing start mark", "a=1&", "x=", "&", 1, false, ""},
      {"end mark searched after the start mark", "&a=1&", "a=", "&", 1, false, "1"},
      {"start position skips the first match", "a=1&a=2&", "a=", "&", 2, false, "2"},
      {"nothing between", "[]", "[", "]", 1, false, ""},
      {"quote word in both marks", "value=\"42\";", vk::Gbk("value=#引号"), vk::Gbk("#引号"), 1, false, "42"},
      {"ignoreCase", "ID=7;", "id=", ";", 1, true, "7"},
      {"case matters", "ID=7;", "id=", ";", 1, false, ""},
      {"Chinese marks", vk::Gbk("车牌：粤B12345。"), vk::Gbk("车牌："), vk::Gbk("。"), 1, false, vk::Gbk("粤B12345")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::TextBetween(c.text, c.startMark, c.endMark, c.start, c.ignoreCase), c.expected);
  }
}

// The start position limits where the mark is looked for, not where the result begins: "a-b-c"
// from 3 finds the mark at 4 and gives "a-b", counted from byte 1. A missing mark and a mark at
// the very start both give the empty text.
TEST(TextRoutines, TextBeforeTakesTheBytesBeforeTheMark) {
  struct Case {
    const char* what;
    std::string text;
    std::string mark;
    int start;
    bool ignoreCase;
    std::string expected;
  };
  const Case cases[] = {
      {"first mark", "abc-def-g", "-", 1, false, "abc"},
      {"missing mark", "abc", "-", 1, false, ""},
      {"mark at the start", "-abc", "-", 1, false, ""},
      {"start position", "a-b-c", "-", 3, false, "a-b"},
      {"ignoreCase", "abcXdef", "x", 1, true, "abc"},
      {"Chinese", vk::Gbk("广东-粤O"), "-", 1, false, vk::Gbk("广东")},
      {"trail byte is not a mark", kZhong + "\xD0", "\xD0", 1, false, kZhong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::TextBefore(c.text, c.mark, c.start, c.ignoreCase), c.expected);
  }
}

TEST(TextRoutines, TextAfterLastTakesTheBytesAfterTheLastMark) {
  struct Case {
    const char* what;
    std::string text;
    std::string mark;
    // Zero means no limit. Otherwise the occurrence must end before this byte position; the result
    // still runs to the end of the text.
    int lastPosition;
    bool ignoreCase;
    std::string expected;
  };
  // In "a-b-c" the marks stand at 2 and 4. Limit 5 admits both and gives "c", limit 4 admits the
  // first alone and gives "b-c", limit 2 admits neither. In "ab--c" the mark covers bytes 3 and 4,
  // so it needs a limit of at least 5.
  const Case cases[] = {
      {"query tail", "a=1&hpzl=02", "hpzl=", 0, false, "02"},
      {"Chinese", vk::Gbk("广东-粤O"), "-", 0, false, vk::Gbk("粤O")},
      {"last of several", "a-b-c", "-", 0, false, "c"},
      {"missing", "abc", "-", 0, false, ""},
      {"mark at the end", "abc-", "-", 0, false, ""},
      {"limit keeps an earlier occurrence", "a-b-c", "-", 4, false, "b-c"},
      {"limit includes the occurrence ending just before it", "a-b-c", "-", 5, false, "c"},
      {"limit leaves nothing", "a-b-c", "-", 2, false, ""},
      {"occurrence must lie wholly inside the limit", "ab--c", "--", 4, false, ""},
      {"occurrence wholly inside the limit", "ab--c", "--", 5, false, "c"},
      {"ignoreCase", "xAyaz", "A", 0, true, "z"},
      {"trail bytes never count", "\xD0x" + kZhong, "\xD0", 0, false, "x" + kZhong},
      {"empty text", "", "-", 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::TextAfterLast(c.text, c.mark, c.lastPosition, c.ignoreCase), c.expected);
  }
}

// Ignoring case folds ASCII letters that are characters of their own, never
// the trail byte of a double-byte character that happens to be a letter: "丄"
// and "乤" differ only by the case of that byte and are different characters.
TEST(TextRoutines, IgnoringCaseNeverFoldsATrailByte) {
  const std::string shang = kShangWithTrailA, other = kOtherWithTrailLowerA;
  struct Case {
    const char* what;
    // Positions are turned into text so that one table can hold routines with different result
    // types. The calls run while the table is built; the loop below merely compares.
    std::string found, expected;
  };
  // In "x" 81 41 "A" the mark 81 41 "a" is found at 2: the two-byte character must agree exactly,
  // while the letter after it is folded.
  const Case cases[] = {
      {"FindText", std::to_string(vk::FindText(other, shang, 1, true)), "-1"},
      {"FindText inside a text", std::to_string(vk::FindText("x" + shang + "y", "X" + other, 1, true)), "-1"},
      {"FindText still folds a letter after the character",
       std::to_string(vk::FindText("x" + shang + "A", shang + "a", 1, true)), "2"},
      {"FindText of the character itself", std::to_string(vk::FindText("AB" + other, "ab" + other, 1, true)), "1"},
      {"ReplaceText", vk::ReplaceText(shang + other + "A", other, "-", true), shang + "-A"},
      {"ReplaceText of letters around characters", vk::ReplaceText("a" + shang + "A", "A", "-", true),
       "-" + shang + "-"},
      {"TextBetween", vk::TextBetween(shang + "=1;" + other + "=2;", other + "=", ";", 1, true), "2"},
      {"TextBefore", vk::TextBefore(shang + "-" + other + "-x", other + "-", 1, true), shang + "-"},
      {"TextAfterLast", vk::TextAfterLast(shang + "-a" + other + "-b", shang + "-", 0, true), "a" + other + "-b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.found, c.expected);
  }
}

// A carriage return directly followed by a line feed forms one item; in the reverse order, or
// alone, each stands for itself. A high byte with nothing after it becomes an item of its own. In
// each row the items joined together give the text again, so no byte is lost.
TEST(TextRoutines, SplitCharactersKeepsDoubleByteCharactersAndLineBreaksWhole) {
  struct Case {
    const char* what;
    std::string text;
    Items expected;
  };
  const Case cases[] = {
      {"Chinese, line break, letter", vk::Gbk("中文") + "\r\na", {vk::Gbk("中"), vk::Gbk("文"), "\r\n", "a"}},
      {"lone trailing high byte", "ab\xD6", {"a", "b", "\xD6"}},
      {"0x80 is one byte", "\x80" "A", {"\x80", "A"}},
      {"lone carriage return", "\ra", {"\r", "a"}},
      {"line feed then carriage return", "\n\r", {"\n", "\r"}},
      {"carriage return at the end", "a\r", {"a", "\r"}},
      {"byte after a whole character", kZhong + "\xD0", {kZhong, "\xD0"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vk::SplitCharacters(c.text), c.expected);
  }
}

// The limit counts bytes, and the result is the longest run of whole characters that fits. Limit 4
// would cut the second 粤 in half, so it gives the same three bytes as limit 3; limit 1 cannot hold
// even the first character and gives the empty text.
TEST(TextRoutines, GbkPrefixNeverEndsInsideACharacter) {
  const std::string text = vk::Gbk("粤B粤");  // D4 C1 42 D4 C1
  struct Case {
    std::size_t max;
    std::string prefix;
  };
  const Case cases[] = {{0, ""}, {1, ""}, {2, vk::Gbk("粤")}, {3, vk::Gbk("粤B")}, {4, vk::Gbk("粤B")},
                        {5, text},  {99, text}};
  for (const Case& c : cases) EXPECT_EQ(vk::GbkPrefix(text, c.max), c.prefix) << c.max;
}

}  // namespace
