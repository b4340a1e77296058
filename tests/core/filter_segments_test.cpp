// Segments to candidate plates: the counter, the patterns, the template, the
// province prefix, the run over the lists and the "筛选号牌" command.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "text/encoding.h"
#include "text/text_routines.h"
#include "fakes/fake_ports.h"
#include "app/commands/filter_command.h"
#include "filter/segment_expansion.h"
#include "filter/segment_filter.h"
#include "lists/list_reservation.h"
#include "lists_test_support.h"

namespace vk {
namespace {

using test::ColumnTexts;
using test::SegmentRow;

// An empty part is found at position 0 of any text, so this helper treats an empty pattern as one
// that occurs everywhere.
bool Holds(const std::string& digits, const char* part) { return digits.find(part) != std::string::npos; }

// The plates a template of one letter, four digits and one letter would give
// for the counts from..to, written the way ExpandSegment must place them.
std::vector<std::string> FourDigitPlates(int from, int to, const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> plates;
  for (int v = from; v <= to; ++v) {
    std::string digits = std::to_string(v);
    // Zeros in front keep every count four digits long, as 7 becomes "0007". Counts must stay at
    // or below 9999, because with a fifth digit the unsigned subtraction would wrap.
    digits.insert(0, 4 - digits.size(), '0');
    if (keep(digits)) plates.push_back("D" + digits.substr(0, 3) + "A" + digits.substr(3));
  }
  return plates;
}

// The template "D123A0" holds the digits 1230, which makes the hundred candidates 1230 to 1329.
// Whole vectors are compared, so order and repeats count as well as membership.
TEST(SegmentExpansion, TheWorkedExampleKeepsWhatTheInitialPatternsAllow) {
  // A candidate needs only one include pattern, so "68" adds nothing that "8" does not already let
  // in, while "69" adds 1269.
  const DigitPatterns initial = ReadDigitPatterns("8,68,69", "4,37");
  std::vector<std::string> plates = ExpandSegment("D123A0 ~ D132A9", initial);
  EXPECT_EQ(plates, FourDigitPlates(1230, 1329, [](const std::string& d) {
              return !Holds(d, "4") && !Holds(d, "37") && (Holds(d, "8") || Holds(d, "68") || Holds(d, "69"));
            }));
  auto has = [&](const char* plate) { return std::find(plates.begin(), plates.end(), plate) != plates.end(); };
  // The digits are 1258: they hold "8" and neither "4" nor "37".
  EXPECT_TRUE(has("D125A8"));
  // The digits are 1269. The pattern "69" matches across the letter "A", because patterns are
  // tried on the digits alone.
  EXPECT_TRUE(has("D126A9"));
  EXPECT_FALSE(has("D123A0"));  // no include pattern
  EXPECT_FALSE(has("D123A4"));  // "4" excluded
  EXPECT_FALSE(has("D123A7"));  // "37" excluded
}

struct PatternCase {
  const char* name;
  const char* include;
  const char* exclude;
  // Restates the rule by hand for each case, so the expected list does not depend on
  // ReadDigitPatterns.
  std::function<bool(const std::string&)> keeps;  // over the four digits 1230 … 1329
};
// GoogleTest finds this overload through the namespace of the type and prints the case name on a
// failure; otherwise it would dump the bytes of the struct.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }


class PatternRules : public testing::TestWithParam<PatternCase> {};

// Every case runs over the same hundred candidates, so only the two pattern texts decide the
// result.
TEST_P(PatternRules, DecideWhichOfTheHundredCandidatesStay) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(ExpandSegment("D123A0 ~ D132A9", ReadDigitPatterns(c.include, c.exclude)),
            FourDigitPlates(1230, 1329, c.keeps));
}

// "A8" keeps nothing although plates such as "D123A8" contain it, since only digits are searched.
// In "9, 8" the second pattern is a blank and an 8, so 1228 is dropped and 1229 stays. The
// full-width comma literals are split before "69" and "37" because a hex escape would swallow the
// digits after it. The last lambda supplies test names, which must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SegmentExpansion, PatternRules,
    testing::Values(
        PatternCase{"EmptyIncludeLetsAllThrough", "", "4,37", [](auto& d) { return !Holds(d, "4") && !Holds(d, "37"); }},
        PatternCase{"EmptyExcludeDropsNothing", "8", "", [](auto& d) { return Holds(d, "8"); }},
        PatternCase{"BothEmpty", "", "", [](auto&) { return true; }},
        // Two commas in a row make an empty pattern, which occurs everywhere.
        PatternCase{"EmptyExcludePatternDropsAll", "8", "4,,37", [](auto&) { return false; }},
        PatternCase{"EmptyIncludePatternLetsAllThrough", "8,,69", "4", [](auto& d) { return !Holds(d, "4"); }},
        // Exclusion is decided first: a candidate holding both stays out.
        PatternCase{"ExclusionWinsOverInclusion", "5", "9", [](auto& d) { return Holds(d, "5") && !Holds(d, "9"); }},
        PatternCase{"AFinalCommaAddsNoPattern", "8,", "4,", [](auto& d) { return Holds(d, "8") && !Holds(d, "4"); }},
        PatternCase{"ALetterNeverMatches", "A8", "", [](auto&) { return false; }},
        PatternCase{"PatternsAreNotTrimmed", "9, 8", "", [](auto& d) { return Holds(d, "9"); }},
        // A Chinese keyboard's comma "，" (A3 AC in GBK) separates like ",".
        PatternCase{"AFullWidthCommaSeparatesToo", "8\xA3\xAC" "69", "4\xA3\xAC" "37",
                    [](auto& d) { return !Holds(d, "4") && !Holds(d, "37") && (Holds(d, "8") || Holds(d, "69")); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct TemplateCase {
  const char* name;
  std::string segment;
  // Only the beginning of the result, so a case can show where counting starts without listing a
  // hundred plates. It must not be longer than count.
  std::vector<std::string> firstPlates;  // the first candidates, in order
  std::size_t count;
  // Pins the end of the count. It is not read when count is 0.
  std::string lastPlate;
};
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }


class TemplateRules : public testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateRules, GiveTheirCandidatesInCountingOrder) {
  const TemplateCase& c = GetParam();
  // With both pattern texts empty nothing is filtered out, so the result is the bare expansion of
  // the template.
  std::vector<std::string> plates = ExpandSegment(c.segment, ReadDigitPatterns("", ""));
  // This has to stop the test on a mismatch: std::equal below reads as many plates as firstPlates
  // holds, without knowing where the result ends.
  ASSERT_EQ(plates.size(), c.count);
  // back() on an empty vector is undefined, so cases that expect no plate end here.
  if (c.count == 0) return;
  EXPECT_TRUE(std::equal(c.firstPlates.begin(), c.firstPlates.end(), plates.begin()));
  EXPECT_EQ(plates.back(), c.lastPlate);
}

// The digits of the template, read as one number, give the first count, and up to 100 counts
// follow. "AB1C2D3" reads as 123 and ends at 222, placed as "AB2C2D2". The starts 0 and 1 both
// count from 0 to 99, while 2 counts from 2 to 101. "A998BC" has three places, so it stops after
// 998 and 999. The template with the Chinese character has six characters but seven bytes in GBK,
// so it must be measured in characters.
INSTANTIATE_TEST_SUITE_P(
    SegmentExpansion, TemplateRules,
    testing::Values(
        TemplateCase{"CountsUpAHundredFromTheTemplate", "D123A0 ~ D132A9", {"D123A0", "D123A1"}, 100, "D132A9"},
        // The range after " ~" plays no part.
        TemplateCase{"RangeTextIsIgnored", "D123A0 ~ D123A5", {"D123A0"}, 100, "D132A9"},
        TemplateCase{"AllZerosStartAtZero", "A0000B ~", {"A0000B", "A0001B", "A0002B"}, 100, "A0099B"},
        TemplateCase{"OneStartsAtZeroToo", "A0001B ~", {"A0000B", "A0001B"}, 100, "A0099B"},
        TemplateCase{"TwoStartsAtTwo", "A0002B ~", {"A0002B", "A0003B"}, 100, "A0101B"},
        TemplateCase{"ThreeDigitsTheLeastThatWorks", "AB1C2D3 ~", {"AB1C2D3", "AB1C2D4"}, 100, "AB2C2D2"},
        TemplateCase{"AChineseCharacterIsOneTemplateCharacter", Gbk("A1230学 ~"), {Gbk("A1230学")}, 100,
                     Gbk("A1329学")},
        TemplateCase{"SixDigits", "123456 ~", {"123456"}, 100, "123555"},
        // Counts that no longer fit the digit places would be cut when placed.
        TemplateCase{"CountsBeyondTheDigitPlacesAreLeftOut", "A998BC ~", {"A998BC", "A999BC"}, 2, "A999BC"},
        TemplateCase{"TwoDigitPlacesCannotHoldACount", "ABCD12 ~", {}, 0, ""},
        TemplateCase{"NoDigitPlaceNoPlate", "ABCDEF ~ ABCDEG", {}, 0, ""},
        TemplateCase{"FewerThanSixCharacters", "D123A ~ D199A", {}, 0, ""},
        TemplateCase{"NoSpaceTilde", "D123A0~D132A9", {}, 0, ""},
        TemplateCase{"EmptyText", "", {}, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The digits read as 880, so the counts run from 880 to 979 and only 888 holds the pattern.
// Searching the plate text "A8A8A8" itself would find no "888".
TEST(SegmentExpansion, EightEightEightFindsPlatesWithLettersBetweenTheDigits) {
  std::vector<std::string> plates = ExpandSegment("A8A8A0 ~", ReadDigitPatterns("888", ""));
  EXPECT_EQ(plates, (std::vector<std::string>{"A8A8A8"}));
}

// Two bytes are taken after the last dash. That is one Chinese character in GBK, so the letter
// behind it is dropped, but it is two ASCII letters, hence "XY". A single byte is returned as it
// is, and an entry without a dash gives an empty prefix.
TEST(ProvincePrefix, IsTheCharacterAfterTheLastDash) {
  const std::pair<std::string, std::string> cases[] = {
      {Gbk("广东-粤O"), Gbk("粤")}, {Gbk("北京-京A"), Gbk("京")}, {Gbk("新疆-新O"), Gbk("新")},
      {"a-b-XY", "XY"},            {"X-A", "A"},                 {Gbk("北京"), ""},
      {"", ""},
  };
  // The entries are GBK, so they are converted to keep a failure message readable on a UTF-8
  // terminal.
  for (const auto& [entry, prefix] : cases) EXPECT_EQ(ProvincePrefix(entry), prefix) << GbkToUtf8(entry);
}

// Drives FilterSegmentList directly on two lists, without window or worker. Each test gets fresh
// lists.
class SegmentFilterRun : public testing::Test {
 protected:
  ListModel segments_{kSegmentListLayout};
  ListModel plates_{kPlateListLayout};
  const DigitPatterns initial_ = ReadDigitPatterns("8,68,69", "4,37");
};

TEST_F(SegmentFilterRun, AppendsTheTickedSegmentsCandidatesAfterTheRowsAlreadyThere) {
  // Five rows already present put the first new row at index 5, which shows that the run appends
  // and does not replace.
  for (int i = 0; i < 5; ++i) plates_.Append(test::PlateRow("OLD"));
  // The unticked row stands between two ticked ones, so a run that stopped at it or included it
  // would give a different list.
  segments_.AppendRows({SegmentRow("D123A0 ~ D132A9", "2019-05-23", true), SegmentRow("E500F0 ~", "skipped", false),
                        SegmentRow("G700H0 ~", "2019-06-01", true)});
  const std::string prefix = Gbk("粤");
  std::size_t appended = FilterSegmentList(segments_, plates_, initial_, [&] { return prefix; });

  // Expected plates come from ExpandSegment itself, so this test checks order, prefix and notes
  // and leaves the expansion rules to the tests above. Segments must appear in list order.
  std::vector<std::string> expected;
  for (const std::string& p : ExpandSegment("D123A0 ~", initial_)) expected.push_back(prefix + p);
  // The number of plates from the first segment, which makes 5 + fromFirst the index of the first
  // plate of the second one.
  const std::size_t fromFirst = expected.size();
  for (const std::string& p : ExpandSegment("G700H0 ~", initial_)) expected.push_back(prefix + p);
  ASSERT_EQ(appended, expected.size());
  std::vector<std::string> plates = ColumnTexts(plates_, kPlateNumberColumn);
  EXPECT_EQ(std::vector<std::string>(plates.begin() + 5, plates.end()), expected);

  std::optional<ListRow> first = plates_.RowAt(5), later = plates_.RowAt(5 + fromFirst);
  // Row numbers start at 1 and continue over the old rows, so index 5 shows "6".
  EXPECT_EQ(first->texts[kRowNumberColumn], "6");
  // The note is the date of the segment the plate came from, so it changes where the second
  // segment begins.
  EXPECT_EQ(first->texts[kNoteColumn], "2019-05-23");
  EXPECT_EQ(later->texts[kNoteColumn], "2019-06-01");
  EXPECT_FALSE(first->checked);
  // A new candidate starts unticked and without an answer.
  EXPECT_EQ(first->value, kNoAnswer);
}

TEST_F(SegmentFilterRun, AsksForThePrefixAtEveryAcceptedCandidate) {
  segments_.Append(SegmentRow("D123A0 ~", "d", true));
  // The user picks another region after the third plate.
  int asked = 0;
  // The callback counts its calls and changes its answer after the third, so a prefix read once
  // per run or per segment would show up below.
  FilterSegmentList(segments_, plates_, initial_, [&] { return ++asked <= 3 ? Gbk("京") : Gbk("粤"); });
  std::vector<std::string> plates = ColumnTexts(plates_, kPlateNumberColumn);
  // Guards the indexes 2 and 3 used below.
  ASSERT_GT(plates.size(), 4u);
  // One call for each plate kept: candidates dropped by the patterns must not ask.
  EXPECT_EQ(asked, static_cast<int>(plates.size()));
  EXPECT_TRUE(plates[2].starts_with(Gbk("京")));
  EXPECT_TRUE(plates[3].starts_with(Gbk("粤")));
}

TEST_F(SegmentFilterRun, RowsArriveInBatchesNotOneByOne) {
  // The templates run from "D100A0" to "D149A0", with starts only 10 apart, so their hundreds
  // overlap. The total of 50 times 100 therefore also requires that repeated plates are kept.
  for (int i = 0; i < 50; ++i) segments_.Append(SegmentRow("D" + IntToText(100 + i) + "A0 ~", "d", true));
  test::ListWatcher watcher(plates_);
  std::size_t appended = FilterSegmentList(segments_, plates_, ReadDigitPatterns("", ""), [] { return "X"; });
  EXPECT_EQ(appended, 5000u);
  // Fewer than 100 notices for 5000 rows means more than 50 rows in each on average.
  EXPECT_LT(watcher.Changes().size(), 100u);
}

TEST(FilterCommand, RunsOnAWorkerAndEndsOnTheCheckPageWithItsNotice) {
  test::FakeApp fake;
  App& app = *fake.app;
  fake.window->AddRegionItem(Gbk("北京-京A"));
  fake.window->AddRegionItem(Gbk("广东-粤O"));
  // The index counts from 0, so this picks the second entry, whose prefix is "粤".
  fake.window->SelectRegionItem(1);
  // Among 1230 to 1329 only 1269 holds "69", so the run makes exactly one plate.
  fake.window->edits[WindowEdit::IncludePatterns] = "69";
  fake.window->edits[WindowEdit::ExcludePatterns] = "";
  // The unticked "E123A0" would give a plate of its own for 1269, so the single expected plate
  // also shows that it was skipped.
  app.Segments().AppendRows({SegmentRow("D123A0 ~", "2019-05-23", true), SegmentRow("E123A0 ~", "x", false)});

  // While rows arrive, neither "筛选号牌" nor "采集号段" may be pressed.
  struct ButtonsWhileAppending : ListObserver {
    test::FakeWindow* window;
    // Atomic because the list may report changes from the worker while the test thread owns the
    // object.
    std::atomic<int> appendsWithButtonsEnabled{0};
    void ListChanged(const ListChange& change) override {
      if (change.kind != ListChange::Kind::Appended) return;
      std::lock_guard l(window->m);
      if (!window->buttonsDisabled[WindowButton::FilterPlates] ||
          !window->buttonsDisabled[WindowButton::CollectSegments])
        ++appendsWithButtonsEnabled;
    }
  } watch;
  // Must be set before the observer is added, since ListChanged follows this pointer.
  watch.window = fake.window;
  app.Plates().AddObserver(&watch);

  OnFilterPlatesClicked(fake.app);
  // The run is on another thread, and this is the only wait: plates, page, buttons and reservation
  // must be settled by the time the notice can be seen.
  ASSERT_TRUE(fake.messages->WaitForMessages(1));
  // The observer is destroyed before the app, so it has to be taken off the list first.
  app.Plates().RemoveObserver(&watch);

  EXPECT_EQ(ColumnTexts(app.Plates(), kPlateNumberColumn), (std::vector<std::string>{Gbk("粤D126A9")}));
  EXPECT_EQ(watch.appendsWithButtonsEnabled, 0);
  EXPECT_NE(fake.log->LogText().find(Gbk("筛选号牌：生成1个号牌")), std::string::npos) << GbkToUtf8(fake.log->LogText());
  std::lock_guard l(fake.window->m);
  EXPECT_FALSE(fake.window->buttonsDisabled[WindowButton::FilterPlates]);
  EXPECT_FALSE(fake.window->buttonsDisabled[WindowButton::CollectSegments]);
  EXPECT_EQ(fake.window->currentPage, 2);
  const test::ShownMessage& shown = fake.messages->shown.at(0);
  EXPECT_EQ(shown.text, Gbk("筛选完毕！"));
  EXPECT_EQ(shown.icon, kIconInformation);
  EXPECT_EQ(shown.title, Gbk("温馨提示："));
  EXPECT_TRUE(shown.owned);
  EXPECT_FALSE(app.Segments().IsReserved());
}

// A run that makes no plate stays on "号码过滤" and says which rule left nothing.
TEST(FilterCommand, ARunWithoutPlatesStaysOnTheFilterPageAndSaysWhy) {
  struct Case {
    const char* segment;  // 1230 … 1329 for "D123A0 ~"
    bool ticked;
    const char *include, *exclude, *shapes, *why;
  };
  // Each row passes the stages before the one it tests. "AB" is ticked but shorter than six
  // characters; "99999" is longer than four digits; every count from 1230 to 1329 that holds "2"
  // also holds "1"; and none of them has four equal digits for "AAAA".
  const Case cases[] = {
      {"D123A0 ~", false, "69", "", "", "筛选号牌：没有勾选的投放号段，未生成号牌"},
      {"AB", true, "", "", "", "筛选号牌：勾选的投放号段展开不出号牌"},
      {"D123A0 ~", true, "99999", "", "", "筛选号牌：勾选号段的号牌都不含“包含”中的数字"},
      {"D123A0 ~", true, "2", "1", "", "筛选号牌：含有“包含”数字的号牌都含有“不包含”中的数字，全部被排除"},
      {"D123A0 ~", true, "", "", "AAAA", "筛选号牌：符合“包含”和“不包含”的号牌都不合“号型”"},
  };
  for (const Case& c : cases) {
    // A new app for each case, so that message 0, the log and the plate list belong to this run
    // alone.
    test::FakeApp fake;
    // A successful run ends on page 2, so starting from 1 makes staying there visible.
    fake.window->currentPage = 1;
    fake.window->edits[WindowEdit::IncludePatterns] = c.include;
    fake.window->edits[WindowEdit::ExcludePatterns] = c.exclude;
    fake.window->edits[WindowEdit::NumberShapes] = c.shapes;
    fake.app->Segments().Append(SegmentRow(c.segment, "d", c.ticked));
    OnFilterPlatesClicked(fake.app);
    ASSERT_TRUE(fake.messages->WaitForMessages(1)) << c.why;
    const test::ShownMessage& shown = fake.messages->shown.at(0);
    // The message has to begin with the reason; more text may follow it.
    EXPECT_EQ(shown.text.find(Gbk(c.why)), 0u) << GbkToUtf8(shown.text);
    EXPECT_EQ(shown.icon, kIconWarning) << c.why;
    EXPECT_EQ(fake.app->Plates().RowCount(), 0u) << c.why;
    EXPECT_EQ(fake.window->currentPage, 1) << c.why;
    EXPECT_NE(fake.log->LogText().find(Gbk(c.why)), std::string::npos) << GbkToUtf8(fake.log->LogText());
  }
}

TEST(FilterCommand, APatternWithoutADigitIsWarnedAboutInTheLog) {
  test::FakeApp fake;
  // The full-width comma separates the two patterns, so the warning must name "AABB" alone.
  fake.window->edits[WindowEdit::IncludePatterns] = Gbk("AABB，88");
  fake.window->edits[WindowEdit::ExcludePatterns] = "4,x";
  fake.app->Segments().Append(SegmentRow("D123A0 ~", "d", true));
  OnFilterPlatesClicked(fake.app);
  ASSERT_TRUE(fake.messages->WaitForMessages(1));
  const std::string log = fake.log->LogText();
  EXPECT_NE(log.find(Gbk("筛选号牌：警告：规则“AABB”不含数字，不会匹配任何号牌")), std::string::npos) << GbkToUtf8(log);
  EXPECT_NE(log.find(Gbk("筛选号牌：警告：规则“x”不含数字，不会匹配任何号牌")), std::string::npos) << GbkToUtf8(log);
  // The quotation marks belong to the searched text, so an 88 elsewhere in the log does not count.
  EXPECT_EQ(log.find(Gbk("规则“88”")), std::string::npos) << GbkToUtf8(log);
  EXPECT_EQ(log.find(Gbk("规则“4”")), std::string::npos) << GbkToUtf8(log);
}

TEST(FilterCommand, DoesNotStartWhileACollectionHoldsTheSegmentList) {
  test::FakeApp fake;
  fake.app->Segments().Append(SegmentRow("D123A0 ~", "d", true));
  // Holds the segment list until the end of the test, as a running collection would.
  ListReservation collection(fake.app->Segments());
  OnFilterPlatesClicked(fake.app);
  // Empty means that no button state was ever set: the click is refused before it disables
  // anything.
  EXPECT_TRUE(fake.window->buttonsDisabled.empty());
  EXPECT_EQ(fake.app->Plates().RowCount(), 0u);
  EXPECT_TRUE(fake.messages->shown.empty());
}

}  // namespace
}  // namespace vk
