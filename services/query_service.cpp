#include "query_service.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>

#include "query_manners.h"
#include "text/encoding.h"

namespace vk::services {

namespace {

constexpr const char* kQueryPath = "/query";

// "KEY=VALUE" options, split at the first "=".
std::map<std::string, std::string> Pairs(const std::vector<std::string>& texts) {
  std::map<std::string, std::string> pairs;
  for (const std::string& text : texts) {
    const std::size_t eq = text.find('=');
    if (eq != std::string::npos) pairs[text.substr(0, eq)] = text.substr(eq + 1);
  }
  return pairs;
}

struct QueryRules {
  std::map<std::string, std::string> answers;   // plate (UTF-8) → answer (UTF-8)
  std::map<std::string, std::string> endings;   // ending (UTF-8) → answer (UTF-8)
  std::map<std::string, Fault> faults;          // plate (UTF-8) → fault
  std::string fallback = "ok";
  std::string token;  // when set, another token is answered with kBadToken
  bool checkToken = false;
  // The share of the other plates answered "已占用", drawn per plate from the
  // seed: the same plate always gets the same answer, whatever its digits say.
  int takenPercent = 0;
  std::uint64_t seed = 1;

  std::string AnswerUtf8(const std::string& plate) const {
    if (auto it = answers.find(plate); it != answers.end()) return it->second;
    for (const auto& [ending, answer] : endings)
      if (plate.ends_with(ending)) return answer;
    if (takenPercent > 0 && static_cast<int>(Draw(plate) % 100) < takenPercent) return "已占用";
    return fallback;
  }

  // FNV-1a over the seed and the plate, then a SplitMix64 finish, so
  // neighbouring plates draw unrelated numbers.
  std::uint64_t Draw(const std::string& plate) const {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
    for (unsigned char c : plate) h = (h ^ c) * 0x100000001b3ULL;
    h += 0x9e3779b97f4a7c15ULL;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
  }
};

// The last request of each plate exactly as it arrived, for clients that
// want to see what they sent.
class ReceivedRequests {
 public:
  void Keep(const std::string& plate, std::string raw) {
    std::lock_guard lock(mutex_);
    byPlate_[plate] = raw;
    last_ = std::move(raw);
  }
  std::string Of(const std::string& plate) const {
    std::lock_guard lock(mutex_);
    if (plate.empty()) return last_;
    auto it = byPlate_.find(plate);
    return it == byPlate_.end() ? std::string() : it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> byPlate_;
  std::string last_;
};

void AddRoutes(StandIn& standIn, const ServiceOptions& options) {
  auto rules = std::make_shared<QueryRules>();
  rules->answers = Pairs(options.All("query-answer"));
  rules->endings = Pairs(options.All("query-ending"));
  for (const auto& [plate, kind] : Pairs(options.All("query-fault")))
    if (Fault fault; FaultNamed(kind, fault)) rules->faults[plate] = fault;
  rules->fallback = options.Text("query-default", "ok");
  rules->takenPercent = static_cast<int>(options.Number("query-taken-percent", 0));
  rules->seed = static_cast<std::uint64_t>(options.Number("query-seed", 1));
  rules->checkToken = options.Has("query-token");
  rules->token = options.Text("query-token");
  auto received = std::make_shared<ReceivedRequests>();
  auto manners = std::make_shared<QueryManners>();
  if (std::string error; !manners->Read(options.All("query-status"), options.All("query-fault-times"), error)) {
    // A stand-in that would serve something else than asked is no use to anyone.
    std::cerr << "velkarin-services: " << error << "\n";
    std::exit(2);
  }

  // The query: form fields decoded by the server (hphm as UTF-8).
  standIn.Post(kQueryPath, [&standIn, rules, received, manners](const httplib::Request& req, httplib::Response& res) {
    const std::string plate = req.get_param_value("hphm");
    received->Keep(plate, StandIn::RawRequest());
    manners->Count(plate);
    if (auto it = rules->faults.find(plate); it != rules->faults.end() && manners->FaultApplies(plate)) {
      standIn.ServeFault(it->second, res);
      return;
    }
    if (manners->ServeStatus(plate, res)) return;
    if (standIn.ServeMixedFault(plate, req, res)) return;
    const bool tokenOk = !rules->checkToken || req.get_param_value("Token") == rules->token;
    res.set_content(Utf8ToGbk(tokenOk ? rules->AnswerUtf8(plate) : "Token错误"), "text/html; charset=GBK");
  });

  // What the service saw: the latest request (of parameter plate, UTF-8, when given).
  standIn.Get("/query/received", [received](const httplib::Request& req, httplib::Response& res) {
    res.set_content(received->Of(req.get_param_value("plate")), "application/octet-stream");
  });
  // Counts since start: requests served, the most ever in hand at once, connections accepted.
  standIn.Get("/query/stats", [&standIn](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"requests\":" + std::to_string(standIn.RequestCount()) +
                        ",\"mostInFlight\":" + std::to_string(standIn.MostInFlight()) +
                        ",\"connections\":" + std::to_string(StandIn::ConnectionCount()) + "}",
                    "application/json");
  });
}

}  // namespace

ServiceModule QueryServiceModule() {
  return {
      "query service",
      {
          {"query-default", "TEXT", "answer of POST /query for plates without a rule (UTF-8, served in GBK; default ok)"},
          {"query-answer", "PLATE=TEXT", "answer TEXT for PLATE (both UTF-8), e.g. 粤B12345=已占用", true},
          {"query-ending", "END=TEXT", "answer TEXT for plates ending in END, e.g. 8=已占用", true},
          {"query-fault", "PLATE=KIND", "answer PLATE with a fault: hang, drop, garbage, error (a 500 page) or another kind of --fault", true},
          {"query-token", "TOKEN", "accept only this token; others get the answer Token错误"},
          {"query-taken-percent", "P", "answer 已占用 for about P% of the plates without a rule, drawn per plate from --query-seed (default 0)",
           false, true, 0, 100},
          {"query-seed", "N", "seed of the draw of --query-taken-percent (default 1)", false, true, 0, 1LL << 62},
          {"query-status", "PLATE=STATUS[/SECONDS|/@SECONDS][xTIMES]",
           "answer PLATE (* every plate) with this HTTP status and an HTML page, e.g. 429/2x3: Retry-After 2 "
           "(@2: an HTTP date 2 s ahead) for its first 3 requests",
           true},
          {"query-fault-times", "PLATE=TIMES", "PLATE's --query-fault hits only its first TIMES requests", true},
      },
      AddRoutes,
  };
}

}  // namespace vk::services
