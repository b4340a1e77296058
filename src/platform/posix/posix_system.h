#pragma once
// SystemPort on a POSIX system (Linux first).

#include <string>

#include "ports/system_port.h"

namespace vk {

// The running program's own file, by its full path; empty when the system
// does not say.
std::string RunningProgramPath();

class PosixSystem : public SystemPort {
 public:
  MarkerOutcome AcquireInstanceMarker(const std::string& name) override;
  std::string RunDirectory() override;
  bool CreateDirectories(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  void ReleaseFreeMemory() override;
};

}  // namespace vk
