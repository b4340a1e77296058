// Jobs on worker threads: their ending steps run exactly once, however the
// job ends, so no failure leaves buttons disabled or a list reserved.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <future>
#include <initializer_list>
#include <system_error>
#include <thread>
#include <vector>

#include "app/commands/filter_command.h"
#include "app/worker.h"
#include "fakes/fake_ports.h"
#include "fakes/thread_launchers.h"
#include "lists/list_layouts.h"

namespace vk {
namespace {

using test::LauncherSwap;

// Counts the ending steps and lets the test wait for them.
struct EndingProbe {
  std::mutex m;
  std::condition_variable done;
  int endings = 0;
  std::thread::id endedOn;

  std::function<void()> Steps() {
    // Notified under the lock: the test may destroy the probe as soon as its
    // wait returns, which must not be while the job's thread still notifies.
    return [this] {
      std::lock_guard l(m);
      ++endings;
      endedOn = std::this_thread::get_id();
      done.notify_all();
    };
  }
  bool WaitForEnding() {
    std::unique_lock l(m);
    return done.wait_for(l, std::chrono::seconds(30), [this] { return endings > 0; });
  }
};

enum class JobEnd { Returns, RunsItsEndingThenReturns, Throws, RunsItsEndingThenThrows };

class JobEndingCases : public ::testing::TestWithParam<JobEnd> {};

TEST_P(JobEndingCases, TheEndingRunsOnceOnTheJobsThread) {
  EndingProbe probe;
  std::promise<void> finished;
  auto finishedFuture = finished.get_future();
  const JobEnd how = GetParam();
  StartJob(
      [&, how](JobEnding& end) {
        if (how == JobEnd::RunsItsEndingThenReturns || how == JobEnd::RunsItsEndingThenThrows) {
          end.Run();
          end.Run();  // a second call changes nothing
        }
        struct Signal {
          std::promise<void>& p;
          ~Signal() { p.set_value(); }
        } signal{finished};
        if (how == JobEnd::Throws || how == JobEnd::RunsItsEndingThenThrows) throw std::runtime_error("job failed");
      },
      probe.Steps());
  ASSERT_TRUE(probe.WaitForEnding());
  ASSERT_EQ(finishedFuture.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  std::lock_guard l(probe.m);
  EXPECT_EQ(probe.endings, 1);
  EXPECT_NE(probe.endedOn, std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(Worker, JobEndingCases,
                         ::testing::Values(JobEnd::Returns, JobEnd::RunsItsEndingThenReturns, JobEnd::Throws,
                                           JobEnd::RunsItsEndingThenThrows));

TEST(Worker, AJobWhoseThreadCannotStartStillEndsOnTheCallersThread) {
  LauncherSwap refuse([](std::function<void()>) { return false; });
  EndingProbe probe;
  bool ran = false;
  StartJob([&ran](JobEnding&) { ran = true; }, probe.Steps());
  std::lock_guard l(probe.m);
  EXPECT_EQ(probe.endings, 1);
  EXPECT_EQ(probe.endedOn, std::this_thread::get_id());
  EXPECT_FALSE(ran);
}

TEST(Worker, ALauncherThatThrowsIsAJobThatCannotStart) {
  LauncherSwap broken([](std::function<void()>) -> bool { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); });
  EndingProbe probe;
  EXPECT_NO_THROW(StartJob([](JobEnding&) {}, probe.Steps()));
  std::lock_guard l(probe.m);
  EXPECT_EQ(probe.endings, 1);
}

ListRow TickedSegment() {
  ListRow row;
  row.texts[kSegmentTextColumn] = "D123A0 ~ D132A9";
  row.texts[kReleaseDateColumn] = "2019-05-23";
  row.checked = true;
  return row;
}

// Each button was disabled for the job and enabled again at its end, once
// each: a command that never touched them fails this.
void ExpectDisabledThenEnabled(test::FakeWindow& window, std::initializer_list<WindowButton> buttons) {
  std::lock_guard l(window.m);
  for (WindowButton button : buttons) {
    const auto changes = window.buttonChanges.find(button);
    ASSERT_NE(changes, window.buttonChanges.end()) << "button " << static_cast<int>(button) << " never set";
    EXPECT_EQ(changes->second, (std::vector<bool>{true, false})) << "button " << static_cast<int>(button);
  }
}

TEST(FilterCommandEnding, AFilterThatFailsGivesItsButtonsAndTheSegmentListBack) {
  test::FakeApp fake;
  fake.app->Segments().Append(TickedSegment());
  {
    std::lock_guard l(fake.window->m);
    fake.window->failEditText = true;
  }
  OnFilterPlatesClicked(fake.app);
  ASSERT_TRUE(fake.window->WaitForButton(WindowButton::FilterPlates, false));
  ASSERT_TRUE(fake.window->WaitForButton(WindowButton::CollectSegments, false));
  ExpectDisabledThenEnabled(*fake.window, {WindowButton::FilterPlates, WindowButton::CollectSegments});
  // The reservation goes before the buttons come back, so it is free by now.
  EXPECT_FALSE(fake.app->Segments().IsReserved());
  EXPECT_EQ(fake.app->Plates().RowCount(), 0u);
}

TEST(FilterCommandEnding, AFilterWhoseThreadCannotStartGivesItsButtonsAndTheSegmentListBack) {
  LauncherSwap refuse([](std::function<void()>) { return false; });
  test::FakeApp fake;
  fake.app->Segments().Append(TickedSegment());
  OnFilterPlatesClicked(fake.app);
  ExpectDisabledThenEnabled(*fake.window, {WindowButton::FilterPlates, WindowButton::CollectSegments});
  EXPECT_FALSE(fake.app->Segments().IsReserved());
  EXPECT_TRUE(fake.messages->shown.empty());
}

}  // namespace
}  // namespace vk
