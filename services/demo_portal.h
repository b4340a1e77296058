#pragma once
// Stand-in of a regional portal: a sign-in that sets an HttpOnly session
// cookie, the release page "/views/vehxhhdpub.html" with the office / plate
// kind / date form, and the two paged JSON endpoints of released segments and
// overdue plates, generated from a seed. It keeps every request the two
// endpoints received, byte for byte, under "/demo/requests".

#include "stand_in.h"

namespace vk::services {

ServiceModule DemoPortalModule();

}  // namespace vk::services
