#include "soak/soak_support.h"

#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "web/http_request.h"

namespace vk::test {

HttpClientSettings SoakTimeouts() {
  HttpClientSettings http;
  http.connectTimeoutSeconds = 5;
  http.noDataTimeoutSeconds = 1;
  // libcurl's no-data limit counts the request's own bytes for some five
  // seconds, so a hang would last that long; the total limit ends it sooner.
  http.totalTimeoutSeconds = 2;
  return http;
}

std::vector<ServedOutcome> ServedOutcomes(const ServiceProcess& service) {
  std::vector<ServedOutcome> outcomes;
  const std::string text = SendHttpRequest(service.BaseUrl() + "/stand-in/outcomes");
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    const std::size_t tab1 = line.find('\t'), tab2 = line.rfind('\t');
    if (tab1 == std::string::npos || tab1 == tab2) continue;
    outcomes.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
  }
  return outcomes;
}

std::string KindCounts(const std::vector<ServedOutcome>& outcomes) {
  std::map<std::string, int> counts;
  for (const ServedOutcome& o : outcomes) ++counts[o.kind];
  std::string text;
  for (const auto& [kind, count] : counts) text += (text.empty() ? "" : ", ") + kind + " " + std::to_string(count);
  return text;
}

long ResidentKiB() {
  malloc_trim(0);
  long size = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

int ThreadCount() {
  std::error_code ec;
  int count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++count;
  return count;
}

bool WaitForThreadCountAtMost(int count, std::chrono::seconds bound) {
  // A detached worker's thread ends just after its last step, with nothing to wait on.
  const auto until = std::chrono::steady_clock::now() + bound;
  while (ThreadCount() > count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace vk::test
