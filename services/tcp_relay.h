#pragma once
// A TCP relay that stands for distance: every chunk it carries, either way,
// reaches the other side a set time after it arrived (order kept, throughput
// not limited). Put in front of a stand-in, it gives each request the round
// trip of a far-away service, TLS handshakes included, since it only moves
// bytes.
//
//   velkarin-services --relay-to 127.0.0.1:PORT [--relay-delay-ms N] [--port N]

#include <vector>

#include "service_options.h"

namespace vk::services {

std::vector<OptionSpec> RelayOptions();

// Serves until SIGINT/SIGTERM (taken by the caller's signal thread, which
// calls StopTcpRelay) or standard input closing with --stop-on-stdin-eof.
// Prints "velkarin-services listening on tcp://HOST:PORT" once it listens.
// Returns the exit status.
int RunTcpRelay(const ServiceOptions& options);
void StopTcpRelay();

}  // namespace vk::services
