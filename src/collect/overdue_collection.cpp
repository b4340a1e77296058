/*
 * Pages through the portal's overdue plates, feeding the shared list as it goes and writing
 * today's file only after a complete run. PagePortal drives the two callbacks set up here; the way
 * it ended and the number of entries collected then decide between the three closing messages.
 */
#include "collect/overdue_collection.h"

#include <vector>

#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

std::vector<std::string> OverduePagePlates(const JsonDocument& level, int count) {
  std::vector<std::string> page(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) page[i] = level.GetText("content[" + IntToText(i) + "].hphm");
  return page;
}

OverdueOutcome CollectOverduePlates(PortalQuery& query, OverdueList& list, const OverdueStore& store,
                                    const std::string& glbm, const std::string& hpzl, const CollectionLog& log) {
  log(Gbk("正获取逾期数据...."));
  int shownTotal = 0;
  // Kept apart from list, which this function does not empty: the count and the saved file cover
  // this run's entries only.
  std::vector<std::string> collected;
  PortalPageReader reader;
  reader.levelPath = kOverduePageLevel;
  reader.total = [&](const JsonDocument& level) {
    // Once a total other than 0 has been logged, later pages stay silent; a total of 0 is logged
    // again on the next page.
    if (shownTotal != 0) return;
    shownTotal = TextToInt(level.GetText("totalCount"));
    log(Gbk("当前共检索到") + IntToText(shownTotal) + Gbk("个数据,请等待获取完毕！"));
  };
  reader.rows = [&](const JsonDocument& level, int count) {
    const std::vector<std::string> page = OverduePagePlates(level, count);
    list.Append(page);  // check workers see them at once
    collected.insert(collected.end(), page.begin(), page.end());
  };

  OverdueOutcome outcome;
  outcome.end = PagePortal(query, reader, log);
  outcome.entries = collected.size();
  // Tested before the end is looked at, so a first page with no rows counts as a failed collection
  // and does not write an empty file for the day.
  if (collected.empty()) {
    log(Gbk("逾期获取失败！请确认是否设置正确!"));
  } else if (outcome.end != CollectionEnd::EmptyPage) {
    log(Gbk("逾期数据不完整：门户中途未正常应答，本次只取得") + IntToText(static_cast<long long>(collected.size())) +
        Gbk("个逾期号牌，仅供本次运行使用，未保存到文件，请稍后重新采集"));
  } else {
    const std::string path = store.TodaysPath(glbm, hpzl);
    outcome.saved = store.Save(path, collected);
    if (!outcome.saved)
      log(Gbk("逾期数据未能写入文件（") + Utf8ToGbk(path) + Gbk("），本次运行仍使用已获取的") +
          IntToText(static_cast<long long>(collected.size())) + Gbk("个逾期号牌"));
    log(Gbk("逾期获取完毕！请手动跳转筛选页面!"));
  }
  return outcome;
}

}  // namespace vk
