/*
 * Accepts TCP connections on a loopback address and carries bytes between each client and a
 * target, holding every chunk back for a fixed time. Each accepted client gets a detached thread
 * that connects to the target and runs one carrier per direction. A carrier reads from its source
 * and passes chunks with their due times through a queue to a writer thread, so reading goes on
 * while earlier chunks wait. The accept loop and the stopping call share only a stop flag and the
 * listener's descriptor.
 */
#include "tcp_relay.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vk::services {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> gStopping{false};
std::atomic<int> gListener{-1};

// Chunks on their way from one socket to the other, each with the moment it may go.
class DelayedPipe {
 public:
  void Push(std::string bytes, Clock::time_point due) {
    {
      std::lock_guard lock(mutex_);
      chunks_.push_back({due, std::move(bytes)});
    }
    changed_.notify_all();
  }
  void Close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }
  // The next chunk once it is due; false when closed and empty.
  bool Pop(std::string& bytes) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || !chunks_.empty(); });
    if (chunks_.empty()) return false;
    const Clock::time_point due = chunks_.front().first;
    // The lock is released for the sleep so Push and Close are not held up. The front chunk stays
    // the same meanwhile because one thread alone pops and Push adds at the back.
    lock.unlock();
    std::this_thread::sleep_until(due);
    lock.lock();
    bytes = std::move(chunks_.front().second);
    chunks_.pop_front();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<Clock::time_point, std::string>> chunks_;
  bool closed_ = false;
};

bool SendAll(int socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer show up as an error here instead of a SIGPIPE that would
    // end the process. A short send is normal, so the loop goes on from what was taken.
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// One direction: reads from `from`, delivers to `to` after the delay; a
// closed side is passed on as a half-close once the bytes before it are out.
void Carry(int from, int to, std::chrono::milliseconds delay) {
  auto pipe = std::make_shared<DelayedPipe>();
  std::thread writer([pipe, to] {
    std::string bytes;
    // After a failed send the loop keeps popping without sending, so the queue still drains until
    // the pipe is closed.
    bool ok = true;
    while (pipe->Pop(bytes)) ok = ok && SendAll(to, bytes);
    ::shutdown(to, SHUT_WR);
  });
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Each chunk's wait counts from its own arrival: with 15 ms, chunks read at 0 and 5 ms leave
    // at 15 and 20 ms, not 15 and 30.
    pipe->Push(std::string(buffer, static_cast<std::size_t>(n)), Clock::now() + delay);
  }
  pipe->Close();
  writer.join();
}

int ConnectTo(const std::string& hostPort) {
  const std::size_t colon = hostPort.rfind(':');
  if (colon == std::string::npos) return -1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(hostPort.substr(0, colon).c_str(), hostPort.substr(colon + 1).c_str(), &hints, &found) != 0)
    return -1;
  int socket = -1;
  // Tries the resolved addresses in turn and stops at the first that connects; -1 remains when
  // none does.
  for (addrinfo* a = found; a && socket < 0; a = a->ai_next) {
    socket = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (socket >= 0 && ::connect(socket, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(socket);
      socket = -1;
    }
  }
  ::freeaddrinfo(found);
  return socket;
}

void NoDelay(int socket) {
  // Without this, Nagle's algorithm could hold small chunks back and add to the set delay.
  const int one = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void Relay(int client, std::string target, std::chrono::milliseconds delay) {
  const int server = ConnectTo(target);
  if (server < 0) {
    ::close(client);
    return;
  }
  NoDelay(client);
  NoDelay(server);
  std::thread back([server, client, delay] { Carry(server, client, delay); });
  Carry(client, server, delay);
  // Both directions must end before either descriptor is closed, or the other thread could use a
  // number already given to a new connection.
  back.join();
  ::close(server);
  ::close(client);
}

}  // namespace

std::vector<OptionSpec> RelayOptions() {
  return {
      {"relay-to", "HOST:PORT", "run a TCP relay to HOST:PORT instead of the services"},
      {"relay-delay-ms", "N", "delay of every chunk the relay carries, each way (default 15)", false, true, 0, 10000},
  };
}

void StopTcpRelay() {
  // The flag is set before the listener is taken, while RunTcpRelay publishes the listener before
  // testing the flag. Whichever comes first, a stop during startup is seen by one side or the
  // other.
  gStopping = true;
  const int listener = gListener.exchange(-1);
  if (listener >= 0) ::shutdown(listener, SHUT_RDWR);
}

int RunTcpRelay(const ServiceOptions& options) {
  const std::string host = options.Text("host", "127.0.0.1");
  const std::string target = options.Text("relay-to");
  const std::chrono::milliseconds delay(options.Number("relay-delay-ms", 15));
  if (!host.starts_with("127.")) {
    std::fprintf(stderr, "velkarin-services: the relay listens on an IPv4 loopback address (127.x.x.x) only\n");
    return 2;
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(options.Number("port", 0)));
  const int one = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (listener < 0 || ::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 128) != 0) {
    std::fprintf(stderr, "velkarin-services: the relay cannot listen on %s\n", host.c_str());
    return 1;
  }
  // With port 0 the system picks the port, so the bound address is read back for the line printed
  // below.
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  gListener = listener;
  std::printf("velkarin-services listening on tcp://%s:%d\n", host.c_str(), ntohs(address.sin_port));
  // Output to a pipe is buffered, so a parent waiting for this line would not see it without the
  // flush.
  std::fflush(stdout);
  while (!gStopping) {
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR) continue;
      // Shutting the listener down wakes a blocked accept with an error, which leads here.
      break;
    }
    std::thread(Relay, client, target, delay).detach();
  }
  return 0;
}

}  // namespace vk::services
