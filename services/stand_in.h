#pragma once
// The shared part of every stand-in service: one cpp-httplib server on a
// loopback address, with the latency and the faults the command line asks
// for applied to every route, and the raw bytes of each request kept for the
// routes that show what a client really sent.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "service_options.h"

namespace vk::services {

class StandIn;

// One outside service (information server, query service, ...): the options
// it reads and the routes it adds. Each lives in a file of its own.
struct ServiceModule {
  std::string name;
  std::vector<OptionSpec> options;
  std::function<void(StandIn&, const ServiceOptions&)> addRoutes;
};

// What a route does instead of answering, per path (--fault PATH=KIND).
enum class Fault {
  None,
  Hang,   // never answers: holds the request until the client leaves (or --hang-seconds pass)
  Cut,    // announces a body, sends part of it, then closes the connection
  Empty,  // status 200 with an empty body
  Error,  // status 500 with a short text
  Drip,   // status 200, then the announced body at one byte a second (for --hang-seconds)
  Drop,     // closes the connection without a word (plain HTTP only)
  Garbage,  // writes bytes that are no HTTP answer, then closes (plain HTTP only)
};

// The fault of a kind's name ("hang", "drop", ...); false for another name.
bool FaultNamed(const std::string& kind, Fault& fault);

// The options every stand-in understands (address, port, TLS, latency, faults).
std::vector<OptionSpec> CommonOptions();

class StandIn {
 public:
  using Handler = httplib::Server::Handler;

  // Builds the server (HTTPS when a certificate and key are given). Check
  // Error() before use.
  explicit StandIn(const ServiceOptions& options);
  ~StandIn();

  const std::string& Error() const { return error_; }

  // Routes; every handler runs after the latency and only when its path has
  // no fault. A pattern is a regular expression over the path.
  void Get(const std::string& pattern, Handler handler);
  void Post(const std::string& pattern, Handler handler);
  void AnyMethod(const std::string& pattern, Handler handler);  // GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS

  // Binds, prints "velkarin-services listening on <scheme>://<host>:<port>"
  // and serves until Stop(). False (with Error()) when binding fails.
  bool Run();
  // From any thread, before or during Run().
  void Stop();

  // The bytes of the request being served, exactly as they arrived (request
  // line, header lines, blank line, body). Plain HTTP only; empty over TLS.
  static std::string RawRequest();

  // Blocks the calling handler until its client hangs up, the server stops or
  // --hang-seconds pass.
  void Hang() const;

  // Answers res with the fault instead of the route's own answer.
  void ServeFault(Fault fault, httplib::Response& res) const;

  // For a service's data routes, under --fault-mix: draws this request's
  // fault (seeded by --fault-seed), notes it with key (the plate, the form)
  // for GET /stand-in/outcomes, and serves it. False when the request is to
  // be answered as usual (noted as "answered").
  bool ServeMixedFault(const std::string& key, const httplib::Request& req, httplib::Response& res);

  // From a handler: ends the connection being served at once, writing bytes
  // first (none for a plain drop). Plain HTTP only.
  static void CloseConnection(const std::string& bytesFirst = {});
  // Bytes that are no HTTP answer (no status line, zero bytes among them).
  static const std::string& GarbageBytes();

  // The largest number of requests this server ever had in hand at once
  // (latency included), and how many it has answered or begun to.
  int MostInFlight() const { return mostInFlight_.load(); }
  long long RequestCount() const { return requests_.load(); }
  // Connections accepted since start (plain HTTP only; 0 over TLS).
  static long long ConnectionCount();

 private:
  Handler Wrap(Handler handler) const;
  // Waits for the given time; false when the server stops meanwhile.
  bool Pause(std::chrono::milliseconds time) const;
  Fault FaultFor(const std::string& path) const;
  Fault DrawMixedFault();

  const ServiceOptions& options_;
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  std::string host_;
  int port_ = 0;
  std::chrono::milliseconds latency_{0};
  std::chrono::seconds hangLimit_{0};
  std::map<std::string, Fault> faults_;
  // --fault-mix: each kind with its share of requests in percent.
  std::vector<std::pair<Fault, int>> faultMix_;
  std::mutex mixMutex_;  // the generator and the outcomes
  std::mt19937_64 mixRandom_;
  std::string outcomes_;  // "path<TAB>key<TAB>outcome" lines, in the order drawn
  std::string error_;
  std::atomic<bool> finished_{false};
  mutable std::atomic<int> inFlight_{0};
  mutable std::atomic<int> mostInFlight_{0};
  mutable std::atomic<long long> requests_{0};
};

}  // namespace vk::services
