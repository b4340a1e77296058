/*
 * Ignores SIGPIPE through sigaction; child programs inherit that across fork and exec.
 */
#include "platform/posix/broken_pipe.h"

#include <csignal>

namespace vk {

bool IgnoreBrokenPipeSignal() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return ::sigaction(SIGPIPE, &action, nullptr) == 0;
}

}  // namespace vk
