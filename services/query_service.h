#pragma once
// Stand-in of the query service the check run asks: one form POST per plate
// (hphm, hpzl, id, Token, hphma, line), answered in GBK with "ok", "已占用" or
// any configured text, per plate or by the plate's ending.

#include "stand_in.h"

namespace vk::services {

ServiceModule QueryServiceModule();

}  // namespace vk::services
