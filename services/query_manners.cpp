/*
 * Decides, plate by plate, whether a request gets a preset HTTP status or a fault. Read fills the
 * rule maps, which are later looked up without a lock, so it must finish before requests are
 * served. Count has to run before the checks for a request to be included in its own tally; mutex_
 * guards that tally.
 */
#include "query_manners.h"

#include <chrono>
#include <ctime>

namespace vk::services {

namespace {

bool ReadCount(const std::string& text, int& value) {
  // Six digits at most keep std::stoi from overflowing, and a sign is refused.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoi(text);
  return true;
}

// "STATUS[/RETRY][xTIMES]", RETRY "N" or "@N".
bool ReadStatusRule(const std::string& text, StatusRule& rule) {
  // Parts are cut off from the right: "429/30x2" gives times 2, then retryAfter "30", then status
  // 429.
  std::string rest = text;
  if (const std::size_t x = rest.find('x'); x != std::string::npos) {
    if (!ReadCount(rest.substr(x + 1), rule.times)) return false;
    rest.resize(x);
  }
  if (const std::size_t slash = rest.find('/'); slash != std::string::npos) {
    rule.retryAfter = rest.substr(slash + 1);
    const std::string seconds = rule.retryAfter.starts_with("@") ? rule.retryAfter.substr(1) : rule.retryAfter;
    if (int ignored = 0; !ReadCount(seconds, ignored)) return false;
    rest.resize(slash);
  }
  return ReadCount(rest, rule.status) && rule.status >= 100 && rule.status <= 599;
}

// "Sun, 06 Nov 1994 08:49:37 GMT", seconds from now.
std::string HttpDateIn(int seconds) {
  const std::time_t when = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) + seconds;
  std::tm utc{};
  // gmtime_r fills a local buffer, so concurrent requests do not share one.
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

}  // namespace

bool QueryManners::Read(const std::vector<std::string>& statusRules, const std::vector<std::string>& faultTimes,
                        std::string& error) {
  for (const std::string& text : statusRules) {
    const std::size_t eq = text.rfind('=');
    StatusRule rule;
    if (eq == std::string::npos || !ReadStatusRule(text.substr(eq + 1), rule)) {
      error = "bad --query-status " + text + " (PLATE=STATUS[/SECONDS|/@SECONDS][xTIMES])";
      return false;
    }
    // A later rule for the same plate replaces the earlier one.
    statuses_[text.substr(0, eq)] = rule;
  }
  for (const std::string& text : faultTimes) {
    const std::size_t eq = text.rfind('=');
    int times = 0;
    if (eq == std::string::npos || !ReadCount(text.substr(eq + 1), times)) {
      error = "bad --query-fault-times " + text + " (PLATE=TIMES)";
      return false;
    }
    faultTimes_[text.substr(0, eq)] = times;
  }
  return true;
}

void QueryManners::Count(const std::string& plate) {
  std::lock_guard lock(mutex_);
  ++seen_[plate];
}

// Takes no lock itself; FaultApplies and ServeStatus call it with mutex_ held.
int QueryManners::Seen(const std::string& plate) const {
  auto it = seen_.find(plate);
  return it == seen_.end() ? 0 : it->second;
}

bool QueryManners::FaultApplies(const std::string& plate) const {
  auto it = faultTimes_.find(plate);
  // A plate without a limit faults every time; a limit of 2 covers its first two counted requests.
  if (it == faultTimes_.end()) return true;
  std::lock_guard lock(mutex_);
  return Seen(plate) <= it->second;
}

bool QueryManners::ServeStatus(const std::string& plate, httplib::Response& res) const {
  auto it = statuses_.find(plate);
  // "*" serves only plates without a rule of their own; a used-up rule does not fall back to it.
  if (it == statuses_.end()) it = statuses_.find("*");
  if (it == statuses_.end()) return false;
  const StatusRule& rule = it->second;
  {
    std::lock_guard lock(mutex_);
    // A negative times means no limit. Counting is per plate even under "*", so "*=503x1" fails
    // each plate once.
    if (rule.times >= 0 && Seen(plate) > rule.times) return false;
  }
  res.status = rule.status;
  // The "@" form is turned into a date at answer time; Read has already checked the digits for
  // std::stoi.
  if (rule.retryAfter.starts_with("@")) res.set_header("Retry-After", HttpDateIn(std::stoi(rule.retryAfter.substr(1))));
  else if (!rule.retryAfter.empty()) res.set_header("Retry-After", rule.retryAfter);
  // A page like a web server's, which a client must never take for the service's text.
  res.set_content("<html><head><title>" + std::to_string(rule.status) +
                      "</title></head><body>stand-in: HTTP " + std::to_string(rule.status) + "</body></html>",
                  "text/html");
  return true;
}

}  // namespace vk::services
