/*
 * Fetches the portal's pages one by one and hands their rows to a collector's callbacks.
 * PagePortal posts the form for each page, ReadPortalPage parses the answer and judges whether it
 * ends the collection, and RunawayWatch stands between the two to stop a portal that repeats
 * itself. The query's cookie text changes with each answer, so a query belongs to one collection
 * at a time.
 */
#include "collect/portal_paging.h"

#include <algorithm>

#include "text/encoding.h"
#include "text/text_routines.h"
#include "web/http_request.h"

namespace vk {

std::string PostPortalForm(PortalQuery& query, const std::string& body) {
  return SendHttpRequest(query.requestUrl, {.method = kHttpPost,
                                            .body = body,
                                            .cookieText = &query.cookieText,
                                            .headers = kPortalRequestHeaders,
                                            .mergeCookies = true,
                                            .client = &query.client});
}

namespace {

// Tells a portal that keeps answering rows from one that pages.
class RunawayWatch {
 public:
  // Why the page with these rows is no next page (GBK), or empty when it is.
  std::string Check(const JsonDocument& level, int count, long long pageNumber) {
    // Compares whole "content" values, so a page that differs in a single row still counts as a
    // new one.
    std::string content = level.GetText("content", true);
    if (pageNumber > 1 && content == previous_)
      return Gbk("门户第") + IntToText(pageNumber) + Gbk("页与上一页相同（门户没有按页码翻页），采集到此结束");
    previous_ = std::move(content);
    const long long total = TextToInt(level.GetText("totalCount"));
    largestPage_ = std::max(largestPage_, count);
    rows_ += count;
    // One page of slack allows for a total that is slightly behind. With a total of 45 and pages
    // of 20 the limit is 65: 60 rows pass, 80 end the collection. A total of 0 switches this test
    // off.
    if (total > 0 && rows_ > total + largestPage_)
      return Gbk("门户已返回") + IntToText(rows_) + Gbk("行，超过总数") + IntToText(total) +
             Gbk("行一页以上（门户没有按页码翻页），采集到此结束");
    return {};
  }

 private:
  std::string previous_;
  long long rows_ = 0;
  int largestPage_ = 0;
};

}  // namespace

CollectionEnd PagePortal(PortalQuery& query, const PortalPageReader& reader, const CollectionLog& log) {
  RunawayWatch watch;
  std::string runaway;
  long long pageNumber = 1;
  // A copy whose rows callback checks the page first; the collector's own callback does not see
  // the rows of a runaway page.
  PortalPageReader watched = reader;
  watched.rows = [&](const JsonDocument& level, int count) {
    runaway = watch.Check(level, count, pageNumber);
    if (runaway.empty() && reader.rows) reader.rows(level, count);
  };
  for (;; ++pageNumber) {
    const std::string answer = PostPortalForm(query, "page=" + IntToText(pageNumber) + query.querySuffix);
    if (const std::optional<CollectionEnd> end = ReadPortalPage(answer, watched)) return *end;
    // ReadPortalPage returns nothing for a refused page as well, since it had rows, so the verdict
    // has to be picked up here before the next request.
    if (!runaway.empty()) {
      if (log) log(runaway);
      return CollectionEnd::Runaway;
    }
  }
}

std::optional<CollectionEnd> ReadPortalPage(std::string_view answer, const PortalPageReader& reader) {
  JsonDocument level;
  // Converted before parsing, so the callbacks get their texts in GBK.
  if (!level.Parse(Utf8ToGbk(answer))) return CollectionEnd::Failure;
  for (const std::string& member : reader.levelPath) level = level.GetObject(member);
  // Called before "content" is examined, so a total is reported even for a page that then ends the
  // collection.
  if (reader.total) reader.total(level);
  // The type is tested before the count to keep a missing array (Failure) apart from an empty one
  // (EmptyPage, the regular end).
  if (level.TypeOf("content") != kJsonArray) return CollectionEnd::Failure;
  const int count = level.Count("content");
  if (count == 0) return CollectionEnd::EmptyPage;
  if (reader.rows) reader.rows(level, count);
  return std::nullopt;
}

std::string OverdueQuerySuffix(std::string_view glbm, std::string_view hpzl) {
  std::string suffix = "&glbm=";
  suffix.append(glbm).append("&hpzl=").append(hpzl);
  return suffix;
}

std::string SegmentQuerySuffix(std::string_view glbm, std::string_view hpzl, std::string_view startTime,
                               std::string_view endTime) {
  std::string suffix = OverdueQuerySuffix(glbm, hpzl);
  suffix.append("&startTime=").append(startTime).append("&endTime=").append(endTime);
  return suffix;
}

}  // namespace vk
