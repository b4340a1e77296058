#pragma once
// Posts the check's forms to the query service through SendHttpRequest.
// With connection reuse every post of one client shares a keep-alive pool,
// so the workers of a run skip the TCP and TLS handshakes after the first
// request; the request bytes are the same either way.

#include <memory>
#include <string>

#include "check/query_request.h"
#include "web/http_client_settings.h"
#include "web/http_connection_pool.h"

namespace vk {

class QueryServiceClient {
 public:
  explicit QueryServiceClient(bool reuseConnections = true);

  // The answer body, empty on any failure (with a note when a redirect to
  // another scheme, host or port was refused: the form carries the token),
  // with the answer's status and Retry-After, or why none came. With
  // newConnection the post opens a connection of its own instead of one the
  // pool keeps (the one before may have been the one that dropped).
  // Safe from several threads at once.
  QueryReply Post(const std::string& url, const std::string& form, const HttpClientSettings& http,
                  bool newConnection = false) const;

 private:
  std::unique_ptr<HttpConnectionPool> pool_;  // null: a new connection per request
};

}  // namespace vk
