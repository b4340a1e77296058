/*
 * Refills the segment list from the portal, page by page. The list is emptied first, then
 * PagePortal calls back for the total and for each page's rows, which are appended at once. How
 * the paging ended selects the closing log lines.
 */
#include "collect/segment_collection.h"

#include <vector>

#include "lists/list_layouts.h"
#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

std::vector<ListRow> SegmentPageRows(const JsonDocument& level, int count) {
  std::vector<ListRow> rows(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string item = "content[" + IntToText(i) + "].";
    rows[i].texts[kSegmentTextColumn] = level.GetText(item + "subhd");
    rows[i].texts[kReleaseDateColumn] = level.GetText(item + "tfrq");
  }
  return rows;
}

CollectionEnd CollectSegments(PortalQuery& query, ListModel& segments, const CollectionLog& log,
                              SegmentsClosingLine closing) {
  // Done before the first request, so when that request fails the list is left empty and the
  // earlier rows are gone.
  segments.RemoveAllRows();
  int shownTotal = 0;
  std::size_t collected = 0;
  PortalPageReader reader;
  reader.levelPath = kSegmentPageLevel;
  reader.total = [&](const JsonDocument& level) {
    const int total = TextToInt(level.GetText("totalCount"));
    // A total of 0 is not logged; the first other value is, once.
    if (total == 0 || shownTotal != 0) return;
    shownTotal = total;
    log(Gbk("当前共检索到") + IntToText(total) + Gbk("个数据,请等待获取完毕"));
  };
  reader.rows = [&](const JsonDocument& level, int count) {
    segments.AppendRows(SegmentPageRows(level, count));
    collected += static_cast<std::size_t>(count);
  };
  const CollectionEnd end = PagePortal(query, reader, log);
  // Rows of earlier pages stay in the list. A runaway needs no line here because PagePortal has
  // already logged its reason.
  if (end == CollectionEnd::Failure)
    log(Gbk("门户未正常应答（未登录、登录已失效或网络故障），号段可能不全，已获取") + IntToText(collected) +
        Gbk("个"));
  // With Always, this line also follows a failure or a runaway.
  if (end == CollectionEnd::EmptyPage || closing == SegmentsClosingLine::Always)
    log(Gbk("号段获取完毕！请手动跳转筛选页面!"));
  return end;
}

}  // namespace vk
