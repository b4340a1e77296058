// The two collections, many times over, against the demo portal that drops,
// hangs, garbles or fails a share of its pages: each collection keeps exactly
// the rows of the pages that arrived, in order, asks nothing after a page that
// failed, and saves the overdue file only when it got every page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "collect/overdue_collection.h"
#include "collect/segment_collection.h"
#include "fakes/fake_ports.h"
#include "lists/list_layouts.h"
#include "soak/soak_support.h"
#include "web/http_request.h"

namespace vk {
namespace {

using test::ServiceProcess;
using test::ServedOutcome;
constexpr int kRowsPerPage = 20;  // the demo portal's page size
constexpr int kRows = 400;
constexpr int kCollectionsOfEach = 80;
constexpr const char* kSegmentSuffix = "&glbm=440300&hpzl=02&startTime=2026-11-01&endTime=2026-11-30";

std::string SignIn(const ServiceProcess& portal) {
  std::string cookies;
  SendHttpRequest(portal.BaseUrl() + "/m/login", {.method = kHttpPost, .body = "username=soak", .cookieText = &cookies, .noRedirect = true});
  return cookies;
}

void Ignore(const std::string&) {}

// Each segment row as "segment<TAB>date", in list order.
std::vector<std::string> SegmentRows(const ListModel& segments) {
  std::vector<std::string> rows;
  segments.ForEachRow([&](const ListRow& row) { rows.push_back(row.texts[0] + "\t" + row.texts[1]); });
  return rows;
}

// The outcomes the stand-in listed after the first `from`.
std::vector<ServedOutcome> OutcomesSince(const ServiceProcess& portal, std::size_t from) {
  std::vector<ServedOutcome> all = test::ServedOutcomes(portal);
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

// What one collection must have done, from what the portal did: the pages
// answered before the first fault, whether a fault ended it, and the rows.
struct PagesThatArrived {
  int answered = 0;
  bool faulted = false;
  std::size_t rows = 0;
};
PagesThatArrived Judge(const std::vector<ServedOutcome>& outcomes) {
  PagesThatArrived pages;
  for (const ServedOutcome& o : outcomes) {
    if (o.kind != "answered") {
      pages.faulted = true;
      break;
    }
    ++pages.answered;
  }
  pages.rows = std::min<std::size_t>(static_cast<std::size_t>(pages.answered) * kRowsPerPage, kRows);
  return pages;
}

TEST(CollectionSoak, CollectionsUnderMixedFaultsKeepExactlyThePagesThatArrivedInOrder) {
  const std::vector<std::string> data = {"--portal-segments", std::to_string(kRows), "--portal-overdue", std::to_string(kRows)};
  std::vector<std::string> faulty = data;
  faulty.insert(faulty.end(), {"--fault-mix", "drop=10,hang=5,garbage=3,error=2", "--fault-seed", "20261214",
                               "--hang-seconds", "30"});
  ServiceProcess reference(data), portal(faulty);
  ASSERT_TRUE(reference.Started()) << reference.Output();
  ASSERT_TRUE(portal.Started()) << portal.Output();
  const HttpClientSettings http = test::SoakTimeouts();
  test::FakeFiles files;
  test::FakeClock clock;
  const OverdueStore store(files, clock, "/data");

  // Everything, from the portal without faults.
  PortalQuery segmentQuery{reference.BaseUrl() + kSegmentListPath, SignIn(reference), kSegmentSuffix, http};
  ListModel allSegments(kSegmentListLayout);
  ASSERT_EQ(CollectSegments(segmentQuery, allSegments, Ignore), CollectionEnd::EmptyPage);
  ASSERT_EQ(allSegments.RowCount(), static_cast<std::size_t>(kRows));
  PortalQuery overdueQuery{reference.BaseUrl() + kOverdueListPath, SignIn(reference), OverdueQuerySuffix("440300", "02"), http};
  OverdueList allOverdue;
  ASSERT_EQ(CollectOverduePlates(overdueQuery, allOverdue, store, "440300", "02", Ignore).end, CollectionEnd::EmptyPage);
  ASSERT_EQ(allOverdue.Size(), static_cast<std::size_t>(kRows));
  const std::vector<std::string> everySegment = SegmentRows(allSegments), everyOverdue = allOverdue.Entries();

  const std::string cookies = SignIn(portal);
  ASSERT_NE(cookies.find("JSESSIONID="), std::string::npos) << cookies;
  const auto started = std::chrono::steady_clock::now();
  std::size_t seen = 0;
  int complete = 0, cut = 0;
  ListModel segments(kSegmentListLayout);
  for (int i = 0; i < 2 * kCollectionsOfEach; ++i) {
    const bool overdue = i % 2 == 1;
    SCOPED_TRACE((overdue ? "overdue collection " : "segment collection ") + std::to_string(i));
    CollectionEnd end;
    std::vector<std::string> rows;
    files.files.clear();
    if (overdue) {
      PortalQuery query{portal.BaseUrl() + kOverdueListPath, cookies, OverdueQuerySuffix("440300", "02"), http};
      OverdueList list;
      const OverdueOutcome outcome = CollectOverduePlates(query, list, store, "440300", "02", Ignore);
      end = outcome.end;
      rows = list.Entries();
      EXPECT_EQ(outcome.saved, end == CollectionEnd::EmptyPage);
      EXPECT_EQ(files.files.size(), end == CollectionEnd::EmptyPage ? 1u : 0u) << "the day's file only when complete";
    } else {
      PortalQuery query{portal.BaseUrl() + kSegmentListPath, cookies, kSegmentSuffix, http};
      end = CollectSegments(query, segments, Ignore);  // the same list every time: it starts empty
      rows = SegmentRows(segments);
    }
    const std::vector<ServedOutcome> outcomes = OutcomesSince(portal, seen);
    seen += outcomes.size();
    const PagesThatArrived pages = Judge(outcomes);
    (pages.faulted ? cut : complete)++;
    EXPECT_EQ(end, pages.faulted ? CollectionEnd::Failure : CollectionEnd::EmptyPage);
    EXPECT_EQ(outcomes.size(), static_cast<std::size_t>(pages.answered) + (pages.faulted ? 1 : 0))
        << "nothing is asked after a page that failed";
    ASSERT_EQ(rows.size(), pages.rows);
    const std::vector<std::string>& every = overdue ? everyOverdue : everySegment;
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), every.begin())) << "the first rows of the whole list, in order";
  }
  const std::vector<ServedOutcome> all = test::ServedOutcomes(portal);
  std::printf("collection soak: %d collections (%d complete, %d cut short by a fault), %zu pages asked (%s), %.1f s\n",
              2 * kCollectionsOfEach, complete, cut, all.size(), test::KindCounts(all).c_str(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace
}  // namespace vk
