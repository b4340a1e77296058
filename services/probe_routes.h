#pragma once
// Routes under /probe/ (only with --probe) that show what an HTTP client sent
// and answer in the ways a client must cope with: cookies, redirects, large
// or endless bodies, answers that never come. The HTTP engine's tests use them.

#include "stand_in.h"

namespace vk::services {

ServiceModule ProbeModule();

}  // namespace vk::services
