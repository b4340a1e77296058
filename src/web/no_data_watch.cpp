/*
 * Ends a stalled libcurl transfer through two callbacks: OnRequest arms the watch and starts the
 * clock, while OnProgress restarts it whenever a byte count changes and aborts once the limit has
 * passed.
 */
#include "web/no_data_watch.h"

namespace vk {

// Zero or a negative limit falls back to the default, so neither switches the watch off.
NoDataWatch::NoDataWatch(const HttpClientSettings& client)
    : limit_(client.noDataTimeoutSeconds > 0 ? client.noDataTimeoutSeconds
                                             : HttpClientSettings{}.noDataTimeoutSeconds) {}

bool NoDataWatch::Install(CURL* h) {
  bool ok = true;
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  set(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &NoDataWatch::OnProgress));
  set(curl_easy_setopt(h, CURLOPT_XFERINFODATA, this));
  set(curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &NoDataWatch::OnRequest));
  set(curl_easy_setopt(h, CURLOPT_PREREQDATA, this));
  return ok;
}

void NoDataWatch::Touch() { lastChange_ = Clock::now(); }

int NoDataWatch::OnRequest(void* user, char*, char*, int, int) {
  auto* watch = static_cast<NoDataWatch*>(user);
  watch->armed_ = true;
  watch->Touch();
  return CURL_PREREQFUNC_OK;
}

// libcurl calls this many times a second while data moves and about once a
// second while none does; anything but 0 ends the transfer.
int NoDataWatch::OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* watch = static_cast<NoDataWatch*>(user);
  // Both counts start at -1, so the first call registers as a change even at 0 bytes.
  if (received != watch->received_ || sent != watch->sent_) {
    watch->received_ = received;
    watch->sent_ = sent;
    watch->Touch();
    return 0;
  }
  if (!watch->armed_ || Clock::now() - watch->lastChange_ < watch->limit_) return 0;
  // Recorded before the abort so that Expired() tells this ending from other failures.
  watch->expired_ = true;
  return 1;
}

}  // namespace vk
