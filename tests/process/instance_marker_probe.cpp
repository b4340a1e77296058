// Takes the single-instance marker the way the program does, says what came of
// it on standard output ("acquired", "held", "failed"), then holds it until its
// standard input closes or it is killed.
//
// Another user squatting our name: with "--squat-as UID" it first becomes that
// user and takes the marker name of the user it was started as (for root);
// with "--squat-for UID" it takes that user's marker name as whoever it is
// (started as a subordinate user in a user namespace of its own, for anyone).

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "app/single_instance_guard.h"
#include "platform/posix/instance_marker.h"
#include "platform/posix/posix_system.h"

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
  }
  return 0;
}
