#pragma once
// The desktop's credential store (the Secret Service on Linux), for the one
// secret the program keeps: the query service's access token. Secrets pass
// through here only; nothing of them is logged or written to a file.

#include <string>

namespace vk {

inline constexpr const char* kQueryTokenSecretKey = "queryAccessToken";

class SecretStorePort {
 public:
  virtual ~SecretStorePort() = default;
  // False when no credential store answers or it holds nothing under key.
  virtual bool ReadSecret(const std::string& key, std::string& secret) = 0;
  // False when no credential store answers.
  virtual bool WriteSecret(const std::string& key, const std::string& secret) = 0;
};

}  // namespace vk
