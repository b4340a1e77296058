#pragma once
// The overdue plates ("逾期") of one office and plate kind: from today's store
// file when there is one, else page by page from the portal into the overdue
// list and, when the portal gave the whole list, into today's file.

#include <string>
#include <vector>

#include "collect/overdue_list.h"
#include "collect/overdue_store.h"
#include "collect/portal_paging.h"

namespace vk {

// The object of an overdue page's answer that holds totalCount and content.
inline const std::vector<std::string> kOverduePageLevel = {"data"};

// The plates of one page: its first count "content" items' "hphm".
std::vector<std::string> OverduePagePlates(const JsonDocument& level, int count);

struct OverdueOutcome {
  CollectionEnd end = CollectionEnd::Failure;
  std::size_t entries = 0;  // appended to the list by this collection
  bool saved = false;       // today's file was written
};

// Asks the portal (query.querySuffix from OverdueQuerySuffix) and appends
// every page's plates to list, then:
// - no entry at all: "逾期获取失败！请确认是否设置正确!", no file;
// - the portal stopped answering after some pages: the entries stay in the
//   list for this run, no file is written (a cut list trusted for the rest of
//   the day would hide overdue plates), and the log says the list is
//   incomplete and how many entries it holds;
// - otherwise today's file for glbm and hpzl, then "逾期获取完毕！请手动跳转筛选页面!"; a
//   failed write is logged and the entries stay in the list.
// The file is named by the day the collection ends.
OverdueOutcome CollectOverduePlates(PortalQuery& query, OverdueList& list, const OverdueStore& store,
                                    const std::string& glbm, const std::string& hpzl, const CollectionLog& log);

}  // namespace vk
