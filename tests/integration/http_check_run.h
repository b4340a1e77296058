#pragma once
// A check run over real HTTP against the query stand-in, for the tests: the
// plate list, the run and what it told (log lines, progress texts, pauses,
// the time each request went out).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "check/query_service_client.h"
#include "integration/service_process.h"
#include "lists/list_layouts.h"
#include "text/encoding.h"
#include "web/http_request.h"

namespace vk::test {

inline constexpr auto kBound = std::chrono::seconds(60);

inline std::int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct HttpRun {
  std::shared_ptr<ListModel> plates = std::make_shared<ListModel>(kPlateListLayout);
  std::shared_ptr<CheckRunState> state = std::make_shared<CheckRunState>();
  HttpClientSettings http;
  int droppedRetries = 1;
  // What the run told, UTF-8, and when each request went out (steady ms, the form).
  struct Told {
    std::mutex mutex;
    std::vector<std::string> log, progress, pauses;
    std::vector<std::int64_t> logMs;  // when each log line came (steady ms)
    std::vector<std::pair<std::int64_t, std::string>> requests;
    std::condition_variable logged;  // a log line came
    int inFlight = 0, mostInFlight = 0;  // requests the run had out at once, as the run sees them
    std::vector<std::string> newConnectionForms;  // the forms asked on a new connection
  };
  // The answer to this form prefix ("hphm=…&") reaches the run only once the
  // log holds a line with answerLateUntilUtf8: it was on its way while that
  // happened. (Two requests in flight finish in either order otherwise.)
  std::string answerLateForm, answerLateUntilUtf8;
  std::shared_ptr<Told> told = std::make_shared<Told>();

  void Add(const std::vector<std::string>& platesUtf8) {
    for (const std::string& plate : platesUtf8) {
      ListRow row;
      row.texts[kPlateNumberColumn] = Gbk(plate);
      plates->Append(row);
    }
  }

  // Drives a whole run against url and waits for its last worker.
  std::shared_ptr<CheckRun> Run(const std::string& url, bool reuse, std::vector<std::string> overdueUtf8 = {}) {
    auto client = std::make_shared<QueryServiceClient>(reuse);
    CheckRunEnvironment env;
    env.plates = plates;
    auto told = this->told;
    auto post = [client, url, http = http, told, lateForm = answerLateForm, lateUntil = answerLateUntilUtf8](
                    const std::string& form, bool newConnection) {
      {
        std::lock_guard lock(told->mutex);
        told->requests.emplace_back(SteadyMs(), form);
        told->mostInFlight = std::max(told->mostInFlight, ++told->inFlight);
        if (newConnection) told->newConnectionForms.push_back(form);
      }
      QueryReply reply = client->Post(url, form, http, newConnection);
      {
        std::lock_guard lock(told->mutex);
        --told->inFlight;
      }
      if (!lateForm.empty() && form.starts_with(lateForm)) {
        std::unique_lock lock(told->mutex);
        const bool came = told->logged.wait_for(lock, std::chrono::seconds(30), [&] {
          return std::any_of(told->log.begin(), told->log.end(),
                             [&](const std::string& line) { return line.find(lateUntil) != std::string::npos; });
        });
        EXPECT_TRUE(came) << "no log line with " << lateUntil;
      }
      return reply;
    };
    env.query = [post](const std::string& form) { return post(form, false); };
    env.queryOnNewConnection = [post](const std::string& form) { return post(form, true); };
    env.droppedRetries = droppedRetries;
    env.isOverdue = [overdueUtf8](const std::string& plate) {
      for (const std::string& o : overdueUtf8)
        if (Gbk(o) == plate) return true;
      return false;
    };
    env.account = [] { return QueryAccount{"demo", "s3cret"}; };
    env.lineIndex = [] { return 0; };
    env.log = [told](const std::string& line) {
      std::lock_guard lock(told->mutex);
      told->log.push_back(GbkToUtf8(line));
      told->logMs.push_back(SteadyMs());
      told->logged.notify_all();
    };
    env.showProgress = [told](const CheckProgress& progress) {
      std::lock_guard lock(told->mutex);
      told->progress.push_back(GbkToUtf8(CheckRateText(progress)));
    };
    env.confirmContinue = [told](const std::string& answer) {
      std::lock_guard lock(told->mutex);
      told->pauses.push_back(GbkToUtf8(answer));
      return true;
    };
    env.localNow = [] { return LocalTime{2026, 12, 15, 10, 34, 19}; };
    auto run = state->BeginRun(std::move(env));
    run->Drive();
    EXPECT_TRUE(run->WaitUntilIdle(kBound));
    return run;
  }

  ListRow RowOf(const std::string& plateUtf8) {
    ListRow found;
    plates->ForEachRow([&](const ListRow& row) {
      if (row.texts[kPlateNumberColumn] == Gbk(plateUtf8)) found = row;
    });
    return found;
  }
};

inline nlohmann::json Stats(const ServiceProcess& service) {
  return nlohmann::json::parse(SendHttpRequest(service.BaseUrl() + "/query/stats"), nullptr, false);
}

inline Colour BackOf(const ListRow& row) {
  return row.colours[kPlateNumberColumn] ? row.colours[kPlateNumberColumn]->back : kWhite;
}

}  // namespace vk::test
