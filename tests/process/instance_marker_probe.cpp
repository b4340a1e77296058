// Takes the single-instance marker the way the program does, says what came of
// it on standard output ("acquired", "held", "failed"), then holds it until its
// standard input closes or it is killed.
//
// Another user squatting our name: with "--squat-as UID" it first becomes that
// user and takes the marker name of the user it was started as (for root);
// with "--squat-for UID" it takes that user's marker name as whoever it is
// (started as a subordinate user in a user namespace of its own, for anyone).
//
// While it runs, a line "release" on its standard input lets go of the marker
// (ReleaseInstanceMarker) and "retake" takes it back (RetakeInstanceMarker),
// each answered by "released" or "retaken" once done: what an update does
// around the start of its successor.
//
// With "--take-over" it waits (at most 120 s, saying "waiting" first) until
// the process that holds the marker lets go of it, and takes it at once: a
// holder that comes between an updated program and its successor.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/single_instance_guard.h"
#include "platform/posix/instance_marker.h"
#include "platform/posix/posix_system.h"

namespace {

// Connects to the marker's listening socket (the connection waits in its
// queue, never accepted) and returns once the holder closes it.
void WaitUntilLetGo(const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    std::printf("waiting\n");
    std::fflush(stdout);
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 120000);
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char* argv[]) {
  vk::PosixSystem system;
  vk::MarkerOutcome outcome;
  if (argc == 3 && std::string(argv[1]) == "--squat-as") {
    const std::string ownersName = vk::InstanceMarkerAddress(vk::kInstanceMarkerName, ::getuid());
    if (::setuid(static_cast<uid_t>(std::stoul(argv[2]))) != 0) {
      std::printf("cannot become %s\n", argv[2]);
      return 1;
    }
    outcome = vk::AcquireInstanceMarkerAt(ownersName);
  } else if (argc == 3 && std::string(argv[1]) == "--squat-for") {
    const auto owner = static_cast<uid_t>(std::stoul(argv[2]));
    outcome = vk::AcquireInstanceMarkerAt(vk::InstanceMarkerAddress(vk::kInstanceMarkerName, owner));
  } else if (argc == 2 && std::string(argv[1]) == "--take-over") {
    WaitUntilLetGo(vk::InstanceMarkerAddress(vk::kInstanceMarkerName, ::getuid()));
    outcome = system.AcquireInstanceMarker(vk::kInstanceMarkerName);
  } else {
    outcome = system.AcquireInstanceMarker(vk::kInstanceMarkerName);
  }
  const char* word = outcome == vk::MarkerOutcome::Acquired       ? "acquired"
                     : outcome == vk::MarkerOutcome::HeldElsewhere ? "held"
                                                                   : "failed";
  std::printf("%s\n", word);
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "release") {
      vk::ReleaseInstanceMarker();
      std::printf("released\n");
    } else if (line == "retake") {
      vk::RetakeInstanceMarker();
      std::printf("retaken\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
