// velkarin-services: stand-ins for the outside services the program talks to,
// on a loopback address, for tests, benchmarks and demonstrations.
//
//   velkarin-services [--port N] [--tls-cert FILE --tls-key FILE] [options]
//
// Prints "velkarin-services listening on http://127.0.0.1:PORT" once it
// serves, and serves until SIGINT or SIGTERM (or, with --stop-on-stdin-eof,
// until its standard input closes).

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <thread>

#include "demo_portal.h"
#include "info_server.h"
#include "probe_routes.h"
#include "session_probe.h"
#include "query_service.h"
#include "stand_in.h"
#include "tcp_relay.h"
#include "update_source.h"

namespace {

using vk::services::ServiceModule;

std::vector<ServiceModule> Modules() {
  return {vk::services::InfoServerModule(), vk::services::ProbeModule(), vk::services::SessionProbeModule(),
          vk::services::DemoPortalModule(), vk::services::QueryServiceModule(),
          vk::services::UpdateSourceModule()};
}

// Calls stop when SIGINT or SIGTERM comes (blocked for every other thread)
// and, with onStdinEof, when standard input closes.
void StopOnSignalOrEof(const sigset_t& stopSignals, bool onStdinEof, const std::function<void()>& stop) {
  std::thread([stopSignals, stop] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    stop();
  }).detach();
  if (!onStdinEof) return;
  std::thread([stop] {
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    stop();
  }).detach();
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<ServiceModule> modules = Modules();
  std::vector<vk::services::OptionSpec> specs = vk::services::CommonOptions();
  const std::vector<vk::services::OptionSpec> relay = vk::services::RelayOptions();
  specs.insert(specs.end(), relay.begin(), relay.end());
  for (const ServiceModule& m : modules) specs.insert(specs.end(), m.options.begin(), m.options.end());

  vk::services::ServiceOptions options;
  std::string error;
  if (!options.Parse(std::vector<std::string>(argv + 1, argv + argc), specs, error) || options.Has("help")) {
    if (!error.empty()) std::fprintf(stderr, "velkarin-services: %s\n\n", error.c_str());
    std::fprintf(error.empty() ? stdout : stderr, "usage: velkarin-services [options]\n%s",
                 vk::services::UsageText(specs).c_str());
    return error.empty() ? 0 : 2;
  }

  // Signals are taken by one thread of their own; the others never see them.
  // A client that hangs up while being answered must not end the process.
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  if (options.Has("relay-to")) {
    StopOnSignalOrEof(stopSignals, options.Has("stop-on-stdin-eof"), [] { vk::services::StopTcpRelay(); });
    const int status = vk::services::RunTcpRelay(options);
    std::fflush(nullptr);
    ::_exit(status);  // connections still open are not waited for
  }

  vk::services::StandIn standIn(options);
  if (!standIn.Error().empty()) {
    std::fprintf(stderr, "velkarin-services: %s\n", standIn.Error().c_str());
    return 2;
  }
  for (const ServiceModule& m : modules) m.addRoutes(standIn, options);

  StopOnSignalOrEof(stopSignals, options.Has("stop-on-stdin-eof"), [&standIn] { standIn.Stop(); });

  if (!standIn.Run()) {
    std::fprintf(stderr, "velkarin-services: %s\n", standIn.Error().c_str());
    std::fflush(nullptr);
    // The signal threads still hold the server: leave without running destructors.
    ::_exit(1);
  }
  std::fflush(nullptr);
  // Answers still hanging are not waited for.
  ::_exit(0);
}
