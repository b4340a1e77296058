// JsonDocument: parsing, reading by path, the broken-path rules and the
// limits that keep hostile input from crashing the program.

#include <gtest/gtest.h>

#include <string>

#include "text/encoding.h"
#include "json/json_document.h"

namespace vk {
namespace {

// An answer of the portal's segment list.
const char* const kSegmentAnswer =
    R"({"code":200,"data":{"list":{"totalCount":2,"content":[{"subhd":"A1","fprq":"2019-05-01"},{"subhd":"A2"}]}}})";

// A new document differs from one whose parse failed: it holds an object without members, not
// nothing.
TEST(JsonDocument, ANewDocumentHoldsAnEmptyObject) {
  JsonDocument doc;
  EXPECT_FALSE(doc.HoldsNothing());
  EXPECT_EQ(doc.TypeOf(), kJsonObject);
  EXPECT_EQ(doc.Count(), 0);
  EXPECT_EQ(doc.GetText("a"), "");
}

// Paths start at the value the document holds, so "content[0].subhd" works on the copied list
// while the original needs "data.list." in front. Indexes count from 0. An index past the end, a
// missing member and a missing parent all read as empty text.
TEST(JsonDocument, TheCollectorsWayThroughAnAnswer) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(kSegmentAnswer));
  JsonDocument data = doc.GetObject("data");
  JsonDocument list = data.GetObject("list");
  // The answer has a number here, and GetText turns it into text.
  EXPECT_EQ(list.GetText("totalCount"), "2");
  EXPECT_EQ(list.Count("content"), 2);
  EXPECT_EQ(list.GetText("content[0].subhd"), "A1");
  EXPECT_EQ(list.GetText("content[1].subhd"), "A2");
  EXPECT_EQ(list.GetText("content[2].subhd"), "");
  EXPECT_EQ(list.GetText("content[1].missing"), "");
  EXPECT_EQ(list.GetText("nothere.subhd"), "");
  EXPECT_EQ(doc.GetText("data.list.content[0].fprq"), "2019-05-01");
}

TEST(JsonDocument, ParseResults) {
  JsonDocument doc;
  EXPECT_FALSE(doc.Parse(""));
  // A failed parse leaves nothing behind, not the empty object of a new document.
  EXPECT_TRUE(doc.HoldsNothing());
  // Valid JSON, but a null root counts as holding nothing, so Parse reports false.
  EXPECT_FALSE(doc.Parse("null"));
  EXPECT_FALSE(doc.Parse("{"));
  // The whole text must be one value; only white space may follow it.
  EXPECT_FALSE(doc.Parse("{\"a\":1} x"));
  EXPECT_FALSE(doc.Parse("{'a':1}"));
  EXPECT_FALSE(doc.Parse("/* no comments */ 1"));
  // Success does not depend on the value: 0 and false are accepted, and the root need not be an
  // object or array.
  EXPECT_TRUE(doc.Parse("0"));
  EXPECT_EQ(doc.TypeOf(), kJsonNumber);
  EXPECT_TRUE(doc.Parse("false"));
  EXPECT_TRUE(doc.Parse(" \r\n\t[1,2] \n"));
  EXPECT_EQ(doc.Count(), 2);
  EXPECT_TRUE(doc.Parse("\"text\""));
  EXPECT_EQ(doc.TypeOf(), kJsonString);
}

TEST(JsonDocument, ADocumentThatHoldsNothingStaysUsable) {
  JsonDocument doc;
  EXPECT_FALSE(doc.Parse("not json"));
  EXPECT_EQ(doc.GetText("a"), "");
  EXPECT_EQ(doc.Count(), 0);
  EXPECT_EQ(doc.Count("a"), 0);
  // The root itself is "nothing", but a step taken from nothing is a broken path, so the two calls
  // differ.
  EXPECT_EQ(doc.TypeOf("a"), kJsonBroken);
  EXPECT_EQ(doc.TypeOf(), kJsonNothing);
  JsonDocument copy = doc.GetObject("a");
  EXPECT_TRUE(copy.HoldsNothing());
  EXPECT_EQ(copy.Count(), 0);
  // The same object can be parsed into again after a failure.
  EXPECT_TRUE(doc.Parse("{\"a\":1}"));
  EXPECT_EQ(doc.GetText("a"), "1");
}

// Only arrays and objects have a count. The string "abc" gives 0, not its length, so 0 does not
// tell an empty container from another kind of value or a missing one.
TEST(JsonDocument, CountsOfEmptyContainersAndOfOtherValues) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(R"({"arr":[],"obj":{},"s":"abc","n":5,"z":null,"o":{"a":1,"b":2,"c":3}})"));
  EXPECT_EQ(doc.Count("arr"), 0);
  EXPECT_EQ(doc.Count("obj"), 0);
  EXPECT_EQ(doc.Count("o"), 3);
  // The empty path means the root, which has six members.
  EXPECT_EQ(doc.Count(""), 6);
  EXPECT_EQ(doc.Count("s"), 0);
  EXPECT_EQ(doc.Count("n"), 0);
  EXPECT_EQ(doc.Count("z"), 0);
  EXPECT_EQ(doc.Count("missing"), 0);
}

// Thirteen significant digits are kept. 1234567890123 has exactly thirteen and comes out whole;
// the 17-digit number is rounded and switches to an exponent, so longer numeric ids would lose
// digits.
TEST(JsonDocument, NumbersAsPercentPoint13g) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(
      R"({"i":125,"h":0.5,"f":12.5,"s":"12.5","t":1234567890123,"big":12345678901234567,"neg":-3,"e":1e-7,"third":0.333333333333333333})"));
  EXPECT_EQ(doc.GetText("i"), "125");
  EXPECT_EQ(doc.GetText("h"), "0.5");
  EXPECT_EQ(doc.GetText("f"), "12.5");
  // A number and a string with the same characters give the same text, so callers need not know
  // which one the answer used.
  EXPECT_EQ(doc.GetText("f"), doc.GetText("s"));
  EXPECT_EQ(doc.GetText("t"), "1234567890123");
  EXPECT_EQ(doc.GetText("big"), "1.234567890123e+16");
  EXPECT_EQ(doc.GetText("neg"), "-3");
  EXPECT_EQ(doc.GetText("e"), "1e-07");
  EXPECT_EQ(doc.GetText("third"), "0.3333333333333");
  EXPECT_DOUBLE_EQ(doc.GetNumber("f"), 12.5);
  // Strings are not converted to numbers. The result 0 is the same as for a missing value.
  EXPECT_EQ(doc.GetNumber("s"), 0.0);
  EXPECT_EQ(doc.GetNumber("missing"), 0.0);
}

TEST(JsonDocument, StringsComeOutInGbk) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(R"({"name":"\u7ca4B","plain":"广东","emoji":"a\ud83d\ude00b","esc":"q\"\\/\n"})"));
  EXPECT_EQ(doc.GetText("name"), Gbk("粤B"));
  // The two escapes form one surrogate pair, so one character without a GBK form becomes one "?",
  // not two.
  EXPECT_EQ(doc.GetText("emoji"), "a?b");
  EXPECT_EQ(doc.GetText("esc"), "q\"\\/\n");
  // The text handed in is GBK too.
  ASSERT_TRUE(doc.Parse(Gbk(R"({"plain":"广东-粤O"})")));
  EXPECT_EQ(doc.GetText("plain"), Gbk("广东-粤O"));
  // And so are member names in paths.
  ASSERT_TRUE(doc.Parse(Gbk(R"({"号段":{"值":"A"}})")));
  EXPECT_EQ(doc.GetText(Gbk("号段.值")), "A");
}

// Null and a missing last member both report "nothing". "Broken" is for a path that has to go on
// from such a value, as in "z.deeper".
TEST(JsonDocument, KindsOfValues) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(R"({"b":true,"n":1.5,"o":{},"a":[],"s":"","z":null})"));
  EXPECT_EQ(doc.TypeOf("b"), kJsonBoolean);
  EXPECT_EQ(doc.TypeOf("n"), kJsonNumber);
  EXPECT_EQ(doc.TypeOf("o"), kJsonObject);
  EXPECT_EQ(doc.TypeOf("a"), kJsonArray);
  EXPECT_EQ(doc.TypeOf("s"), kJsonString);
  EXPECT_EQ(doc.TypeOf("z"), kJsonNothing);
  EXPECT_EQ(doc.TypeOf("missing"), kJsonNothing);
  EXPECT_EQ(doc.TypeOf("missing.deeper"), kJsonBroken);
  EXPECT_EQ(doc.TypeOf("z.deeper"), kJsonBroken);
  EXPECT_EQ(doc.TypeOf(""), kJsonObject);
  EXPECT_EQ(doc.GetText("z"), "");
  EXPECT_EQ(doc.GetText("b"), "true");
}

// The root is an array, so paths may begin with an index. Malformed steps are broken, while
// well-formed steps that find no value give "nothing".
TEST(JsonDocument, PathSyntax) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(R"([{"x":[10,{"y":"deep"}]},{"a":{"b":{"c":"abc"}}}])"));
  EXPECT_EQ(doc.GetText("[0].x[0]"), "10");
  EXPECT_EQ(doc.GetText("[0].x[1].y"), "deep");
  EXPECT_EQ(doc.GetText("[1].a.b.c"), "abc");
  EXPECT_EQ(doc.GetText(".[1]"), "");      // "." then "[": an empty member name
  EXPECT_EQ(doc.TypeOf("[0]x"), kJsonBroken);  // a name must follow a "."
  EXPECT_EQ(doc.TypeOf("[a]"), kJsonBroken);
  EXPECT_EQ(doc.TypeOf("[]"), kJsonBroken);
  EXPECT_EQ(doc.TypeOf("[0"), kJsonBroken);
  // The index is too large for 64 bits. It must count as past the end and must not wrap round to
  // an element that exists.
  EXPECT_EQ(doc.TypeOf("[99999999999999999999999]"), kJsonNothing);
  EXPECT_EQ(doc.TypeOf("x"), kJsonNothing);  // a member step on an array finds nothing
  EXPECT_EQ(doc.TypeOf("[0][0]"), kJsonNothing);  // an index step on an object finds nothing
  EXPECT_EQ(doc.GetText(""), "");
  // Unlike Count and TypeOf, GetObject does not hand out the root for an empty path.
  EXPECT_TRUE(doc.GetObject("").HoldsNothing());
}

TEST(JsonDocument, GetObjectCopiesDeeplyAndStandsAlone) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(kSegmentAnswer));
  JsonDocument list = doc.GetObject("data.list");
  ASSERT_FALSE(list.HoldsNothing());
  EXPECT_TRUE(doc.Parse("[1]"));  // the original changes; the copy does not
  EXPECT_EQ(list.GetText("content[0].subhd"), "A1");
  {
    // The inner copy is destroyed at the end of this block, and the list it came from must keep
    // its own content.
    JsonDocument inner = list.GetObject("content[1]");
    EXPECT_EQ(inner.GetText("subhd"), "A2");
  }
  EXPECT_EQ(list.Count("content"), 2);
  EXPECT_TRUE(list.GetObject("missing").HoldsNothing());
  ASSERT_TRUE(doc.Parse(R"({"z":null})"));
  // Copying a null gives a document that holds nothing, the same as for a missing member.
  EXPECT_TRUE(doc.GetObject("z").HoldsNothing());
}

// With true as second argument GetText returns JSON: strings keep their quotes and the blanks of
// the source are gone.
TEST(JsonDocument, AsJsonGivesCompactTextInOrder) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(Gbk(R"({ "z" : 1, "a" : [ true, null, "粤" ], "m": {"k": 1.5} })")));
  EXPECT_EQ(doc.GetText("a", true), Gbk(R"([true,null,"粤"])"));
  EXPECT_EQ(doc.GetText("m", true), R"({"k":1.5})");
  EXPECT_EQ(doc.GetText("z", true), "1");
  // As JSON a null reads "null" and a missing value reads as empty text, so this form tells them
  // apart, which plain GetText does not.
  EXPECT_EQ(doc.GetText("a[1]", true), "null");
  EXPECT_EQ(doc.GetText("missing", true), "");
  EXPECT_EQ(doc.GetText("missing.x", true), "");
}

TEST(JsonDocument, ALaterDuplicateMemberReplacesTheEarlierInItsPlace) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(R"({"a":1,"b":2,"a":3})"));
  EXPECT_EQ(doc.GetText("a"), "3");
  // The repeated name counts once.
  EXPECT_EQ(doc.Count(), 2);
  JsonDocument whole;
  // The object is wrapped in "r" so that it can be printed through a path. The member "a" keeps
  // its first place but has the last value, 3.
  ASSERT_TRUE(whole.Parse(R"({"r":{"a":1,"b":2,"a":3}})"));
  EXPECT_EQ(whole.GetText("r", true), R"({"a":3,"b":2})");
}

TEST(JsonDocument, MemberNamesAreCaseSensitive) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(R"({"Data":1})"));
  EXPECT_EQ(doc.GetText("data"), "");
  EXPECT_EQ(doc.GetText("Data"), "1");
}

// The limit itself is still accepted and one level more is refused. For a million levels the
// refusal must come before any recursion that deep, which would exhaust the stack. The unclosed
// braces must be refused in the same way.
TEST(JsonDocument, DeepNestingIsRefusedNotFollowedIntoACrash) {
  JsonDocument doc;
  const int limit = JsonDocument::kMaxNestingDepth;
  EXPECT_TRUE(doc.Parse(std::string(limit, '[') + std::string(limit, ']')));
  EXPECT_FALSE(doc.Parse(std::string(limit + 1, '[') + std::string(limit + 1, ']')));
  EXPECT_FALSE(doc.Parse(std::string(1'000'000, '[') + std::string(1'000'000, ']')));
  EXPECT_FALSE(doc.Parse(std::string(1'000'000, '{')));
  // Brackets inside strings are text, not nesting.
  EXPECT_TRUE(doc.Parse("{\"s\":\"" + std::string(100'000, '[') + "\\\"" + std::string(100'000, '{') + "\"}"));
  // 100,000 brackets, one quote and 100,000 braces make 200,001 characters. The escaped quote in
  // the middle must not end the string, or the braces behind it would count as nesting.
  EXPECT_EQ(doc.GetText("s").size(), 200'001u);
}

TEST(JsonDocument, TextsUpTo8MiBAreAcceptedAndLongerOnesNot) {
  // The parsed value takes many times the text's size in memory: the bound
  // keeps a hostile answer from costing gigabytes.
  constexpr std::size_t kBound = std::size_t{8} << 20;
  JsonDocument doc;
  // textBytes is the length of the whole text, so the two quotes are taken off the filling.
  auto stringOf = [](std::size_t textBytes) { return "\"" + std::string(textBytes - 2, 'x') + "\""; };
  EXPECT_TRUE(doc.Parse(stringOf(kBound)));
  EXPECT_EQ(doc.TypeOf(), kJsonString);
  EXPECT_FALSE(doc.Parse(stringOf(kBound + 1)));
  // The string accepted just before is gone: a refused text does not leave the old value in place.
  EXPECT_TRUE(doc.HoldsNothing());
  // Spaces count too: a valid text padded past the bound is refused.
  EXPECT_TRUE(doc.Parse("[1]" + std::string(kBound - 3, ' ')));
  // "[1]" takes 3 bytes, so this padding makes the text exactly one byte longer than the bound.
  EXPECT_FALSE(doc.Parse("[1]" + std::string(kBound - 2, ' ')));
}

TEST(JsonDocument, HugeAndOddInputIsRefusedQuietly) {
  JsonDocument doc;
  // Numbers beyond a double's range.
  EXPECT_FALSE(doc.Parse("[" + std::string(1'000'000, '1') + "]"));
  // Short text, but the exponent is far beyond the roughly 1.8e308 a double can hold.
  EXPECT_FALSE(doc.Parse("[1e999999]"));
  // A NUL byte is no JSON, wherever it stands.
  EXPECT_FALSE(doc.Parse(std::string("{\"a\":1}\0", 8)));
  // The length is passed explicitly because a string built from the pointer alone would end at the
  // first NUL.
  EXPECT_FALSE(doc.Parse(std::string("{\"a\":\"x\0y\"}", 12)));
  // Bytes that are no GBK become U+FFFD, and "?" again on the way out.
  ASSERT_TRUE(doc.Parse("{\"s\":\"\xFF\xFE\"}"));
  // Each of the two bytes is replaced separately, which gives two question marks.
  EXPECT_EQ(doc.GetText("s"), "??");
}

}  // namespace
}  // namespace vk
