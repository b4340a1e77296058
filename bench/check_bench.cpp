// check_bench: how close a check run comes to the physical limit of two
// requests in flight, against the query service stand-in.
//
//   check_bench [--plates N] [--latency-ms L] [--relay-plates M] [--relay-delay-ms D]
//
// Prints, per scenario, the wall time, the limit ceil(N/2) × (round trip +
// service latency), their ratio and the most requests the service ever had
// in hand at once during that run (each run over plain HTTP gets a stand-in of
// its own). Beside each check run over plain HTTP runs a plain libcurl
// loop that keeps two requests in flight on two kept-alive handles. Over
// HTTPS through a relay that delays every chunk each way, the check run goes
// with and without connection reuse, and the difference per request is what
// a new connection costs.

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "check/check_run.h"
#include "check/query_request.h"
#include "check/query_service_client.h"
#include "integration/service_process.h"
#include "integration/test_certificates.h"
#include "lists/list_layouts.h"
#include "text/encoding.h"
#include "web/http_request.h"

namespace {

using Clock = std::chrono::steady_clock;
using vk::test::ServiceProcess;

struct Options {
  int plates = 2000;
  int latencyMs = 50;
  int relayPlates = 200;
  int relayDelayMs = 15;
};

std::vector<std::string> PlatesGbk(int count) {
  std::vector<std::string> plates;
  for (int i = 0; i < count; ++i) plates.push_back(vk::Gbk("粤B") + std::to_string(10000 + i % 90000));
  return plates;
}

int MostInFlight(const std::string& baseUrl, const vk::HttpClientSettings& http) {
  const auto stats = nlohmann::json::parse(vk::SendHttpRequest(baseUrl + "/query/stats", {.client = &http}), nullptr, false);
  return stats.is_object() ? stats.value("mostInFlight", -1) : -1;
}

// A whole check run over plates; its wall time in seconds.
double CheckRunSeconds(const std::string& url, const std::vector<std::string>& plates, bool reuse,
                       const vk::HttpClientSettings& http, int& failed) {
  auto list = std::make_shared<vk::ListModel>(vk::kPlateListLayout);
  std::vector<vk::ListRow> rows(plates.size());
  for (std::size_t i = 0; i < plates.size(); ++i) rows[i].texts[vk::kPlateNumberColumn] = plates[i];
  list->AppendRows(std::move(rows));
  auto client = std::make_shared<vk::QueryServiceClient>(reuse);
  vk::CheckRunEnvironment env;
  env.plates = list;
  env.query = [client, url, http](const std::string& form) { return client->Post(url, form, http); };
  env.account = [] { return vk::QueryAccount{"bench", "token"}; };
  env.lineIndex = [] { return 0; };
  auto state = std::make_shared<vk::CheckRunState>();
  const auto start = Clock::now();
  auto run = state->BeginRun(std::move(env));
  run->Drive();
  run->WaitUntilIdle(std::chrono::hours(1));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  failed = 0;
  list->ForEachRow([&failed](const vk::ListRow& row) { failed += row.value == vk::kNoAnswer ? 1 : 0; });
  return seconds;
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// The same posts from two threads, each on one kept-alive libcurl handle.
double PlainCurlLoopSeconds(const std::string& url, const std::vector<std::string>& plates) {
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    for (std::size_t i = next++; i < plates.size(); i = next++) {
      const std::string form = vk::QueryRequestText(plates[i], {"bench", "token"}, 0);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
      curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, form.c_str());
      curl_easy_perform(curl);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  };
  const auto start = Clock::now();
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void PrintHeader() {
  std::printf("%-52s %6s %8s %9s %9s %7s %9s %6s %6s\n", "scenario", "plates", "per_req", "wall_s", "limit_s",
              "ratio", "ms/slot", "in_fl", "failed");
}

void PrintRow(const std::string& name, int plates, double perRequestMs, double wall, int mostInFlight, int failed) {
  const double limit = std::ceil(plates / 2.0) * perRequestMs / 1000.0;
  // ms/slot: the wall time per pair of requests, what one request costs when the limit is 0.
  const double perSlotMs = wall * 1000.0 / std::ceil(plates / 2.0);
  std::printf("%-52s %6d %6.0fms %9.3f %9.3f %7.3f %9.3f %6d %6d\n", name.c_str(), plates, perRequestMs, wall, limit,
              limit > 0 ? wall / limit : 0.0, perSlotMs, mostInFlight, failed);
  std::fflush(stdout);
}

// A query service stand-in of its own for one measurement: its in-flight
// figure is the most since it started, so a stand-in shared with an earlier
// run would show that run's. Null (and said why) when it did not start.
std::unique_ptr<ServiceProcess> FreshQueryService(int latencyMs) {
  auto service = std::make_unique<ServiceProcess>(std::vector<std::string>{"--latency-ms", std::to_string(latencyMs)});
  if (service->Started()) return service;
  std::printf("stand-in did not start: %s\n", service->Output().c_str());
  return nullptr;
}

void PlainHttpScenario(const Options& o, int latencyMs) {
  const auto plates = PlatesGbk(o.plates);
  const vk::HttpClientSettings http;
  const std::string tag = "http, " + std::to_string(latencyMs) + " ms service";
  if (const auto service = FreshQueryService(latencyMs)) {
    int failed = 0;
    const double check = CheckRunSeconds(service->BaseUrl() + "/query", plates, true, http, failed);
    PrintRow("check run (reuse), " + tag, o.plates, latencyMs, check, MostInFlight(service->BaseUrl(), http), failed);
  }
  if (const auto service = FreshQueryService(latencyMs)) {
    const double plain = PlainCurlLoopSeconds(service->BaseUrl() + "/query", plates);
    PrintRow("plain libcurl loop (2 in flight), " + tag, o.plates, latencyMs, plain,
             MostInFlight(service->BaseUrl(), http), 0);
  }
}

void RelayScenario(const Options& o) {
  vk::test::TestCertificates certificates;
  if (!certificates.ok) {
    std::printf("no test certificates (openssl missing?)\n");
    return;
  }
  ServiceProcess service({"--latency-ms", std::to_string(o.latencyMs), "--tls-cert", certificates.serverCertFile,
                          "--tls-key", certificates.serverKeyFile});
  if (!service.Started()) {
    std::printf("stand-in did not start: %s\n", service.Output().c_str());
    return;
  }
  ServiceProcess relay({"--relay-to", "127.0.0.1:" + std::to_string(service.Port()), "--relay-delay-ms",
                        std::to_string(o.relayDelayMs)});
  if (!relay.Started()) {
    std::printf("relay did not start: %s\n", relay.Output().c_str());
    return;
  }
  vk::HttpClientSettings http;
  http.caFile = certificates.caFile;
  const std::string url = "https://127.0.0.1:" + std::to_string(relay.Port()) + "/query";
  const auto plates = PlatesGbk(o.relayPlates);
  const double perRequest = 2.0 * o.relayDelayMs + o.latencyMs;
  const std::string tag = "https via relay " + std::to_string(o.relayDelayMs) + " ms each way";
  int failed = 0;
  const double reused = CheckRunSeconds(url, plates, true, http, failed);
  PrintRow("check run (reuse), " + tag, o.relayPlates, perRequest, reused, MostInFlight(service.BaseUrl(), http), failed);
  const double fresh = CheckRunSeconds(url, plates, false, http, failed);
  PrintRow("check run (new conn), " + tag, o.relayPlates, perRequest, fresh, -1, failed);
  const double perSlot = (fresh - reused) / std::ceil(o.relayPlates / 2.0) * 1000.0;
  std::printf("a new connection per request costs %.1f ms per request there (%.1f round trips of %d ms)\n", perSlot,
              perSlot / (2.0 * o.relayDelayMs), 2 * o.relayDelayMs);
}

bool ReadOptions(int argc, char* argv[], Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (name == "--plates") o.plates = value;
    else if (name == "--latency-ms") o.latencyMs = value;
    else if (name == "--relay-plates") o.relayPlates = value;
    else if (name == "--relay-delay-ms") o.relayDelayMs = value;
    else return false;
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  Options o;
  if (!ReadOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: check_bench [--plates N] [--latency-ms L] [--relay-plates M] [--relay-delay-ms D]\n");
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  PrintHeader();
  PlainHttpScenario(o, o.latencyMs);
  PlainHttpScenario(o, 0);
  RelayScenario(o);
  return 0;
}
