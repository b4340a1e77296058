#pragma once
// The regional portal's two JSON endpoints, asked page after page with the
// signed-in browser's cookies. One loop serves both collectors, in the window
// and on the command line.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_document.h"
#include "web/http_client_settings.h"

namespace vk {

inline constexpr const char* kSegmentListPath = "/m/mvehxh/getTfhdList";
inline constexpr const char* kOverdueListPath = "/m/mvehxh/getDiscardList";
// The two header lines every portal request carries (the engine adds the rest).
inline constexpr const char* kPortalRequestHeaders =
    "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\nX-Requested-With: XMLHttpRequest";

// A collection's log: one GBK line at a time.
using CollectionLog = std::function<void(const std::string& line)>;

// What one collection sends. cookieText is the collection's own: the cookies
// each answer sets are merged into it before the next page is asked for.
struct PortalQuery {
  std::string requestUrl;   // base URL + endpoint path
  std::string cookieText;   // "name=value; name=value"
  std::string querySuffix;  // "&glbm=…&hpzl=…", values as they stand (never encoded)
  HttpClientSettings client;
};

enum class CollectionEnd {
  EmptyPage,  // a page whose "content" array was empty: everything was read
  Failure,    // no answer, an answer that is not JSON (a sign-in page), or no "content" array
  // The portal does not page: a page the same as the one before, or more
  // rows than its totalCount by over a page. Asking on would never end.
  Runaway,
};

// What a collector reads from each page. `level` is the answer's object that
// holds totalCount and content ("data.list" or "data"); rows is called only
// for pages with a non-empty "content" array, with its length.
struct PortalPageReader {
  std::vector<std::string> levelPath;  // member names from the answer's root down to that object
  std::function<void(const JsonDocument& level)> total;
  std::function<void(const JsonDocument& level, int count)> rows;
};

// Asks for pages 1, 2, 3, … ("page=" n + querySuffix) until a page ends the
// collection. A page without a "content" array ends it too: asking on would
// only repeat the same answer. So does a portal that ignores "page": a page
// whose "content" is the previous page's, or one that would take the rows past
// totalCount by more than the largest page, ends it before its rows are read
// (Runaway), with a line in log saying why.
CollectionEnd PagePortal(PortalQuery& query, const PortalPageReader& reader, const CollectionLog& log = {});

// One page's answer (UTF-8 JSON text) through reader: the end it makes of
// the collection, or nothing when its rows were read and the next page is due.
std::optional<CollectionEnd> ReadPortalPage(std::string_view answer, const PortalPageReader& reader);

// One POST of body to the portal with the query's cookies; the answer's
// cookies are merged into them. Empty when no answer came.
std::string PostPortalForm(PortalQuery& query, const std::string& body);

// "&glbm=" glbm "&hpzl=" hpzl, then for the segment endpoint "&startTime=" …
// "&endTime=" …; values inserted as they stand.
std::string OverdueQuerySuffix(std::string_view glbm, std::string_view hpzl);
std::string SegmentQuerySuffix(std::string_view glbm, std::string_view hpzl, std::string_view startTime,
                               std::string_view endTime);

}  // namespace vk
