#pragma once
// The query stand-in's ways of behaving like a real, busy service: answers
// with another status than 200 (429 and 503 "slow down", with or without
// Retry-After, or any other), and faults (a dropped connection, a hang)
// that hit only a plate's first requests, so a client that asks again gets
// its answer.

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vk::services {

// One --query-status rule: STATUS[/RETRY][xTIMES].
struct StatusRule {
  int status = 0;
  std::string retryAfter;  // "" none; "N" seconds; "@N" an HTTP date N seconds from now
  int times = -1;          // the plate's first TIMES requests; -1 every one
};

class QueryManners {
 public:
  // From --query-status PLATE=RULE (PLATE "*": every plate, each counted on
  // its own) and --query-fault-times PLATE=TIMES. False with a message for a
  // rule that cannot be read.
  bool Read(const std::vector<std::string>& statusRules, const std::vector<std::string>& faultTimes,
            std::string& error);

  // Counts one request of plate (UTF-8); call once per request, first.
  void Count(const std::string& plate);
  // True when the plate's --query-fault still applies to this request.
  bool FaultApplies(const std::string& plate) const;
  // Answers with the plate's status rule when it applies (true), else leaves res alone.
  bool ServeStatus(const std::string& plate, httplib::Response& res) const;

 private:
  int Seen(const std::string& plate) const;  // under mutex_
  std::map<std::string, StatusRule> statuses_;
  std::map<std::string, int> faultTimes_;
  mutable std::mutex mutex_;
  std::map<std::string, int> seen_;  // requests of each plate so far, this one included
};

}  // namespace vk::services
