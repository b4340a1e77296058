#pragma once
// The released segments ("投放号段") of a portal query, page by page, into
// the segment list: column 0 the segment text ("subhd"), column 1 its release
// date ("tfrq"), in page order and within a page in the answer's order.

#include "collect/portal_paging.h"
#include "lists/list_model.h"

namespace vk {

// Empties segments, appends every page's rows and logs the total (once, when
// a page names one) and the end. A collection that ended on a failure says so
// before the closing line, with the number of rows it got.
CollectionEnd CollectSegments(PortalQuery& query, ListModel& segments, const CollectionLog& log);

}  // namespace vk
