#include "web/curl_transfer_rules.h"

#include <openssl/ssl.h>

#include <string>

namespace vk {

namespace {

// A hostile server must not keep a request bouncing between redirects for ever.
constexpr long kMaxRedirects = 20;

// Trusts the certificates of the settings' CA file in addition to the ones
// the TLS library already loaded.
CURLcode AddCaFile(CURL*, void* sslContext, void* caFile) {
  auto* ctx = static_cast<SSL_CTX*>(sslContext);
  const auto* file = static_cast<const std::string*>(caFile);
  return SSL_CTX_load_verify_locations(ctx, file->c_str(), nullptr) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

}  // namespace

void InitialiseCurlOnce() {
  // curl_global_init is not safe to race with other threads; a function-local
  // static runs it exactly once.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)initialised;
}

bool ApplyTransferRules(CURL* h, bool secure, const std::string& proxy, const HttpClientSettings& client) {
  const HttpClientSettings defaults;
  // Zero would mean "wait for ever" to libcurl: out-of-range values take the defaults.
  const long connectTimeout = client.connectTimeoutSeconds > 0 ? client.connectTimeoutSeconds : defaults.connectTimeoutSeconds;
  const long noDataTimeout = client.noDataTimeoutSeconds > 0 ? client.noDataTimeoutSeconds : defaults.noDataTimeoutSeconds;
  bool ok = true;
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };

  set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));  // signals and threads do not mix
  set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
  // As the classic client does: an http request may be redirected to https,
  // an https request never down to plain http.
  set(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https"));
  set(curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects));
  // An empty proxy means a direct connection, whatever the environment says.
  set(curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str()));
  set(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connectTimeout));
  // Less than one byte a second over the whole period ends the transfer. libcurl
  // judges that by its speed averaged over the last seconds, so after a burst
  // (a request body sent) it reacts some six seconds late: SendHttpRequest
  // adds NoDataWatch, which ends a transfer with no byte at all in time.
  set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L));
  set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, noDataTimeout));
  set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  if (!client.caFile.empty()) {
    if (curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, AddCaFile) == CURLE_OK) {
      set(curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &client.caFile));
    } else {
      // A TLS library without that hook: the file then replaces the bundle.
      set(curl_easy_setopt(h, CURLOPT_CAINFO, client.caFile.c_str()));
    }
  }
  return ok;
}

}  // namespace vk
