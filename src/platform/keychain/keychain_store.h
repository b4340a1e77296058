#pragma once
// SecretStorePort over QtKeychain: the Secret Service (or KWallet) of the
// desktop session. Never falls back to a file in the clear: without a store
// that answers, reads and writes simply fail.

#include "ports/secret_store_port.h"

namespace vk {

class KeychainStore : public SecretStorePort {
 public:
  // service names the program's entries in the store.
  explicit KeychainStore(std::string service = "velkarin");

  // Each call waits for the store's answer, at most 5 s, and may come from
  // any thread: the store's jobs run on a thread of their own (made at the
  // first call, with an application object when the program has none), which
  // also takes an answer that comes after the caller stopped waiting.
  bool ReadSecret(const std::string& key, std::string& secret) override;
  bool WriteSecret(const std::string& key, const std::string& secret) override;

 private:
  std::string service_;
};

}  // namespace vk
