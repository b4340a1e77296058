/*
 * Runs a loopback HTTP or HTTPS server whose answers can be delayed, broken or cut off by option.
 * The constructor reads the options and leaves a message in error_ at the first problem; routes
 * are then added, and Run binds and blocks until Stop. Each added route is wrapped, so counting,
 * latency and path faults come before its handler. Plain HTTP passes through a stream of its own
 * that records the request and publishes socket and bytes in thread-local variables, which the
 * connection faults and RawRequest read on the handler's thread.
 */
#include "stand_in.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstdio>
#include <thread>

namespace vk::services {

namespace {

// The socket and the bytes received of the request the current thread serves.
thread_local int tSocket = -1;
// Points into the stream that lives on the stack of process_and_close_socket, so it holds only
// while that call serves a connection and is null otherwise.
thread_local const std::string* tReceived = nullptr;
// Connections accepted since start (plain HTTP).
std::atomic<long long> gConnections{0};

// For any other address family the result is empty and port keeps its old value.
std::string AddressText(const sockaddr_storage& address, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  }
  return text;
}

// The two parts of the time become milliseconds: 0 s and 100000 µs give 100 ms. An interrupted
// poll starts again with the full time. A hang-up or socket error also counts as ready, so the
// caller's next recv or send is what finds out.
bool WaitFor(int socket, short events, time_t seconds, time_t microseconds) {
  pollfd p{socket, events, 0};
  const int timeoutMs = static_cast<int>(seconds * 1000 + microseconds / 1000);
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

// A plain socket stream, like cpp-httplib's own, that also keeps every byte
// it hands to the server.
class RecordingStream : public httplib::Stream {
 public:
  RecordingStream(int socket, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec)
      : socket_(socket), readSec_(readSec), readUsec_(readUsec), writeSec_(writeSec), writeUsec_(writeUsec) {}

  // Bytes already taken from the socket must count first: poll no longer sees them, and a request
  // that is fully buffered would otherwise wait for the timeout.
  bool is_readable() const override { return buffered_ < buffer_.size() || WaitFor(socket_, POLLIN, readSec_, readUsec_); }
  bool is_writable() const override { return WaitFor(socket_, POLLOUT, writeSec_, writeUsec_); }

  // Fills the buffer with up to 4096 bytes at a time and hands them out in pieces. If 600 bytes
  // arrive and the caller asks for 200, the next two such calls are served without touching the
  // socket. Returns 0 when the client has closed, and -1 on a timeout or error.
  ssize_t read(char* ptr, size_t size) override {
    if (buffered_ >= buffer_.size()) {
      if (!is_readable()) return -1;
      buffer_.resize(4096);
      ssize_t n;
      do {
        n = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) {
        // The buffer was grown to 4096 before recv, so without this reset its filler bytes would
        // pass for received data.
        buffer_.clear();
        buffered_ = 0;
        return n;
      }
      buffer_.resize(static_cast<std::size_t>(n));
      buffered_ = 0;
    }
    const std::size_t n = std::min(size, buffer_.size() - buffered_);
    std::copy_n(buffer_.data() + buffered_, n, ptr);
    // Recorded when handed out, not when received: the start of a following request may already
    // sit in the buffer and must not show up in this one's record.
    received_.append(ptr, n);
    buffered_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do {
      // MSG_NOSIGNAL turns a write to a connection the client has closed into an error return; the
      // default signal would end the whole process. The count returned may be smaller than size.
      n = ::send(socket_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&a), &len) == 0) ip = AddressText(a, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len) == 0) ip = AddressText(a, port);
  }
  socket_t socket() const override { return socket_; }

  // Lets the keep-alive loop notice a next request that arrived together with the previous one.
  bool HasBufferedBytes() const { return buffered_ < buffer_.size(); }
  std::string& Received() { return received_; }

 private:
  int socket_;
  time_t readSec_, readUsec_, writeSec_, writeUsec_;
  std::string buffer_;
  std::size_t buffered_ = 0;
  std::string received_;
};

// cpp-httplib's plain server, serving each connection through a
// RecordingStream so routes can see the request's bytes as they came.
class RecordingServer : public httplib::Server {
 private:
  // Owns the socket from here on: serves requests one after another until the count runs out, the
  // client stays idle too long, a request fails or asks to close, or the server stops. Then it
  // closes the socket itself.
  bool process_and_close_socket(socket_t socket) override {
    ++gConnections;
    bool ok = false;
    {
      RecordingStream stream(socket, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_);
      tSocket = socket;
      tReceived = &stream.Received();
      for (std::size_t left = keep_alive_max_count_; left > 0 && is_running(); --left) {
        if (!stream.HasBufferedBytes() && !WaitForNextRequest(socket)) break;
        // Cleared before each request, so that a route sees the bytes of its own request alone.
        // Bytes still waiting in the stream's buffer are kept apart and survive this.
        stream.Received().clear();
        bool closed = false;
        // With left at 1 the server is told that this is the last request, so it can announce the
        // close to the client.
        ok = process_request(stream, left == 1, closed, nullptr);
        if (!ok || closed) break;
      }
      // The pool thread goes on to other connections. Left set, the pointer would outlive the
      // stream and the number could name somebody else's socket.
      tReceived = nullptr;
      tSocket = -1;
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return ok;
  }

  // Keep-alive: waits for the next request in short slices so a stop is not held up.
  bool WaitForNextRequest(int socket) {
    // The idle limit starts anew for each request, and the 100 ms slices bound how long a stop
    // goes unnoticed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    while (is_running() && std::chrono::steady_clock::now() < until) {
      if (WaitFor(socket, POLLIN, 0, 100000)) return true;
    }
    return false;
  }
};

bool IsLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

// The one table for both directions. "answered" stands for no fault: NameOf needs it for the
// outcomes list, while FaultNamed refuses it as an option value.
const std::vector<std::pair<std::string, Fault>>& FaultNames() {
  static const std::vector<std::pair<std::string, Fault>> names = {
      {"hang", Fault::Hang}, {"cut", Fault::Cut},   {"empty", Fault::Empty},     {"error", Fault::Error},
      {"drip", Fault::Drip}, {"drop", Fault::Drop}, {"garbage", Fault::Garbage}, {"answered", Fault::None}};
  return names;
}

std::string NameOf(Fault fault) {
  for (const auto& [name, f] : FaultNames())
    if (f == fault) return name;
  return {};
}

// "PATH=KIND", split at the last "=".
bool ParseFault(const std::string& text, std::string& path, Fault& fault) {
  // Splitting at the last "=" lets the path contain one: "/a=b=drop" is path "/a=b" with kind
  // "drop". An empty path is refused.
  const std::size_t eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0) return false;
  path = text.substr(0, eq);
  return FaultNamed(text.substr(eq + 1), fault);
}

// "KIND=PERCENT,KIND=PERCENT,..." with shares adding up to at most 100.
bool ParseFaultMix(const std::string& text, std::vector<std::pair<Fault, int>>& mix) {
  int total = 0;
  std::size_t at = 0;
  // The "<=" gives an empty last item its own pass, so "drop=10," and an empty text are both
  // refused. For "drop=10,hang=5" the items start at 0 and 8; then at becomes 15, past the size of
  // 14, and the loop ends.
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, end - at);
    const std::size_t eq = item.find('=');
    Fault fault;
    if (eq == std::string::npos || !FaultNamed(item.substr(0, eq), fault)) return false;
    const std::string share = item.substr(eq + 1);
    int percent = -1;
    // The whole share must be digits, so "10%" is refused because parsing stops before the "%".
    auto [ptr, ec] = std::from_chars(share.data(), share.data() + share.size(), percent);
    if (ec != std::errc() || ptr != share.data() + share.size() || percent < 0) return false;
    total += percent;
    mix.emplace_back(fault, percent);
    at = end + 1;
  }
  return !mix.empty() && total <= 100;
}

}  // namespace

// Leaves fault untouched when it returns false, so callers must check the result before using it.
bool FaultNamed(const std::string& kind, Fault& fault) {
  for (const auto& [name, f] : FaultNames())
    if (name == kind && f != Fault::None) {
      fault = f;
      return true;
    }
  return false;
}

std::vector<OptionSpec> CommonOptions() {
  return {
      {"host", "ADDRESS", "loopback address to listen on (default 127.0.0.1)"},
      {"port", "N", "port to listen on; 0 (the default) picks a free one", false, true, 0, 65535},
      {"tls-cert", "FILE", "PEM certificate (chain): serve HTTPS instead of HTTP"},
      {"tls-key", "FILE", "PEM private key of --tls-cert"},
      {"latency-ms", "N", "wait this long before every answer", false, true, 0, 600000},
      {"fault", "PATH=KIND", "answer PATH (or * for every path) with a fault: hang, cut, empty, error, drip, drop or garbage", true},
      {"fault-mix", "KIND=PERCENT,...",
       "the services' data routes (POST /query, the portal's lists) answer that share of requests with each fault, "
       "drawn per request, e.g. drop=10,hang=5,garbage=3,error=2; GET /stand-in/outcomes lists what each got"},
      {"fault-seed", "N", "seed of --fault-mix (default 1)", false, true, 0, 1LL << 62},
      {"hang-seconds", "N", "longest a hanging or dripping answer holds its client (default 120)", false, true, 1, 86400},
      {"stop-on-stdin-eof", "", "stop when standard input closes (for a parent process that may die)"},
      {"help", "", "show this text"},
  };
}

// Returns at the first problem with error_ set and the rest undone. server_ is still null if the
// host, fault or certificate options were refused, and Run and the route methods use it without a
// check, so error_ has to be looked at first.
StandIn::StandIn(const ServiceOptions& options) : options_(options) {
  host_ = options.Text("host", "127.0.0.1");
  port_ = static_cast<int>(options.Number("port", 0));
  latency_ = std::chrono::milliseconds(options.Number("latency-ms", 0));
  hangLimit_ = std::chrono::seconds(options.Number("hang-seconds", 120));
  if (!IsLoopback(host_)) {
    error_ = "--host must be a loopback address (127.x.x.x, ::1 or localhost)";
    return;
  }
  for (const std::string& text : options.All("fault")) {
    std::string path;
    Fault fault;
    if (!ParseFault(text, path, fault)) {
      error_ = "bad --fault " + text + " (PATH=hang|cut|empty|error|drip|drop|garbage)";
      return;
    }
    // When a path is given twice, the later --fault wins.
    faults_[path] = fault;
  }
  if (options.Has("fault-mix") && !ParseFaultMix(options.Text("fault-mix"), faultMix_)) {
    error_ = "bad --fault-mix " + options.Text("fault-mix") + " (KIND=PERCENT,... adding up to at most 100)";
    return;
  }
  // The same seed repeats the same sequence of draws, but which request gets which draw still
  // depends on the order in which they arrive.
  mixRandom_.seed(static_cast<std::uint64_t>(options.Number("fault-seed", 1)));
  const std::string cert = options.Text("tls-cert"), key = options.Text("tls-key");
  if (cert.empty() != key.empty()) {
    error_ = "--tls-cert and --tls-key go together";
    return;
  }
  if (!cert.empty()) {
    tls_ = true;
    // This is cpp-httplib's own server without the recording stream, so the thread-local socket
    // and bytes stay unset and RawRequest returns an empty string over HTTPS.
    server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  } else {
    server_ = std::make_unique<RecordingServer>();
  }
  if (!server_->is_valid()) {
    error_ = "cannot use the TLS certificate or key";
    return;
  }
  // Hanging answers hold a thread each; leave room for the others.
  server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  // A client that keeps its connection (the check run's workers) may send
  // thousands of requests on it; cpp-httplib's default closes after five.
  server_->set_keep_alive_max_count(1000000);
  // An answer goes out as two writes (head, body); with Nagle's rule the body
  // would wait for the client's delayed acknowledgement, some 40 ms a request.
  server_->set_tcp_nodelay(true);
  // What --fault-mix did to each request of the data routes, in order.
  Get("/stand-in/outcomes", [this](const httplib::Request&, httplib::Response& res) {
    // Handlers on other threads append to the text, so it is copied into the answer under the
    // lock.
    std::lock_guard lock(mixMutex_);
    res.set_content(outcomes_, "text/plain; charset=UTF-8");
  });
}

StandIn::~StandIn() = default;

// An entry for the exact request path beats "*", whatever the order of the options.
Fault StandIn::FaultFor(const std::string& path) const {
  if (auto it = faults_.find(path); it != faults_.end()) return it->second;
  if (auto it = faults_.find("*"); it != faults_.end()) return it->second;
  return Fault::None;
}

// Holds the calling thread until the client leaves, the server stops or the limit is reached,
// whichever comes first.
void StandIn::Hang() const {
  const int socket = tSocket;
  const auto until = std::chrono::steady_clock::now() + hangLimit_;
  while (server_->is_running() && std::chrono::steady_clock::now() < until) {
    // Without a plain socket there is no way to notice the client leaving, so only a stop or the
    // limit ends the wait.
    if (socket < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (WaitFor(socket, POLLIN, 0, 100000)) {
      char probe;
      // Peeking leaves the byte in place, so data the client sends meanwhile is not lost to the
      // stream. A result of 0 means the client has closed its side.
      const ssize_t n = ::recv(socket, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return;  // the client left
      // Unread data makes poll return at once each time; without this sleep the loop would spin.
      if (n > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

// Sleeps in slices of 50 ms and returns false when the server was stopped, which callers take as
// the sign to give up.
bool StandIn::Pause(std::chrono::milliseconds time) const {
  const auto until = std::chrono::steady_clock::now() + time;
  while (server_->is_running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return server_->is_running();
}

// The returned handler keeps this, so the StandIn must outlive the serving of its routes.
StandIn::Handler StandIn::Wrap(Handler handler) const {
  return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    // Counted from the start of the latency to the end of the handler.
    struct InFlight {
      const StandIn& s;
      explicit InFlight(const StandIn& standIn) : s(standIn) {
        ++s.requests_;
        const int now = ++s.inFlight_;
        int most = s.mostInFlight_.load();
        // A failed exchange reloads most, so the loop retries or gives up against the newest peak.
        // With now 5 and most 3, another thread storing 4 makes the first try fail; the second
        // compares with 4 and stores 5. If the other had stored 6, the loop would end.
        while (now > most && !s.mostInFlight_.compare_exchange_weak(most, now)) {
        }
      }
      // Runs also when a handler throws, so the count cannot stay too high. Bodies sent by a
      // content provider, as for Cut and Drip, are produced after this point and are not counted
      // as in flight.
      ~InFlight() { --s.inFlight_; }
    } inFlight(*this);
    if (latency_.count() > 0) std::this_thread::sleep_for(latency_);
    const Fault fault = FaultFor(req.path);
    // A path fault replaces the handler altogether, so nothing the handler would record or count
    // happens for that request.
    if (fault == Fault::None) handler(req, res);
    else ServeFault(fault, res);
  };
}

// Only fills in res or acts on the socket; the caller must return afterwards without writing
// another answer. For None it leaves res as it is.
void StandIn::ServeFault(Fault fault, httplib::Response& res) const {
  switch (fault) {
    case Fault::None:
      return;
    case Fault::Hang:
      Hang();
      // Reaches only a client that is still there once the limit has passed.
      res.status = 504;
      res.set_content("stand-in: hung", "text/plain");
      return;
    case Fault::Cut:
      // The announced length is 1000 bytes but only 9 are sent, so the client can tell that the
      // body is incomplete.
      res.set_content_provider(
          1000, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
            sink.write("cut short", 9);
            return false;  // ends the connection with the body unfinished
          });
      return;
    case Fault::Empty:
      res.status = 200;
      res.set_content("", "text/plain");
      return;
    case Fault::Error:
      res.status = 500;
      res.set_content("stand-in: error", "text/plain");
      return;
    case Fault::Drip:
      // Data keeps coming, a byte a second, for --hang-seconds: a client
      // without a limit on the whole request waits all that time.
      res.set_content_provider(static_cast<std::size_t>(hangLimit_.count()), "text/plain",
                               [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 // A stop makes Pause return false, which ends the body before its
                                 // announced length and does not hold up the shutdown.
                                 return Pause(std::chrono::seconds(1)) && sink.write(".", 1);
                               });
      return;
    case Fault::Drop:
      CloseConnection();
      return;
    case Fault::Garbage:
      CloseConnection(GarbageBytes());
      return;
  }
}

// The caller must hold mixMutex_, since the generator is shared by all request threads. The shares
// lie end to end on 0 to 99: with drop=10,hang=5 a draw of 12 is not below 10, becomes 2, and is
// below 5, so it hangs. Draws from 15 up give no fault.
Fault StandIn::DrawMixedFault() {
  int draw = std::uniform_int_distribution<int>(0, 99)(mixRandom_);
  for (const auto& [fault, percent] : faultMix_) {
    if (draw < percent) return fault;
    draw -= percent;
  }
  return Fault::None;
}

// True means the request has been dealt with and the route must return at once. Without a mix
// nothing is drawn or listed; with one, requests that get no fault are listed too, as "answered".
bool StandIn::ServeMixedFault(const std::string& key, const httplib::Request& req, httplib::Response& res) {
  if (faultMix_.empty()) return false;
  Fault fault;
  {
    std::lock_guard lock(mixMutex_);
    fault = DrawMixedFault();
    // Noted before the fault is served: a client that sees the outcome finds it listed.
    outcomes_ += req.path + "\t" + key + "\t" + NameOf(fault) + "\n";
  }
  // Served after the lock is released: a hang may last up to the limit and would block every other
  // request that draws.
  ServeFault(fault, res);
  return fault != Fault::None;
}

void StandIn::Get(const std::string& pattern, Handler handler) { server_->Get(pattern, Wrap(std::move(handler))); }

void StandIn::Post(const std::string& pattern, Handler handler) { server_->Post(pattern, Wrap(std::move(handler))); }

void StandIn::AnyMethod(const std::string& pattern, Handler handler) {
  // Wrapped once and then copied, so all methods share the same counting, latency and faults.
  Handler wrapped = Wrap(std::move(handler));
  server_->Get(pattern, wrapped);  // HEAD too
  server_->Post(pattern, wrapped);
  server_->Put(pattern, wrapped);
  server_->Patch(pattern, wrapped);
  server_->Delete(pattern, wrapped);
  server_->Options(pattern, wrapped);
}

const std::string& StandIn::GarbageBytes() {
  // What a broken proxy or a wrong port might send.
  static const std::string bytes = [] {
    const char text[] = "\x16\x03\x01\x00\xffgarbage\r\n\x00\x01\x02 not http at all";
    // The length is given because the text holds zero bytes, at the first of which a plain
    // conversion would stop. The 1 taken off is the terminating zero.
    return std::string(text, sizeof text - 1);
  }();
  return bytes;
}

// Only shuts the connection down. The descriptor is closed later by process_and_close_socket;
// closing it here too could hit a number already reused by another connection. Does nothing on a
// thread that has no plain connection.
void StandIn::CloseConnection(const std::string& bytesFirst) {
  if (tSocket < 0) return;
  if (!bytesFirst.empty()) ::send(tSocket, bytesFirst.data(), bytesFirst.size(), MSG_NOSIGNAL);
  // The server's own answer then finds the socket shut and goes nowhere.
  ::shutdown(tSocket, SHUT_RDWR);
}

// One count for the whole process, raised by the plain HTTP server only.
long long StandIn::ConnectionCount() { return gConnections.load(); }

// Must be called on the thread that runs the handler. Returns a copy, because the record is
// cleared before the connection's next request.
std::string StandIn::RawRequest() { return tReceived ? *tReceived : std::string(); }

// Blocks while serving, so Stop has to come from another thread. Both ways out set finished_,
// which releases a Stop that is still waiting.
bool StandIn::Run() {
  int port = port_;
  if (port == 0) {
    port = server_->bind_to_any_port(host_);
  } else if (!server_->bind_to_port(host_, port)) {
    port = -1;
  }
  if (port <= 0) {
    error_ = "cannot listen on " + host_ + ":" + std::to_string(port_);
    finished_ = true;
    return false;
  }
  // An IPv6 address needs brackets before the port: "::1" is shown as "[::1]".
  const std::string shownHost = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
  std::printf("velkarin-services listening on %s://%s:%d\n", tls_ ? "https" : "http", shownHost.c_str(), port);
  // Output to a pipe is buffered, and the next call blocks; without the flush a parent process
  // would not learn the port that was picked.
  std::fflush(stdout);
  const bool served = server_->listen_after_bind();
  finished_ = true;
  return served;
}

// Needs a Run that has been or will be called; otherwise neither condition of the wait comes true.
void StandIn::Stop() {
  // A stop that comes before the server has begun to listen would be lost:
  // wait until it listens (or never will).
  while (!server_->is_running() && !finished_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  server_->stop();
}

}  // namespace vk::services
