#pragma once
// A credential store held in memory only: what was written lives until the
// store goes, nothing reaches a disk or the desktop's store. For the demo,
// whose token must not mix with the user's, and for tests.

#include <map>
#include <mutex>
#include <string>

#include "ports/secret_store_port.h"

namespace vk {

class MemorySecretStore : public SecretStorePort {
 public:
  bool ReadSecret(const std::string& key, std::string& secret) override;
  bool WriteSecret(const std::string& key, const std::string& secret) override;

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> secrets_;
};

}  // namespace vk
