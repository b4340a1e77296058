/*
 * Hands the request to free memory straight to the system port.
 */
#include "app/working_set.h"

#include "ports/system_port.h"

namespace vk {

void TrimWorkingSet(SystemPort& system) { system.ReleaseFreeMemory(); }

}  // namespace vk
