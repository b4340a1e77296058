#pragma once
// Stand-in of the update source: the signed release record at
// /update/latest.json and the release archive it names, both made at start
// with a key it is given (or one of its own), with switches for every way a
// download can be attacked or go wrong.

#include "stand_in.h"

namespace vk::services {

ServiceModule UpdateSourceModule();

}  // namespace vk::services
