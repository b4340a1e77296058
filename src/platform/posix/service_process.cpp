#include "platform/posix/service_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vk {

namespace {

constexpr const char* kReadyMark = "listening on ";
constexpr auto kStartTimeout = std::chrono::seconds(15);

}  // namespace

ServiceProcess::ServiceProcess(const std::string& program, const std::vector<std::string>& options) {
  std::vector<std::string> args = {program, "--stop-on-stdin-eof"};
  args.insert(args.end(), options.begin(), options.end());
  if (Spawn(std::move(args))) AwaitBanner();
}

bool ServiceProcess::Spawn(std::vector<std::string> args) {
  int in[2], out[2];
  // Close-on-exec: a service started beside this one must not hold our ends.
  if (::pipe2(in, O_CLOEXEC) != 0) return false;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec: other threads of
    // the parent may have held locks at the fork.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);  // the parent died before the line above
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  stdinWrite_ = in[1];
  stdoutRead_ = out[0];
  return pid_ > 0;
}

void ServiceProcess::AwaitBanner() {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::size_t lineEnd = output_.find('\n');
    if (lineEnd != std::string::npos) {
      const std::size_t mark = output_.find(kReadyMark);
      if (mark == std::string::npos || mark > lineEnd) return;  // not the line we wait for
      const std::size_t start = mark + std::string(kReadyMark).size();
      baseUrl_ = output_.substr(start, lineEnd - start);
      port_ = std::stoi(baseUrl_.substr(baseUrl_.rfind(':') + 1));
      return;
    }
    pollfd p{stdoutRead_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(stdoutRead_, buffer, sizeof buffer);
    if (n <= 0) return;  // it ended (or could not be started) before it was ready
    output_.append(buffer, static_cast<std::size_t>(n));
  }
}

ServiceProcess::~ServiceProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
      ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }
  if (stdinWrite_ >= 0) ::close(stdinWrite_);
  if (stdoutRead_ >= 0) ::close(stdoutRead_);
}

}  // namespace vk
