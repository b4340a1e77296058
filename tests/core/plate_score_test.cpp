// The plate score: the default rules on known plates with their reasons, the
// rules' text form read back as written, bad lines refused by name, the
// settings keeping the rules, "设置" refusing a bad rule, and the order
// highest first (ties in list order) that the sort and the check share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_edit.h"
#include "core/lists_test_support.h"
#include "filter/plate_score.h"
#include "lists/highest_first.h"
#include "lists/list_undo.h"
#include "lists/plate_sort.h"
#include "text/encoding.h"

namespace vk {
namespace {

// Follows the score rules from text to a sorted list: the reader turns rule lines into a rule set,
// the scorer applies it to a plate's digits, and the settings file and the settings edit must both
// yield that same kind of set. Plates, rule text and refusals travel as GBK, so literals go in
// through Gbk() and texts come out through GbkToUtf8, while the reason is already UTF-8. The last
// tests take the scores as sort keys, first as bare positions and then on a real list with its
// undo.
TEST(PlateScore, DefaultRulesScoreKnownPlatesAndSayWhy) {
  struct Case {
    const char* plate;
    int score;
    const char* reason;
  };
  // Shapes add up, and each is counted once per plate however often it fits: 88888 holds AAA in
  // three places but gets +40 once, for 60+40+20+10+25 = 155. A "$" shape must end the digits, so
  // the 88 that opens 88224 earns nothing from 88$. Digit rules count every occurrence: two 8s
  // give +10.
  const Case cases[] = {
      {"粤B88224", 30, "AABB +30，8×2 +10，4×1 −10"},
      {"粤B88669", 55, "AABB +30，8×2 +10，6×2 +10，9×1 +5"},
      {"京A88888", 155, "AAAA +60，AAA +40，88$ +20，AA$ +10，8×5 +25"},  // and no AABB: A and B differ
      {"沪C12345", 50, "+4 +40，+3 +20，4×1 −10"},
      {"川A1B230", 20, "+3 +20"},  // letters are skipped: digits 1230
      {"川A1B270", 0, ""},
      {"粤B44444", 60, "AAAA +60，AAA +40，AA$ +10，4×5 −50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlateScore(Gbk(c.plate), DefaultScoreRules()), c.score) << c.plate;
    // The reason writes negative points with the sign "−", not the ASCII hyphen of the rule text,
    // so the two forms can't be compared directly.
    EXPECT_EQ(PlateScoreReasonUtf8(Gbk(c.plate), DefaultScoreRules()), c.reason) << c.plate;
  }
}

TEST(PlateScore, RulesReadBackAsWrittenAndBadLinesAreNamed) {
  const std::string text = ScoreRulesText(DefaultScoreRules());
  // Disliked digits carry positive points that the score subtracts: "不喜欢 4 10" costs 10 per 4. In
  // "-3 10" the minus belongs to the token, and the points are +10.
  EXPECT_EQ(GbkToUtf8(text),
            "AAAA 60\nAAA 40\nAABB 30\nABAB 20\nABBA 20\n+4 40\n+3 20\n-3 10\n88$ 20\nAA$ 10\n喜欢 8,6,9 5\n不喜欢 4 10\n");
  const ScoreRulesReading back = ReadScoreRules(text);
  ASSERT_EQ(back.refusedLine, "");
  EXPECT_EQ(ScoreRulesText(back.rules), text);

  // Comments, blank lines, "\r\n", a full-width comma, a negative rule, digits written together.
  const ScoreRulesReading own = ReadScoreRules(Gbk("# 我的规则\r\n\r\n  ^88  -5 \r\n喜欢 6，9 3\n不喜欢 47 7\n"));
  ASSERT_EQ(own.refusedLine, "");
  // These rules replace the defaults rather than add to them, so the 8s earn nothing by
  // themselves. The sum is −5 + 3 − 7 − 7 = −16, with 4 and 7 each costing 7 although written
  // together as "47".
  EXPECT_EQ(PlateScoreReasonUtf8(Gbk("粤B88947"), own.rules), "^88 −5，9×1 +3，4×1 −7，7×1 −7");
  EXPECT_EQ(PlateScore(Gbk("粤B88947"), own.rules), -16);

  // Each entry breaks one thing, such as missing or extra points, a digit rule without points,
  // points too large, or a sign on disliked digits, whose points are already subtracted.
  for (const char* bad : {"AABB", "AABB 30 40", "AB 3x", "+2 10", "AABB 99999", "AB,CD 5", "喜欢 8a 5", "不喜欢 4 -10",
                          "喜欢 8", "A 5"}) {
    const ScoreRulesReading reading = ReadScoreRules(Gbk(std::string("AAA 40\n") + bad + "\n"));
    EXPECT_EQ(GbkToUtf8(reading.refusedLine), bad);
    // The valid "AAA 40" before the bad line is dropped too: a reading yields the whole rule set
    // or none of it.
    EXPECT_TRUE(reading.rules.rules.empty()) << bad;
    EXPECT_NE(GbkToUtf8(ScoreRuleRefusalText(reading.refusedLine)).find(std::string("评分规则“") + bad + "”无法识别"),
              std::string::npos);
  }
}

TEST(PlateScore, SettingsKeepTheRulesAndRefuseABadOne) {
  Settings settings = DefaultSettings();
  settings.scoreRules = ReadScoreRules(Gbk("ABAB 7\n喜欢 1 2\n")).rules;
  const std::string json = SerializeSettings(settings);
  // The JSON holds one UTF-8 string per rule, without the line end that the text form puts after
  // each rule.
  EXPECT_NE(json.find("\"scoreRules\": [\n    \"ABAB 7\",\n    \"喜欢 1 2\"\n  ]"), std::string::npos) << json;
  EXPECT_EQ(ScoreRulesText(ParseSettings(json).settings.scoreRules), Gbk("ABAB 7\n喜欢 1 2\n"));

  const SettingsReadResult bad = ParseSettings(R"({"scoreRules": ["AABB 30", "AXB! 5"]})");
  // One bad entry discards the whole array, even the valid "AABB 30", and the defaults stand in
  // with a single note.
  EXPECT_EQ(ScoreRulesText(bad.settings.scoreRules), ScoreRulesText(DefaultScoreRules()));
  ASSERT_EQ(bad.ignoredNotes.size(), 1u);
  EXPECT_NE(GbkToUtf8(bad.ignoredNotes[0]).find("scoreRules"), std::string::npos);
  EXPECT_NE(GbkToUtf8(bad.ignoredNotes[0]).find("“AXB! 5”"), std::string::npos);

  // "设置": the table and the digits as typed; a bad row is named and nothing changes.
  SettingsEdit edit = EditOf(DefaultSettings());
  ASSERT_TRUE(edit.scoreRules);
  EXPECT_EQ(edit.scoreRules->shapes.front(), std::make_pair(std::string("AAAA"), std::string("60")));
  EXPECT_EQ(edit.scoreRules->likedDigits, "8,6,9");
  edit.scoreRules->shapes.emplace_back("AB?", "10");
  Settings result = DefaultSettings();
  // Emptied first, so that a refused edit which still wrote something into result would show
  // below.
  result.scoreRules = {};
  EXPECT_NE(GbkToUtf8(ApplySettingsEdit(edit, DefaultSettings(), result)).find("评分规则“AB? 10”无法识别"),
            std::string::npos);
  EXPECT_TRUE(result.scoreRules.rules.empty());
  // Overwrites the refused row, so the same edit can be applied again and now succeeds.
  edit.scoreRules->shapes.back() = {"^AB", "-3"};
  edit.scoreRules->shapes.emplace_back("", "");  // an empty row is left out
  edit.scoreRules->dislikedDigits = "";
  ASSERT_EQ(ApplySettingsEdit(edit, DefaultSettings(), result), "");
  // The last rule is "^AB" only because the empty row after it produced no rule.
  EXPECT_EQ(result.scoreRules.rules.back().token, "^AB");
  EXPECT_EQ(result.scoreRules.rules.back().points, -3);
  EXPECT_EQ(result.scoreRules.dislikedDigits, "");
  // The edit shows the digits as "8,6,9", while the rules store them without commas.
  EXPECT_EQ(result.scoreRules.likedDigits, "869");
}

TEST(HighestFirst, HighestKeyFirstTiesInTheirOrderCountedOrCompared) {
  // The result lists positions, not keys: both 7s (1, 4), both 3s (0, 2), then 0 at 5 and −2 at 3.
  EXPECT_EQ(HighestFirst(std::vector<int>{3, 7, 3, -2, 7, 0}), (std::vector<std::uint32_t>{1, 4, 0, 2, 5, 3}));
  // These keys lie 4,000,000,000 apart, more than a 32-bit int can hold, so the order must not
  // depend on their difference fitting in one.
  EXPECT_EQ(HighestFirst(std::vector<int>{5, -2000000000, 2000000000, 5}), (std::vector<std::uint32_t>{2, 0, 3, 1}));
  EXPECT_TRUE(HighestFirst(std::vector<int>{}).empty());
}

TEST(SortPlatesByScore, HighestFirstTiesInListOrderUndoneByUndo) {
  ListModel plates(kPlateListLayout);
  // In list order the scores are 20, 30, 0, 155 and 30, so the two plates ending in 88224 tie and
  // must stay 粤 before 沪.
  for (const char* plate : {"粤B12370", "粤B88224", "粤B10270", "京A88888", "沪C88224"})
    plates.Append(test::PlateRow(Gbk(plate)));
  const auto score = [](std::string_view plate) { return PlateScore(plate, DefaultScoreRules()); };
  ListUndo undo;
  ASSERT_TRUE(SortPlatesByScore(plates, score, false, &undo));
  EXPECT_EQ(test::ColumnTexts(plates, kPlateNumberColumn),
            (std::vector<std::string>{Gbk("京A88888"), Gbk("粤B88224"), Gbk("沪C88224"), Gbk("粤B12370"),
                                      Gbk("粤B10270")}));
  ASSERT_TRUE(plates.Undo(undo));
  EXPECT_EQ(test::ColumnTexts(plates, kPlateNumberColumn)[0], Gbk("粤B12370"));
  // The third argument turns the order round, so the plate scoring 0 leads. The undo is optional
  // and left out here.
  ASSERT_TRUE(SortPlatesByScore(plates, score, true));
  EXPECT_EQ(test::ColumnTexts(plates, kPlateNumberColumn).front(), Gbk("粤B10270"));
}

}  // namespace
}  // namespace vk
