#pragma once

namespace vk {

class SystemPort;

// Gives the process's free heap memory back to the operating system. Sets no
// limits: the program must never fail because of it.
void TrimWorkingSet(SystemPort& system);

}  // namespace vk
