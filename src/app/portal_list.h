#pragma once
// The regional portals' base URLs, one per region and in region order.
// Written once by the start-up loader and read by commands on any thread.

#include <mutex>
#include <string>
#include <vector>

namespace vk {

// The plain table: "http://" + host for each host, joined by "\r\n" with no
// line end after the last.
std::string BuildPortalTable(const std::vector<std::string>& hosts);

// Turns the table into base URLs. Every entry is moved to https; an entry that
// already says https is left as it is, so the scheme is never doubled.
std::vector<std::string> PortalUrlsFromTable(const std::string& table);

struct Settings;

// The base URLs the settings ask for: the portal host names moved to https,
// or, with a demo portal set, that one portal for every region.
std::vector<std::string> PortalUrlsFor(const Settings& settings);

class PortalList {
 public:
  void Replace(std::vector<std::string> urls);
  // Base URL of the portal for region box index regionIndex (0-based); empty
  // when there is none.
  std::string UrlForRegion(int regionIndex) const;
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> urls_;
};

}  // namespace vk
