// "筛选号牌" with the shapes of "号型：": the box feeds the filter's shapes,
// and a refused token stops the run with one warning naming it.

#include <gtest/gtest.h>

#include "app/commands/filter_command.h"
#include "fakes/fake_ports.h"
#include "fakes/thread_launchers.h"
#include "filter/number_shapes.h"
#include "lists/list_layouts.h"
#include "lists_test_support.h"
#include "text/encoding.h"

namespace vk {
namespace {

using test::ColumnTexts;
using test::SegmentRow;

void SetBoxes(test::FakeWindow& window, const std::string& include, const std::string& exclude,
              const std::string& shapes) {
  std::lock_guard l(window.m);
  window.edits[WindowEdit::IncludePatterns] = include;
  window.edits[WindowEdit::ExcludePatterns] = exclude;
  window.edits[WindowEdit::NumberShapes] = shapes;
}

// One click on "筛选号牌" over the ticked segment "D110A0 ~", its run waited for.
void FilterOnce(test::FakeApp& fake) {
  fake.app->Segments().Append(SegmentRow("D110A0 ~", "d", true));
  test::HeldJobs jobs;
  OnFilterPlatesClicked(fake.app);
  ASSERT_EQ(jobs.Count(), 1u);
  jobs.RunToEnd(0);
}

TEST(FilterCommandShapes, TheShapeBoxKeepsOnlyCandidatesThatFitOneOfItsShapes) {
  test::FakeApp fake;
  fake.window->AddRegionItem(Gbk("广东-粤O"));
  fake.window->SelectRegionItem(0);
  // 1100 … 1199: AABB fits 11BB but for 1111, +3 fits 1123; "9" goes.
  SetBoxes(*fake.window, "", "9", Gbk(" AABB，+3 "));
  FilterOnce(fake);
  std::vector<std::string> expected;
  for (const char* plate : {"D110A0", "D112A2", "D112A3", "D113A3", "D114A4", "D115A5", "D116A6", "D117A7", "D118A8"})
    expected.push_back(Gbk("粤") + plate);
  EXPECT_EQ(ColumnTexts(fake.app->Plates(), kPlateNumberColumn), expected);
  ASSERT_EQ(fake.messages->shown.size(), 1u);
  EXPECT_EQ(fake.messages->shown[0].text, Gbk("筛选完毕！"));
}

TEST(FilterCommandShapes, ARefusedTokenShowsOneWarningNamingItAndFiltersNothing) {
  test::FakeApp fake;
  SetBoxes(*fake.window, "", "", Gbk("AABB，AB C,+2"));
  FilterOnce(fake);
  EXPECT_EQ(fake.app->Plates().RowCount(), 0u);
  ASSERT_EQ(fake.messages->shown.size(), 1u);
  const test::ShownMessage& shown = fake.messages->shown[0];
  EXPECT_EQ(GbkToUtf8(shown.text),
            "号型“AB C”无法识别，未筛选。号型写作 2 到 10 个字母或数字（字母代表数字，相同字母为相同数字，"
            "不同字母为不同数字），可以 ^ 开头、$ 结尾，如 AABB、^A0、88$；或写作 +3 到 +10（顺子）、"
            "-3 到 -10（倒顺）。");
  EXPECT_EQ(shown.icon, kIconWarning);
  EXPECT_EQ(fake.window->currentPage, 0);  // "查号" does not come to the front
  EXPECT_NE(fake.log->LogText().find(Gbk("筛选号牌：号型“AB C”无法识别，未筛选")), std::string::npos)
      << GbkToUtf8(fake.log->LogText());
  EXPECT_EQ(fake.log->LogText().find(Gbk("筛选号牌：生成")), std::string::npos);
  // The lists and their buttons are given back.
  EXPECT_FALSE(fake.app->Segments().IsReserved());
  EXPECT_FALSE(fake.app->Plates().IsReserved());
  std::lock_guard l(fake.window->m);
  EXPECT_FALSE(fake.window->buttonsDisabled[WindowButton::FilterPlates]);
  EXPECT_FALSE(fake.window->buttonsDisabled[WindowButton::CollectSegments]);
}

}  // namespace
}  // namespace vk
