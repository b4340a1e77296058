#pragma once
// velkarin-services of this build as a real child process for a test (see
// platform/posix/service_process.h).

#include <string>
#include <vector>

#include "platform/posix/service_process.h"

namespace vk::test {

class ServiceProcess : public vk::ServiceProcess {
 public:
  explicit ServiceProcess(const std::vector<std::string>& options);
};

}  // namespace vk::test
