#include "collect/portal_paging.h"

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

CollectionEnd PagePortal(PortalQuery& query, const PortalPageReader& reader) {
  for (long long pageNumber = 1;; ++pageNumber) {
    const std::string answer = PostPortalForm(query, "page=" + IntToText(pageNumber) + query.querySuffix);
    if (const std::optional<CollectionEnd> end = ReadPortalPage(answer, reader)) return *end;
  }
}

std::optional<CollectionEnd> ReadPortalPage(std::string_view answer, const PortalPageReader& reader) {
  JsonDocument level;
  if (!level.Parse(Utf8ToGbk(answer))) return CollectionEnd::Failure;
  for (const std::string& member : reader.levelPath) level = level.GetObject(member);
  if (reader.total) reader.total(level);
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
