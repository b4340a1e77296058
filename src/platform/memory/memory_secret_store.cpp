/*
 * Keeps secrets in a map behind one mutex, so concurrent calls take turns; a later write under the
 * same key replaces the value.
 */
#include "platform/memory/memory_secret_store.h"

namespace vk {

bool MemorySecretStore::ReadSecret(const std::string& key, std::string& secret) {
  std::lock_guard lock(mutex_);
  auto it = secrets_.find(key);
  // An unknown key leaves the caller's secret untouched.
  if (it == secrets_.end()) return false;
  secret = it->second;
  return true;
}

bool MemorySecretStore::WriteSecret(const std::string& key, const std::string& secret) {
  std::lock_guard lock(mutex_);
  secrets_[key] = secret;
  return true;
}

}  // namespace vk
