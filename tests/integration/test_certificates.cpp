/*
 * Makes a throwaway set of certificates for TLS tests: two self-signed authorities and two server
 * certificates, both signed by the first authority. The constructor creates a temporary folder,
 * builds the keys and certificates in memory and only then writes them out as PEM files. It
 * returns early on failure, and ok takes its value from the writes at the very end, so a test has
 * to check ok before using the paths. The destructor removes the folder with all its files.
 */
#include "test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace vk::test {

namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertDeleter {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

// The result is null if key generation fails, which the constructor checks before using any key.
Key NewKey() { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

// Builds the extension from OpenSSL's configuration text. The context names the issuer and the
// subject because "hash" and "keyid" are worked out from those certificates. X509_add_ext stores a
// copy, so ext is freed here whether or not adding it worked.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  const bool added = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return added;
}

// A certificate for key, named name, signed by issuer (itself when null).
Cert MakeCertificate(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, const char* altNames,
                     long serial) {
  Cert cert(X509_new());
  if (!cert) return nullptr;
  X509* c = cert.get();
  // Version numbers count from zero, so 2 means X.509 version 3, the one that allows extensions.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  // Starting an hour in the past tolerates small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 7L * 24 * 3600);
  X509_set_pubkey(c, key);
  X509_NAME* subject = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  // A self-signed certificate is its own issuer, so the subject name and the public key must be
  // set before this point: the issuer name and the key identifier are derived from them.
  X509* signer = issuer ? issuer : c;
  X509_set_issuer_name(c, X509_get_subject_name(signer));
  bool ok = AddExtension(c, signer, NID_subject_key_identifier, "hash");
  if (issuer) {
    // Copies the signer's subject key identifier, so the authority must already carry one. That is
    // why the extension above is added to every certificate.
    ok = ok && AddExtension(c, signer, NID_authority_key_identifier, "keyid:always");
    ok = ok && AddExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
    ok = ok && AddExtension(c, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    ok = ok && AddExtension(c, signer, NID_ext_key_usage, "serverAuth");
    ok = ok && AddExtension(c, signer, NID_subject_alt_name, altNames);
  } else {
    ok = ok && AddExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
    ok = ok && AddExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  // Signing comes last because the signature covers all the fields and extensions set before.
  if (!ok || X509_sign(c, issuerKey, EVP_sha256()) <= 0) return nullptr;
  return cert;
}

// Writes the certificate if there is one, otherwise the private key, without a passphrase.
bool WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // fclose is called first so that the file is closed even after a failed write. Its result counts
  // too, as buffered data may fail only at this point.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

TestCertificates::TestCertificates() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "velkarin-pki-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real name. If it fails, folder
  // stays empty and the destructor has nothing to remove.
  if (!::mkdtemp(pattern.data())) return;
  folder = pattern;
  caFile = folder + "/ca.pem";
  otherCaFile = folder + "/other-ca.pem";
  serverCertFile = folder + "/server.pem";
  serverKeyFile = folder + "/server-key.pem";
  strangerCertFile = folder + "/stranger.pem";
  strangerKeyFile = folder + "/stranger-key.pem";

  Key caKey = NewKey(), otherKey = NewKey(), serverKey = NewKey(), strangerKey = NewKey();
  if (!caKey || !otherKey || !serverKey || !strangerKey) return;
  Cert ca = MakeCertificate("Velkarin Test CA", caKey.get(), nullptr, caKey.get(), nullptr, 1);
  Cert other = MakeCertificate("Velkarin Other CA", otherKey.get(), nullptr, otherKey.get(), nullptr, 2);
  if (!ca || !other) return;
  Cert server = MakeCertificate("127.0.0.1", serverKey.get(), ca.get(), caKey.get(), "IP:127.0.0.1,DNS:localhost", 3);
  // The chain to the first authority is valid, but the name does not fit the loopback address, so
  // a client should fail on the host name alone.
  Cert stranger = MakeCertificate("other.test", strangerKey.get(), ca.get(), caKey.get(), "DNS:other.test", 4);
  if (!server || !stranger) return;
  ok = WritePem(caFile, ca.get(), nullptr) && WritePem(otherCaFile, other.get(), nullptr) &&
       WritePem(serverCertFile, server.get(), nullptr) && WritePem(serverKeyFile, nullptr, serverKey.get()) &&
       WritePem(strangerCertFile, stranger.get(), nullptr) && WritePem(strangerKeyFile, nullptr, strangerKey.get());
}

TestCertificates::~TestCertificates() {
  if (folder.empty()) return;
  std::error_code ignored;
  // The overload with an error code reports a failure without throwing, which a destructor must
  // not do.
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace vk::test
