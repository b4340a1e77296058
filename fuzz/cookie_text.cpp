// Cookie texts (src/web/cookie_text): the browser's and every answer's
// cookies are merged into the text each portal request sends.
//
// Input: old cookie text, a tab, new cookie text, a tab, a cookie name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "text/text_routines.h"
#include "web/cookie_text.h"

namespace {

bool Contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// The items a text gives the merge: spaces removed, split at ";", empty ones left out.
std::vector<std::string> MergeItems(std::string_view text) {
  std::string compact(text);
  std::erase(compact, ' ');
  std::vector<std::string> items = vk::SplitBytes(compact, ";");
  std::erase(items, std::string());
  return items;
}

// The first of items named name ("" when none is).
std::string FirstOfName(const std::vector<std::string>& items, const std::string& name) {
  for (const std::string& item : items) {
    if (vk::CookieItemName(item) == name) return item;
  }
  return {};
}

void CheckMerge(std::string_view oldText, std::string_view newText) {
  std::string oldCopy(oldText), newCopy(newText);
  const std::string merged = vk::MergeCookies(oldCopy, newCopy);
  FUZZ_CHECK(oldCopy == merged && newCopy == merged);
  // The merge removed the duplicates of its "; "-joined items; removing them
  // again changes nothing.
  FUZZ_CHECK(vk::RemoveDuplicateItems(merged, "; ") == merged);

  const std::vector<std::string> oldItems = MergeItems(oldText), newItems = MergeItems(newText);
  std::vector<std::string> newNames;
  for (const std::string& item : newItems) newNames.push_back(vk::CookieItemName(item));

  // Items joined by "; ", no other space, no empty and no repeated item, none deleted.
  const std::vector<std::string> items = merged.empty() ? std::vector<std::string>{} : vk::SplitBytes(merged, "; ");
  for (std::size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(!items[i].empty() && items[i].find(' ') == std::string::npos);
    FUZZ_CHECK(!items[i].ends_with("=deleted"));
    FUZZ_CHECK(std::find(items.begin() + i + 1, items.end(), items[i]) == items.end());
    // Each comes from the new text, or from the old one under a name the new
    // text lacks, the first old item of that name.
    FUZZ_CHECK(Contains(newItems, items[i]) ||
               (!Contains(newNames, vk::CookieItemName(items[i])) &&
                FirstOfName(oldItems, vk::CookieItemName(items[i])) == items[i]));
  }
  // Nothing new is lost, nor any old cookie the new text does not replace
  // (among old cookies of one name the first counts).
  for (const std::string& item : newItems)
    FUZZ_CHECK(item.ends_with("=deleted") || Contains(items, item));
  for (const std::string& item : oldItems) {
    const std::string name = vk::CookieItemName(item);
    if (!Contains(newNames, name) && FirstOfName(oldItems, name) == item)
      FUZZ_CHECK(item.ends_with("=deleted") || Contains(items, item));
  }
}

void CheckSendable(std::string_view text) {
  const std::string sendable = vk::SendableCookies(text);
  FUZZ_CHECK(vk::IsSendableCookieItem(sendable));
  FUZZ_CHECK(sendable.size() <= text.size());
  if (vk::IsSendableCookieItem(text)) FUZZ_CHECK(sendable == text);
}

void CheckValue(std::string_view text, std::string_view name) {
  const std::string value = vk::CookieValue(text, name, true);
  const std::string item = vk::CookieValue(text, name);
  FUZZ_CHECK(value.size() <= text.size());
  FUZZ_CHECK(value.empty() ? item.empty() : item == std::string(name) + "=" + value);
}

// On any text and separator, not idempotent by design: a kept empty last item
// leaves a final separator, which the next split drops. What holds: no item
// twice, nothing added. (On the merge's own texts it is: see CheckMerge.)
void CheckDuplicates(std::string_view text, std::string_view separator) {
  const std::string once = vk::RemoveDuplicateItems(text, separator);
  FUZZ_CHECK(once.size() <= text.size());
  const std::vector<std::string> items = vk::SplitBytes(once, separator);
  for (std::size_t i = 0; i < items.size(); ++i)
    FUZZ_CHECK(std::find(items.begin() + i + 1, items.end(), items[i]) == items.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 3);
  CheckMerge(parts[0], parts[1]);
  CheckSendable(parts[0]);
  CheckValue(parts[0], parts[2]);
  if (!parts[2].empty()) CheckDuplicates(parts[0], parts[2]);
  return 0;
}
