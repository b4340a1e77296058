#pragma once
// The no-data time-out of a transfer (HttpClientSettings::noDataTimeoutSeconds),
// kept exactly: the transfer ends when no byte has come in or gone out for
// that long. libcurl's own low-speed rule averages the speed over the last
// few seconds, so after a request body went out it waits some six seconds
// more than asked.

#include <curl/curl.h>

#include <chrono>

#include "web/http_client_settings.h"

namespace vk {

class NoDataWatch {
 public:
  explicit NoDataWatch(const HttpClientSettings& client);

  // Hooks the watch into the handle (its progress and pre-request
  // callbacks); false when libcurl refused. The clock starts when a request
  // goes out, so connecting stays under the connect time-out alone. The
  // watch must outlive the transfer.
  bool Install(CURL* handle);
  // Bytes arrived that libcurl does not count as progress (header lines).
  void Touch();
  // The transfer was ended by this watch.
  bool Expired() const { return expired_; }

 private:
  using Clock = std::chrono::steady_clock;
  static int OnProgress(void* watch, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent);
  static int OnRequest(void* watch, char*, char*, int, int);

  const std::chrono::seconds limit_;
  bool armed_ = false;  // a request has gone out
  curl_off_t received_ = -1, sent_ = -1;
  Clock::time_point lastChange_{};
  bool expired_ = false;
};

}  // namespace vk
