#pragma once
// Building release archives at run time (minizip), for the update-source
// stand-in and the tests: ordinary files with their Unix modes, and on request
// the entries an attacker would slip in (names leaving the folder, links).

#include <string>
#include <vector>

namespace vk::services {

struct ArchiveEntry {
  std::string name;      // as stored in the archive
  std::string contents;  // for a link: its target
  unsigned mode = 0100644;  // Unix type and permission bits (S_IFREG, S_IFLNK, S_IFDIR)
  bool utf8Name = false;    // sets the entry's UTF-8 flag (general purpose bit 11); else the name's
                            // bytes are stored as they are, the way Chinese Windows tools write GBK
};

// Writes the entries as a ZIP archive to path; false when that failed.
bool WriteArchive(const std::string& path, const std::vector<ArchiveEntry>& entries);

// Ed25519 (OpenSSL): a new key pair as PEM of the private key, and the raw
// public key and signatures in Base64.
std::string NewPrivateKeyPem();
std::string PublicKeyBase64(const std::string& privateKeyPem);
std::string SignBase64(const std::string& privateKeyPem, const std::string& message);

}  // namespace vk::services
