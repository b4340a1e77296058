#pragma once
// velkarin-services as a real child process for a test: started with the
// given options on a port it picks, ready once it has printed the line that
// names its address, ended (SIGTERM, then SIGKILL) when the object goes.

#include <sys/types.h>

#include <string>
#include <vector>

namespace vk::test {

class ServiceProcess {
 public:
  explicit ServiceProcess(const std::vector<std::string>& options);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  bool Started() const { return !baseUrl_.empty(); }
  // "http://127.0.0.1:PORT" (or https), no final "/"; empty when not started.
  const std::string& BaseUrl() const { return baseUrl_; }
  int Port() const { return port_; }
  // What it printed before it was ready (or gave up).
  const std::string& Output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int stdinWrite_ = -1;
  int stdoutRead_ = -1;
  std::string baseUrl_;
  int port_ = 0;
  std::string output_;
};

}  // namespace vk::test
