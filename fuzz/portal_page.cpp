// The portal's paged answers (src/collect) as the segment and the overdue
// collection read them: one answer's JSON text to the page's end or rows.
//
// Input: one answer, UTF-8 as the portal sends it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collect/overdue_collection.h"
#include "collect/segment_collection.h"
#include "fuzz_check.h"
#include "lists/list_layouts.h"
#include "text/encoding.h"

namespace {

struct PageSeen {
  std::optional<vk::CollectionEnd> end;
  int totals = 0;     // calls of the total reader
  int rowCalls = 0;   // calls of the row reader
  int count = 0;      // the count the row reader was given
  int contentCount = 0;
  std::vector<std::string> texts;  // every text the page's rows hold
};

PageSeen Read(std::string_view answer, const std::vector<std::string>& levelPath, bool segments) {
  PageSeen seen;
  vk::PortalPageReader reader;
  reader.levelPath = levelPath;
  reader.total = [&](const vk::JsonDocument&) { ++seen.totals; };
  reader.rows = [&](const vk::JsonDocument& level, int count) {
    ++seen.rowCalls;
    seen.count = count;
    seen.contentCount = level.Count("content");
    if (segments) {
      const std::vector<vk::ListRow> rows = vk::SegmentPageRows(level, count);
      FUZZ_CHECK(rows.size() == static_cast<std::size_t>(count));
      for (const vk::ListRow& row : rows) {
        seen.texts.push_back(row.texts[vk::kSegmentTextColumn]);
        seen.texts.push_back(row.texts[vk::kReleaseDateColumn]);
      }
    } else {
      const std::vector<std::string> plates = vk::OverduePagePlates(level, count);
      FUZZ_CHECK(plates.size() == static_cast<std::size_t>(count));
      seen.texts.insert(seen.texts.end(), plates.begin(), plates.end());
    }
  };
  seen.end = vk::ReadPortalPage(answer, reader);
  return seen;
}

void CheckPage(std::string_view answer, const std::vector<std::string>& levelPath, bool segments) {
  const PageSeen seen = Read(answer, levelPath, segments);
  vk::JsonDocument document;
  if (!document.Parse(vk::Utf8ToGbk(answer))) {
    // Not JSON (a sign-in page): the collection ends, nothing is read.
    FUZZ_CHECK(seen.end == vk::CollectionEnd::Failure && seen.totals == 0 && seen.rowCalls == 0);
    return;
  }
  // Every JSON answer names its total (or none) once; rows come only from a
  // non-empty "content" array, all of its items, and then the next page is due.
  FUZZ_CHECK(seen.totals == 1);
  if (seen.end) {
    FUZZ_CHECK(seen.rowCalls == 0);
  } else {
    FUZZ_CHECK(seen.rowCalls == 1 && seen.count > 0 && seen.count == seen.contentCount);
  }
  // The rows' texts are GBK the list can show: nothing undecodable in them.
  for (const std::string& text : seen.texts) FUZZ_CHECK(vk::GbkToUtf8(text).find("\xEF\xBF\xBD") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  CheckPage(answer, vk::kSegmentPageLevel, true);
  CheckPage(answer, vk::kOverduePageLevel, false);
  return 0;
}
