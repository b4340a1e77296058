// Takes the single-instance marker the way the program does, says what came of
// it on standard output ("acquired", "held", "failed"), then holds it until its
// standard input closes or it is killed.

#include <cstdio>
#include <iostream>
#include <string>

#include "app/single_instance_guard.h"
#include "platform/posix/posix_system.h"

int main() {
  vk::PosixSystem system;
  vk::MarkerOutcome outcome = system.AcquireInstanceMarker(vk::kInstanceMarkerName);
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
