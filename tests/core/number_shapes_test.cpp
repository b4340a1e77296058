// Number shapes (号型): reading a shape list, the refused tokens, testing a
// candidate's digits, the presets, and the filter keeping only candidates
// that pass the patterns and fit a shape.

#include <gtest/gtest.h>

#include "filter/number_shapes.h"
#include "filter/segment_expansion.h"
#include "filter/shape_presets.h"
#include "text/encoding.h"

namespace vk {
namespace {

// The one shape a token gives; fails the test when the token is refused.
NumberShape OneShape(const std::string& token) {
  const ShapeList list = ReadShapeList(token);
  EXPECT_EQ(list.refusedToken, "") << token;
  EXPECT_EQ(list.shapes.size(), 1u) << token;
  return list.shapes.empty() ? NumberShape{} : list.shapes.front();
}

TEST(NumberShapes, DigitTextsAgainstTokens) {
  struct Case {
    const char* digits;
    const char* token;
    bool matches;
  };
  const Case cases[] = {
      // Equal letters equal digits, different letters different digits.
      {"1122", "AABB", true},
      {"5566", "AABB", true},
      {"1111", "AABB", false},
      {"1212", "AABB", false},
      {"31122", "AABB", true},  // anywhere in the digits
      {"112", "AABB", false},   // longer than the digits
      {"1212", "ABAB", true},
      {"1111", "ABAB", false},
      {"1221", "ABBA", true},
      {"888", "AAA", true},
      {"18889", "AAA", true},
      {"8808", "AAA", false},
      {"8888", "AAAA", true},
      {"88878", "AAAA", false},
      {"112233", "AABBCC", true},
      {"111122", "AABBCC", false},
      {"12", "AB", true},
      {"11", "AB", false},
      // Lower case letters are the same variables as upper case ones.
      {"1122", "aabb", true},
      {"11", "aA", true},
      {"12", "aA", false},
      // Digit characters stand for themselves; a letter may equal one.
      {"888", "A8", true},
      {"111", "A1A", true},
      {"212", "A1A", true},
      {"213", "A1A", false},
      {"5678", "5678", true},
      {"5679", "5678", false},
      // Anchors.
      {"12388", "88$", true},
      {"1888", "88$", true},
      {"88123", "88$", false},
      {"88123", "^88", true},
      {"12388", "^88", false},
      {"101", "^A0", true},
      {"1001", "^A0", true},
      {"0001", "^A0", true},
      {"1101", "^A0", false},
      {"12", "^AB$", true},
      {"123", "^AB$", false},
      {"11223", "^AABB$", false},
      {"21122", "AA$", true},
      {"21123", "AA$", false},
      // Runs up and down: 9 is not followed by 0, nor 0 by 9.
      {"123", "+3", true},
      {"41235", "+3", true},
      {"5678", "+4", true},
      {"1235", "+4", false},
      {"890", "+3", false},
      {"9012", "+3", true},
      {"135", "+3", false},
      {"321", "+3", false},
      {"12", "+3", false},
      {"321", "-3", true},
      {"9876", "-4", true},
      {"5210", "-3", true},
      {"098", "-3", false},
      {"123", "-3", false},
      {"0123456789", "+10", true},
      {"1123456789", "+10", false},
      {"9876543210", "-10", true},
      // Only digit characters fit.
      {"1x22", "AA", true},
      {"1x2", "AB", false},
      {"12x3", "+3", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesShape(c.digits, OneShape(c.token)), c.matches) << c.digits << " vs " << c.token;
}

TEST(NumberShapes, AListMatchesWhenAnyOfItsShapesDoesAndNoShapeLetsEverythingThrough) {
  const ShapeList list = ReadShapeList("AABB,+3");
  ASSERT_EQ(list.shapes.size(), 2u);
  EXPECT_TRUE(MatchesAnyShape("1122", list.shapes));
  EXPECT_TRUE(MatchesAnyShape("1234", list.shapes));
  EXPECT_FALSE(MatchesAnyShape("1357", list.shapes));
  EXPECT_TRUE(MatchesAnyShape("1357", {}));
}

TEST(NumberShapes, TokensThatAreNoShapeRefuseTheWholeListNamingTheFirst) {
  struct Case {
    const char* text;
    const char* refused;
  };
  const Case cases[] = {
      {"A", "A"},                       // a word needs 2 characters
      {"8", "8"},
      {"^8", "^8"},
      {"ABCDEFGHIJK", "ABCDEFGHIJK"},   // more than 10
      {"^12345678901$", "^12345678901$"},
      {"+2", "+2"},
      {"-2", "-2"},
      {"+11", "+11"},
      {"-11", "-11"},
      {"+03", "+03"},
      {"+", "+"},
      {"-", "-"},
      {"^", "^"},
      {"$", "$"},
      {"^$", "^$"},
      {"^^AA", "^^AA"},
      {"AA$$", "AA$$"},
      {"+3$", "+3$"},
      {"^-3", "^-3"},
      {"A-B", "A-B"},
      {"A.B", "A.B"},
      {"AA BB", "AA BB"},               // spaces only go around a token
      {"AA号", "AA号"},
      {"AABB, x ,+2", "x"},             // the first refused token, trimmed
      {"AABB,+2,x", "+2"},
  };
  for (const Case& c : cases) {
    const ShapeList list = ReadShapeList(Gbk(c.text));
    EXPECT_EQ(GbkToUtf8(list.refusedToken), c.refused) << c.text;
    EXPECT_TRUE(list.shapes.empty()) << c.text;
  }
  // The longest words and runs are shapes.
  for (const char* text : {"ABCDEFGHIJ", "^0123456789$", "+10", "-10", "+3", "-3", "AA", "^A0"})
    EXPECT_EQ(ReadShapeList(text).refusedToken, "") << text;
}

TEST(NumberShapes, ListsSplitAtBothCommasDropSpacesAndIgnoreEmptyTokens) {
  struct Case {
    const char* text;
    std::size_t shapes;
  };
  const Case cases[] = {
      {"", 0},
      {"   ", 0},
      {",,", 0},
      {"，，", 0},
      {" , 　,", 0},
      {"AABB", 1},
      {"AABB，ABAB", 2},
      {" AABB , +3 ", 2},
      {"　AABB　", 1},  // full-width spaces
      {",,AABB,,", 1},
      {"AABB,，ABAB,", 2},
  };
  for (const Case& c : cases) {
    const ShapeList list = ReadShapeList(Gbk(c.text));
    EXPECT_EQ(list.refusedToken, "") << c.text;
    EXPECT_EQ(list.shapes.size(), c.shapes) << c.text;
  }
  // The tokens keep their order and their own meaning.
  const ShapeList list = ReadShapeList(Gbk("AABB，ABAB"));
  ASSERT_EQ(list.shapes.size(), 2u);
  EXPECT_TRUE(MatchesShape("1122", list.shapes[0]) && !MatchesShape("1212", list.shapes[0]));
  EXPECT_TRUE(MatchesShape("1212", list.shapes[1]) && !MatchesShape("1122", list.shapes[1]));
}

TEST(NumberShapes, TheRefusalNamesTheToken) {
  const std::string text = GbkToUtf8(ShapeRefusalText(Gbk("AA号")));
  EXPECT_TRUE(text.starts_with("号型“AA号”无法识别")) << text;
}

TEST(ShapePresets, EveryPresetIsOneShapeAndPickingItAddsItsToken) {
  for (const ShapePreset& preset : kShapePresets) {
    const ShapeList list = ReadShapeList(preset.token);
    EXPECT_EQ(list.refusedToken, "") << preset.token;
    EXPECT_EQ(list.shapes.size(), 1u) << preset.token;
    EXPECT_NE(std::string(preset.captionUtf8).find(preset.token), std::string::npos) << preset.captionUtf8;
  }
  struct Case {
    const char* box;
    const char* after;
  };
  const Case cases[] = {
      {"", "+3"},
      {"  ", "+3"},
      {"AABB", "AABB,+3"},
      {"AABB ", "AABB,+3"},
      {"AABB,", "AABB,+3"},
      {"AABB，", "AABB，+3"},
      {"AABB, ", "AABB,+3"},
  };
  for (const Case& c : cases) EXPECT_EQ(GbkToUtf8(AddShapeToken(Gbk(c.box), "+3")), c.after) << c.box;
}

TEST(NumberShapes, TheFilterKeepsCandidatesThatPassThePatternsAndFitAShape) {
  // 1100 … 1199: AABB fits 1100, 1122, 1133, … 1199; "4" excludes 1144.
  DigitPatterns patterns = ReadDigitPatterns("", "4");
  patterns.shapes = ReadShapeList("AABB").shapes;
  EXPECT_EQ(ExpandSegment("D110A0 ~", patterns),
            (std::vector<std::string>{"D110A0", "D112A2", "D113A3", "D115A5", "D116A6", "D117A7", "D118A8",
                                      "D119A9"}));
  // An include pattern still has to occur as well.
  patterns = ReadDigitPatterns("55,66", "");
  patterns.shapes = ReadShapeList("AABB,+3").shapes;
  EXPECT_EQ(ExpandSegment("D110A0 ~", patterns), (std::vector<std::string>{"D115A5", "D116A6"}));
  // Without shapes the patterns alone decide, as before.
  EXPECT_EQ(ExpandSegment("D110A0 ~", ReadDigitPatterns("1155", "")), (std::vector<std::string>{"D115A5"}));
}

}  // namespace
}  // namespace vk
