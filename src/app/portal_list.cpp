/*
 * Turns host names into base URLs and keeps the current list behind a mutex. PortalUrlsFor picks
 * the source, Replace swaps in a whole list, and UrlForRegion hands out a copy, so a reader's
 * string outlives a later Replace.
 */
#include "app/portal_list.h"

#include "app/settings.h"
#include "text/text_routines.h"

namespace vk {

std::string BuildPortalTable(const std::vector<std::string>& hosts) {
  std::string table;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (i) table += "\r\n";
    table += "http://" + hosts[i];
  }
  return table;
}

std::vector<std::string> PortalUrlsFromTable(const std::string& table) {
  // Only the scheme is rewritten: a host name that happens to contain "http"
  // must come through untouched.
  return SplitText(ReplaceText(table, "http://", "https://"), "\r\n");
}

std::vector<std::string> PortalUrlsFor(const Settings& settings) {
  // One copy per region, so each valid region index finds the demo portal.
  if (!settings.demoPortalUrl.empty()) return std::vector<std::string>(kRegionCount, settings.demoPortalUrl);
  return PortalUrlsFromTable(BuildPortalTable(settings.portalHosts));
}

void PortalList::Replace(std::vector<std::string> urls) {
  std::lock_guard lock(mutex_);
  urls_ = std::move(urls);
}

std::string PortalList::UrlForRegion(int regionIndex) const {
  std::lock_guard lock(mutex_);
  // Until Replace has filled the list, every index gives the empty string.
  if (regionIndex < 0 || static_cast<std::size_t>(regionIndex) >= urls_.size()) return {};
  return urls_[regionIndex];
}

std::size_t PortalList::Size() const {
  std::lock_guard lock(mutex_);
  return urls_.size();
}

}  // namespace vk
