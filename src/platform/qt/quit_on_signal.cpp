#include "platform/qt/quit_on_signal.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace vk {

namespace {

// A signal handler may do almost nothing: it writes one byte into a socket
// pair, and the event loop, watching the other end, does the rest.
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t terminationRequested = 0;

void OnTerminationSignal(int) {
  terminationRequested = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

void QuitApplicationOnTermination() {
  if (signalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
    notifier->setEnabled(false);
    char byte;
    while (::read(signalPipe[1], &byte, 1) > 0) {
    }
    // exit, not quit: quit would first ask every window to close, and the main
    // window answers that with its question.
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested() { return terminationRequested != 0; }

}  // namespace vk
