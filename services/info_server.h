#pragma once
// Stand-in of the information server: the announcement and the number of
// query lines the program fetches at start.

#include "stand_in.h"

namespace vk::services {

ServiceModule InfoServerModule();

}  // namespace vk::services
