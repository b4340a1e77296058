#pragma once
// SystemPort on a POSIX system (Linux first).

#include "platform/system_port.h"

namespace vk {

class PosixSystem : public SystemPort {
 public:
  MarkerOutcome AcquireInstanceMarker(const std::string& name) override;
  std::string RunDirectory() override;
  bool CreateDirectories(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  void ReleaseFreeMemory() override;
};

}  // namespace vk
