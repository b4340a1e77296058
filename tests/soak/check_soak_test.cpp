// The check run over many plates against the query service stand-in that
// drops, hangs, garbles or fails a share of the requests, stopped half-way and
// started again: every row ends in the state the service's last answer to its
// plate calls for, the counters equal the rows, no worker is left and memory
// stays where it was. VELKARIN_SOAK_PLATES sets the number of plates (10000).

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <future>
#include <mutex>

#include "check/check_run.h"
#include "check/query_service_client.h"
#include "lists/list_layouts.h"
#include "soak/soak_support.h"
#include "text/encoding.h"

namespace vk {
namespace {

using test::ServiceProcess;
constexpr auto kBound = std::chrono::minutes(20);

int PlateCount() {
  const char* text = std::getenv("VELKARIN_SOAK_PLATES");
  const int count = text ? std::atoi(text) : 0;
  return count > 0 ? count : 10000;
}

std::string PlateUtf8(int i) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05d", i % 100000);
  return std::string(i % 10 == 9 ? "粤BD" : "粤B") + digits;  // every tenth a new-energy plate
}

bool IsOverdueNumber(int i) { return i % 100 == 42; }

// The labels as the newest run shows them, and a wake-up when a number of
// rows remains.
struct Labels {
  std::mutex m;
  std::condition_variable changed;
  int remaining = -1, available = -1;

  bool WaitForRemainingAtMost(int count) {
    std::unique_lock lock(m);
    return changed.wait_for(lock, kBound, [&] { return remaining >= 0 && remaining <= count; });
  }
};

// Notes a failed request of either run may have left on a row.
const std::vector<std::string>& FailureNotes() {
  static const std::vector<std::string> notes = {"", Gbk("Err.失败"), "HTTP 500", Gbk("请稍后再试")};
  return notes;
}

struct Expected {
  int value;
  std::string note;
  Colour back;
  bool earlierNote = false;  // "ok" and "已占用" leave the note as it was: empty or a failure's
};

// What the row of a plate must show after the service's last outcome for it.
Expected ExpectedFor(const std::string& plateUtf8, const std::string& outcome) {
  if (outcome == "answered") {
    if (plateUtf8.ends_with("7")) return {kTaken, "", kRed, true};
    if (plateUtf8.ends_with("3")) return {kNoAnswer, Gbk("请稍后再试"), kGrey};
    return {kAvailable, "", kGreen, true};
  }
  if (outcome == "error") return {kNoAnswer, "HTTP 500", kGrey};  // the stand-in's 500 page, named by its status
  return {kNoAnswer, Gbk("Err.失败"), kGrey};                          // drop, garbage, hang: no answer
}

TEST(CheckSoak, PlatesUnderMixedFaultsWithAStopAndRestartEndAsTheServiceAnsweredThem) {
  ServiceProcess service({"--fault-mix", "drop=10,hang=5,garbage=3,error=2", "--fault-seed", "20261214",
                          "--query-ending", "7=已占用", "--query-ending", "3=请稍后再试", "--hang-seconds", "30"});
  ASSERT_TRUE(service.Started()) << service.Output();
  const int plateCount = PlateCount();
  auto plates = std::make_shared<ListModel>(kPlateListLayout);
  for (int i = 0; i < plateCount; ++i) {
    ListRow row;
    row.texts[kPlateNumberColumn] = Gbk(PlateUtf8(i));
    plates->Append(row);
  }
  auto state = std::make_shared<CheckRunState>();
  auto labels = std::make_shared<Labels>();
  const HttpClientSettings http = test::SoakTimeouts();
  const std::string url = service.BaseUrl() + "/query";
  // One pool per run, as the window makes them.
  auto environment = [&] {
    CheckRunEnvironment env;
    env.plates = plates;
    env.query = [client = std::make_shared<QueryServiceClient>(true), url, http](const std::string& form) {
      return client->Post(url, form, http);
    };
    env.isOverdue = [](const std::string& plate) {
      return IsOverdueNumber(std::atoi(plate.substr(plate.size() - 5).c_str()));
    };
    env.account = [] { return QueryAccount{"soak", "soak-token"}; };
    env.lineIndex = [] { return 0; };
    env.showRemaining = [labels](int n) {
      std::lock_guard lock(labels->m);
      labels->remaining = n;
      labels->changed.notify_all();
    };
    env.showAvailable = [labels](int n) {
      std::lock_guard lock(labels->m);
      labels->available = n;
    };
    return env;
  };
  const int threadsBefore = test::ThreadCount();
  const auto started = std::chrono::steady_clock::now();

  // The first run, stopped half-way as "停止查询" does; the second starts at
  // once, with the first one's last workers still in flight.
  auto first = state->BeginRun(environment());
  auto firstDriver = std::async(std::launch::async, [first] { first->Drive(); });
  ASSERT_TRUE(labels->WaitForRemainingAtMost(plateCount / 2));
  state->StopNewestRun();
  ASSERT_EQ(firstDriver.wait_for(kBound), std::future_status::ready);
  const auto stopped = std::chrono::steady_clock::now();
  const long residentAtStop = test::ResidentKiB();
  auto second = state->BeginRun(environment());
  second->Drive();
  ASSERT_TRUE(second->WaitUntilIdle(kBound));
  ASSERT_TRUE(first->WaitUntilIdle(kBound));
  const auto ended = std::chrono::steady_clock::now();
  const long residentAtEnd = test::ResidentKiB();

  // Every row as the service's last outcome for its plate calls for.
  const std::vector<test::ServedOutcome> outcomes = test::ServedOutcomes(service);
  std::map<std::string, std::string> last;
  for (const test::ServedOutcome& o : outcomes)
    if (o.path == "/query") last[o.key] = o.kind;
  std::map<int, int> values;
  int wrong = 0, overdue = 0;
  plates->ForEachRow([&](const ListRow& row) {
    const std::string plate = GbkToUtf8(row.texts[kPlateNumberColumn]);
    const Colour back = row.colours[kPlateNumberColumn] ? row.colours[kPlateNumberColumn]->back : kWhite;
    ++values[row.value];
    Expected expected;
    if (IsOverdueNumber(std::atoi(plate.substr(plate.size() - 5).c_str()))) {
      ++overdue;
      expected = {kNoAnswer, "", kBlue};
      EXPECT_FALSE(last.contains(plate)) << plate << " is overdue and must not be asked";
    } else if (!last.contains(plate)) {
      ADD_FAILURE() << plate << " was never asked";
      return;
    } else {
      expected = ExpectedFor(plate, last[plate]);
    }
    const std::string& note = row.texts[kNoteColumn];
    const bool noteOk = expected.earlierNote ? std::ranges::find(FailureNotes(), note) != FailureNotes().end()
                                             : note == expected.note;
    if (row.value != expected.value || !noteOk || back != expected.back) {
      if (++wrong <= 10)
        ADD_FAILURE() << plate << " after " << last[plate] << ": value " << row.value << " note "
                      << GbkToUtf8(row.texts[kNoteColumn]) << " colour " << back;
    }
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(last.size() + overdue, static_cast<std::size_t>(plateCount));

  // The counters and the labels equal the rows.
  EXPECT_EQ(second->Remaining(), 0);
  EXPECT_EQ(second->ActiveWorkers(), 0);
  EXPECT_EQ(first->ActiveWorkers(), 0);
  EXPECT_EQ(second->Available(), values[kAvailable]);
  {
    std::lock_guard lock(labels->m);
    EXPECT_EQ(labels->remaining, 0);
    EXPECT_EQ(labels->available, values[kAvailable]);
  }
  // No worker left behind, and memory where it was half-way.
  EXPECT_TRUE(test::WaitForThreadCountAtMost(threadsBefore, std::chrono::seconds(60)))
      << test::ThreadCount() << " threads, " << threadsBefore << " before";
#ifndef __SANITIZE_ADDRESS__
  // (Under AddressSanitizer freed memory waits in its quarantine, and its leak
  // check at the end judges instead.)
  EXPECT_LT(residentAtEnd - residentAtStop, 32 * 1024) << "resident memory grew from " << residentAtStop << " KiB to "
                                                       << residentAtEnd << " KiB";
#endif

  std::vector<test::ServedOutcome> finals;
  for (const auto& [plate, kind] : last) finals.push_back({"/query", plate, kind});
  using seconds = std::chrono::duration<double>;
  std::printf("check soak: %d plates (%d overdue), %zu requests (%s)\n", plateCount, overdue, outcomes.size(),
              test::KindCounts(outcomes).c_str());
  std::printf("check soak: last outcome per plate: %s\n", test::KindCounts(finals).c_str());
  std::printf("check soak: rows available %d, taken %d, unanswered %d; counters available %d, remaining %d\n",
              values[kAvailable], values[kTaken], values[kNoAnswer], second->Available(), second->Remaining());
  std::printf("check soak: first run %.1f s until stopped, second run %.1f s, %.1f s in all\n",
              seconds(stopped - started).count(), seconds(ended - stopped).count(), seconds(ended - started).count());
  std::printf("check soak: resident memory %ld KiB at the stop, %ld KiB at the end; threads %d before, %d after\n",
              residentAtStop, residentAtEnd, threadsBefore, test::ThreadCount());
}

}  // namespace
}  // namespace vk
