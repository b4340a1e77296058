#pragma once
// velkarin-services as a real child process: started with the given options
// on a port it picks, ready once it has printed the line that names its
// address, ended (SIGTERM, then SIGKILL) when the object goes. It also ends
// on its own when this process dies: its parent-death signal is SIGTERM and
// it stops when its standard input (our pipe) closes. The parent-death signal
// follows the thread that started it, so start it from a thread that lives as
// long as the child should (the main thread).

#include <sys/types.h>

#include <string>
#include <vector>

namespace vk {

class ServiceProcess {
 public:
  ServiceProcess(const std::string& program, const std::vector<std::string>& options);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  bool Started() const { return !baseUrl_.empty(); }
  // "http://127.0.0.1:PORT" (or https), no final "/"; empty when not started.
  const std::string& BaseUrl() const { return baseUrl_; }
  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  // What it printed before it was ready (or gave up).
  const std::string& Output() const { return output_; }

 private:
  bool Spawn(std::vector<std::string> args);
  void AwaitBanner();

  pid_t pid_ = -1;
  int stdinWrite_ = -1;
  int stdoutRead_ = -1;
  std::string baseUrl_;
  int port_ = 0;
  std::string output_;
};

}  // namespace vk
