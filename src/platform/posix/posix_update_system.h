#pragma once
// UpdateSystemPort on a POSIX system (Linux first).

#include "ports/update_system_port.h"

namespace vk {

// For the process tests only: when set to a file name, a process ending after
// it started its successor waits (at most two minutes) until that file exists.
inline constexpr const char* kHoldEndVariable = "VELKARIN_TEST_HOLD_END";

class PosixUpdateSystem : public UpdateSystemPort {
 public:
  std::string ExecutablePath() override;
  bool IsWritableDirectory(const std::string& folder) override;
  bool MakePrivateDirectory(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsLink(const std::string& path) override;
  bool SameFile(const std::string& first, const std::string& second) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Link(const std::string& existing, const std::string& newName) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveTree(const std::string& path) override;
  bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override;
  void LetGoOfInstance() override;
  void TakeBackInstance() override;
  void EndProcess(int code) override;
};

}  // namespace vk
