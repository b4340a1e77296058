#include "service_process.h"

namespace vk::test {

// The program of this build tree, named by the test target.
ServiceProcess::ServiceProcess(const std::vector<std::string>& options)
    : vk::ServiceProcess(VELKARIN_SERVICES_PATH, options) {}

}  // namespace vk::test
