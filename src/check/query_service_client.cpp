#include "check/query_service_client.h"

#include "web/http_request.h"

namespace vk {

QueryServiceClient::QueryServiceClient(bool reuseConnections)
    : pool_(reuseConnections ? std::make_unique<HttpConnectionPool>() : nullptr) {}

std::string QueryServiceClient::Post(const std::string& url, const std::string& form,
                                     const HttpClientSettings& http) const {
  // No cookie text, no extra header lines: the engine's defaults make the
  // header block (Accept, Referer, Accept-Language, the form Content-Type).
  return SendHttpRequest(url, {.method = kHttpPost, .body = form, .client = &http, .connections = pool_.get()});
}

}  // namespace vk
