#pragma once
// The released segments ("投放号段") of a portal query, page by page, into
// the segment list: column 0 the segment text ("subhd"), column 1 its release
// date ("tfrq"), in page order and within a page in the answer's order.

#include <string>
#include <vector>

#include "collect/portal_paging.h"
#include "lists/list_model.h"

namespace vk {

// The object of a segment page's answer that holds totalCount and content.
inline const std::vector<std::string> kSegmentPageLevel = {"data", "list"};

// The rows of one page: its first count "content" items' "subhd" and "tfrq".
std::vector<ListRow> SegmentPageRows(const JsonDocument& level, int count);

// When the closing line "号段获取完毕！…" is logged: the window logs it after
// every collection, as it always has; the command line's scripts read it as
// "everything was collected", so there it follows a complete collection only.
enum class SegmentsClosingLine { Always, OnlyWhenComplete };

// Empties segments, appends every page's rows and logs the total (once, when
// a page names one) and the end. A collection that ended on a failure says so
// before the closing line, with the number of rows it got.
CollectionEnd CollectSegments(PortalQuery& query, ListModel& segments, const CollectionLog& log,
                              SegmentsClosingLine closing = SegmentsClosingLine::Always);

}  // namespace vk
