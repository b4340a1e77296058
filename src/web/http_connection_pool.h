#pragma once
// Connections kept open between requests (HTTP keep-alive), shared by every
// thread that passes the same pool to SendHttpRequest. A request then skips
// the TCP and TLS handshakes when an earlier one left a connection to the
// same host open. The bytes of each request stay exactly the same.

#include <memory>

namespace vk {

class HttpConnectionPool {
 public:
  HttpConnectionPool();
  ~HttpConnectionPool();  // closes the connections; no request may still use the pool
  HttpConnectionPool(const HttpConnectionPool&) = delete;
  HttpConnectionPool& operator=(const HttpConnectionPool&) = delete;

  // The libcurl share handle (CURLSH*), null when libcurl could not make one
  // (requests then open their own connections).
  void* ShareHandle() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vk
