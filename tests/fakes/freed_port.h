#pragma once
// A loopback port that was free a moment ago and that nothing listens on now:
// a connection to it is refused.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vk::test {

inline int FreedPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket);
  return ntohs(address.sin_port);
}

}  // namespace vk::test
