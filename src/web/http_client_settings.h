#pragma once
// How SendHttpRequest uses the network, beyond what each call says. The
// program reads these from its settings file (app/settings.h).

#include <cstdint>
#include <string>

namespace vk {

struct HttpClientSettings {
  // Seconds to get a connection (TLS handshake and proxy included).
  int connectTimeoutSeconds = 60;
  // A request that receives no data for this many seconds ends (as failed).
  int noDataTimeoutSeconds = 30;
  // A request ends after this many seconds in all, however it goes: data
  // coming in a byte at a time never counts as no data.
  int totalTimeoutSeconds = 120;
  // An answer body larger than this makes the request fail.
  std::int64_t maxBodyBytes = std::int64_t{64} << 20;
  // PEM file of certificate authorities trusted in addition to the system's;
  // empty: the system's only. Certificates are always verified.
  std::string caFile{};
  // Proxy for calls that name none ("host:port" or "http://host:port");
  // empty: direct connections.
  std::string proxy{};
};

}  // namespace vk
