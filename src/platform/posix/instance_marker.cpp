#include "platform/posix/instance_marker.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vk {

namespace {

// The socket address of an abstract name: sun_path starts with a NUL byte and
// the name's length is given by the address length, not by a terminator.
bool AbstractAddress(const std::string& name, sockaddr_un& address, socklen_t& length) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (name.size() + 1 > sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

// Whose is the process that listens on the name: true with its user id.
bool HolderUid(const sockaddr_un& address, socklen_t length, uid_t& uid) {
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  bool known = false;
  if (::connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) {
      uid = credentials.uid;
      known = true;
    }
  }
  ::close(probe);
  return known;
}

// The marker this process holds, so an update can hand it to its successor.
std::mutex heldMutex;
int heldFd = -1;
std::string heldAddress;

}  // namespace

std::string InstanceMarkerAddress(const std::string& name, uid_t uid) {
  std::string address = name + "-" + std::to_string(uid);
  if (const char* scope = std::getenv(kInstanceScopeVariable); scope && *scope) address += std::string("-") + scope;
  return address;
}

MarkerOutcome AcquireInstanceMarkerAt(const std::string& name) {
  sockaddr_un address;
  socklen_t length = 0;
  if (!AbstractAddress(name, address, length)) return MarkerOutcome::Failed;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return MarkerOutcome::Failed;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 4) == 0) {
    // fd stays open for the life of the process (or until handed on).
    std::lock_guard lock(heldMutex);
    heldFd = fd;
    heldAddress = name;
    return MarkerOutcome::Acquired;
  }
  const int error = errno;
  ::close(fd);
  if (error != EADDRINUSE) return MarkerOutcome::Failed;
  uid_t holder = 0;
  // A holder that cannot be asked (it is just starting or ending) counts as ours.
  if (!HolderUid(address, length, holder)) return MarkerOutcome::HeldElsewhere;
  return holder == ::getuid() ? MarkerOutcome::HeldElsewhere : MarkerOutcome::Failed;
}

void ReleaseInstanceMarker() {
  std::lock_guard lock(heldMutex);
  if (heldFd >= 0) ::close(heldFd);
  heldFd = -1;
}

void RetakeInstanceMarker() {
  std::string address;
  {
    std::lock_guard lock(heldMutex);
    if (heldFd >= 0 || heldAddress.empty()) return;
    address = heldAddress;
  }
  AcquireInstanceMarkerAt(address);
}

}  // namespace vk
