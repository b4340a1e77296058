/*
 * Packs entries into a ZIP file with minizip, and makes Ed25519 keys and signatures with OpenSSL.
 * Keys pass between the functions as PEM text, so each call parses the key anew and no state is
 * kept between calls. The OpenSSL objects belong to owners that free them on every return path,
 * and failure comes back as false or an empty string.
 */
#include "update_archive.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zip.h>

#include <ctime>
#include <memory>

#include "text/base64.h"

namespace vk::services {

namespace {

// The high byte names the host system, 3 for Unix, which tells unpackers to look for a Unix mode
// in the external attributes.
constexpr unsigned kMadeOnUnix = 3 << 8;
constexpr unsigned long kUtf8NameFlag = 1 << 11;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

std::unique_ptr<EVP_PKEY, KeyFree> ReadKey(const std::string& pem) {
  // The BIO reads pem in place without copying, so pem must outlive it.
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return nullptr;
  return std::unique_ptr<EVP_PKEY, KeyFree>(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

}  // namespace

bool WriteArchive(const std::string& path, const std::vector<ArchiveEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const ArchiveEntry& entry : entries) {
    zip_fileinfo info{};
    // The Unix mode sits in the upper 16 bits: 0100755 is 0x81ED, stored as 0x81ED0000.
    info.external_fa = static_cast<unsigned long>(entry.mode) << 16;
    ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                       nullptr, 0, kMadeOnUnix, entry.utf8Name ? kUtf8NameFlag : 0, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, entry.contents.data(), static_cast<unsigned>(entry.contents.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  // Once a step fails the remaining ones are skipped, but zipClose stands first in this test so
  // that the handle is released even then.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string NewPrivateKeyPem() {
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    return {};
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  // data points into the BIO's own buffer, so the text is copied before the BIO is freed.
  return std::string(data, static_cast<std::size_t>(length));
}

std::string PublicKeyBase64(const std::string& privateKeyPem) {
  auto key = ReadKey(privateKeyPem);
  unsigned char raw[32];
  std::size_t length = sizeof raw;
  if (!key || EVP_PKEY_get_raw_public_key(key.get(), raw, &length) != 1) return {};
  return EncodeBase64(std::string(reinterpret_cast<const char*>(raw), length));
}

std::string SignBase64(const std::string& privateKeyPem, const std::string& message) {
  auto key = ReadKey(privateKeyPem);
  std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
  unsigned char signature[64];
  std::size_t length = sizeof signature;
  // Ed25519 does its own hashing, so no digest is named and the whole message goes in one call.
  // length enters as the buffer's size and returns as the signature's.
  if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1)
    return {};
  return EncodeBase64(std::string(reinterpret_cast<const char*>(signature), length));
}

}  // namespace vk::services
