#pragma once
// A page that signs the browser in with an HttpOnly session cookie and shows
// which cookie each visit brought: how tests see whether the embedded
// browser's sign-in survived the program's end.

#include "stand_in.h"

namespace vk::services {

ServiceModule SessionProbeModule();

}  // namespace vk::services
