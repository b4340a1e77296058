// best_first: what asking the best plates first is for. 100,000 candidates
// from real-looking segments (the demo portal's, expanded by the filter with
// no pattern), a query service stand-in that answers "ok" or "已占用" at
// random (drawn per plate from a seed, half and half, whatever the plate's
// score) after 20 ms. Prints the time until the first 10 available plates
// among the top 1% by score are found, asking in list order and in score
// order, and their ratio; then the score-order run's total time against the
// limit of two requests in flight, ceil(N/2) × latency.
//
//   best_first [--plates N] [--latency-ms L] [--seed S] [--no-total]
//
// --no-total stops the score-order run once the 10 are found too (the whole
// run at 100,000 plates and 20 ms takes about 17 minutes).

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "check/check_run.h"
#include "check/query_request.h"
#include "check/query_service_client.h"
#include "filter/plate_score.h"
#include "filter/segment_filter.h"
#include "integration/service_process.h"
#include "lists/highest_first.h"
#include "lists/list_layouts.h"
#include "demo_portal_data.h"
#include "text/encoding.h"

namespace {

using Clock = std::chrono::steady_clock;
using vk::test::ServiceProcess;

struct Options {
  int plates = 100'000;
  int latencyMs = 20;
  int seed = 7;
  bool total = true;
};

constexpr std::size_t kWanted = 10;  // available plates among the top 1%

Options ReadOptions(int argc, char* argv[]) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--plates") && hasValue) o.plates = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--latency-ms") && hasValue) o.latencyMs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--seed") && hasValue) o.seed = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--no-total")) o.total = false;
  }
  return o;
}

// The demo portal's segments of 深圳 (粤B), expanded without patterns: the
// first count candidates, in the order the filter appends them.
std::shared_ptr<vk::ListModel> Candidates(int count) {
  using namespace vk;
  ListModel segments(kSegmentListLayout);
  const auto released = services::DemoSegments(1, count / 100 + 1, "440300", "02", services::DemoDate(-365),
                                               services::DemoDate(0));
  std::vector<ListRow> rows;
  for (const auto& segment : released) {
    ListRow row;
    row.texts[kSegmentTextColumn] = Utf8ToGbk(segment.subhd);
    row.texts[kReleaseDateColumn] = segment.tfrq;
    row.checked = true;
    rows.push_back(std::move(row));
  }
  segments.AppendRows(rows);
  ListModel all(kPlateListLayout);
  const std::string prefix = Gbk("粤");
  FilterSegmentList(segments, all, ReadDigitPatterns("", ""), [&prefix] { return prefix; });
  auto plates = std::make_shared<ListModel>(kPlateListLayout);
  std::vector<ListRow> kept;
  all.ForEachRow([&](const ListRow& row) {
    if (kept.size() < static_cast<std::size_t>(count)) kept.push_back(row);
  });
  plates->AppendRows(kept);
  return plates;
}

struct Outcome {
  double firstTenSeconds = -1;  // until the 10th available plate of the top 1% answered
  double totalSeconds = 0;      // until the run ended
  int asked = 0;
  int availableAtTen = 0;       // rows of the whole list found available by then
};

// One run over plates; in score order when scored. Stops once the 10 are
// found unless wholeRun.
Outcome Run(const std::shared_ptr<vk::ListModel>& plates, const std::string& url, bool scored, bool wholeRun,
            const std::unordered_set<std::string>& topForms) {
  auto client = std::make_shared<vk::QueryServiceClient>(true);
  const vk::HttpClientSettings http;
  auto found = std::make_shared<std::atomic<std::size_t>>(0);
  auto asked = std::make_shared<std::atomic<int>>(0);
  auto available = std::make_shared<std::atomic<int>>(0);
  auto outcome = std::make_shared<Outcome>();
  auto state = std::make_shared<vk::CheckRunState>();
  std::shared_ptr<vk::CheckRun> run;
  std::mutex runMutex;
  const auto start = Clock::now();
  vk::CheckRunEnvironment env;
  env.plates = plates;
  env.account = [] { return vk::QueryAccount{"bench", "token"}; };
  env.lineIndex = [] { return 0; };
  if (scored)
    env.plateScore = [](std::string_view plate) { return vk::PlateScore(plate, vk::DefaultScoreRules()); };
  env.query = [&, client, url, http](const std::string& form) {
    vk::QueryReply reply = client->Post(url, form, http);
    ++*asked;
    const bool ok = vk::AnswerText(reply.body) == "ok";
    if (ok) ++*available;
    if (ok && topForms.contains(form) && ++*found == kWanted) {
      outcome->firstTenSeconds = std::chrono::duration<double>(Clock::now() - start).count();
      outcome->availableAtTen = *available;
      if (!wholeRun) {
        std::lock_guard lock(runMutex);
        if (run) run->Stop();
      }
    }
    return reply;
  };
  {
    std::lock_guard lock(runMutex);
    run = state->BeginRun(std::move(env));
  }
  run->Drive();
  run->WaitUntilIdle(std::chrono::hours(2));
  outcome->totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  outcome->asked = *asked;
  return *outcome;
}

}  // namespace

int main(int argc, char* argv[]) {
  const Options o = ReadOptions(argc, argv);
  const auto plates = Candidates(o.plates);
  const int count = static_cast<int>(plates->RowCount());

  // The top 1% by score (highest first, ties in list order), as forms the stand-in receives.
  std::vector<int> scores;
  std::vector<std::string> plateTexts;
  plates->ForEachRow([&](const vk::ListRow& row) {
    plateTexts.push_back(row.texts[vk::kPlateNumberColumn]);
    scores.push_back(vk::PlateScore(plateTexts.back(), vk::DefaultScoreRules()));
  });
  const std::vector<std::uint32_t> best = vk::HighestFirst(scores);
  const std::size_t topCount = std::max<std::size_t>(1, static_cast<std::size_t>(count) / 100);
  std::unordered_set<std::string> topForms;
  for (std::size_t k = 0; k < topCount; ++k)
    topForms.insert(vk::QueryRequestText(plateTexts[best[k]], {"bench", "token"}, 0));
  std::printf("%d candidates from %s; top 1%%: %zu plates, scores %d down to %d (median of all: %d)\n", count,
              "the demo portal's 粤B segments", topCount, scores[best.front()], scores[best[topCount - 1]],
              scores[best[best.size() / 2]]);

  ServiceProcess service({"--latency-ms", std::to_string(o.latencyMs), "--query-taken-percent", "50",
                          "--query-seed", std::to_string(o.seed)});
  if (!service.Started()) {
    std::printf("stand-in did not start: %s\n", service.Output().c_str());
    return 1;
  }
  const std::string url = service.BaseUrl() + "/query";
  std::printf("stand-in: %d ms a request, 已占用 for half the plates (seed %d), two in flight\n\n", o.latencyMs,
              o.seed);
  std::printf("%-28s %14s %10s %12s\n", "order", "first_10_s", "asked", "available");
  const Outcome listOrder = Run(plates, url, false, false, topForms);
  std::printf("%-28s %14.3f %10d %12d\n", "列表顺序 (list order)", listOrder.firstTenSeconds, listOrder.asked,
              listOrder.availableAtTen);
  std::fflush(stdout);
  const Outcome scoreOrder = Run(plates, url, true, o.total, topForms);
  std::printf("%-28s %14.3f %10d %12d\n", "评分从高到低 (score order)", scoreOrder.firstTenSeconds,
              scoreOrder.asked, scoreOrder.availableAtTen);
  if (listOrder.firstTenSeconds > 0 && scoreOrder.firstTenSeconds > 0)
    std::printf("\nratio list / score: %.1f x  (goal >= 20 x)\n", listOrder.firstTenSeconds / scoreOrder.firstTenSeconds);
  if (o.total) {
    const double limit = std::ceil(count / 2.0) * o.latencyMs / 1000.0;
    std::printf("score-order run to its end: %.1f s for %d plates; limit ceil(N/2) x %d ms = %.1f s; ratio %.3f  "
                "(goal <= 1.05)\n",
                scoreOrder.totalSeconds, scoreOrder.asked, o.latencyMs, limit, scoreOrder.totalSeconds / limit);
  }
  return 0;
}
