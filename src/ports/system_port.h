#pragma once
// Operating-system services the shell needs: the single-instance marker, the
// program's folders, giving free memory back, ending the process.

#include <string>

namespace vk {

enum class MarkerOutcome {
  Acquired,        // this process now holds the marker
  HeldElsewhere,   // another live process holds it
  Failed,          // the marker could not be made; run without one
};

class SystemPort {
 public:
  virtual ~SystemPort() = default;
  // Tests for and takes the per-user marker in one atomic step. The operating
  // system gives it back when the process ends in any way.
  virtual MarkerOutcome AcquireInstanceMarker(const std::string& name) = 0;
  virtual std::string RunDirectory() = 0;  // folder of the executable, no trailing "/"
  virtual bool CreateDirectories(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  virtual void ReleaseFreeMemory() = 0;
};

}  // namespace vk
