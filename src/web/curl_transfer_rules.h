#pragma once
// The rules every transfer of the program follows, whether it is a request
// (SendHttpRequest) or a download streamed to a file (the update): only http
// and https, never redirected from https down to http, a bounded number of
// redirects, the settings' proxy or a direct connection (never the
// environment's), the connect and no-data time-outs, verified TLS with the
// settings' extra certificate authorities, and no signals.

#include <curl/curl.h>

#include "web/http_client_settings.h"

namespace vk {

// libcurl's global set-up, exactly once however many threads ask.
void InitialiseCurlOnce();

// Applies those rules to a handle about to fetch a URL of the given scheme.
// The total time-out and the size cap are the caller's (a download may take
// longer than a request). False when libcurl refused one of them.
bool ApplyTransferRules(CURL* handle, bool secure, const std::string& proxy, const HttpClientSettings& client);

}  // namespace vk
