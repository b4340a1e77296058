// The way docs/update.md signs a release with the openssl command line gives
// a document the program accepts, and the public key in the form its setting
// wants. Runs the documented commands in a scratch folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "fakes/scratch_folder.h"
#include "platform/posix/files.h"
#include "update/update_crypto.h"
#include "update/update_record.h"

namespace vk {
namespace {

// Runs a shell script that makes a key, hashes an archive and signs the release text, then builds
// the JSON document from the files the script left and has the program verify it. The signed text
// and the document must agree field by field, since the verifier can only rebuild the text from
// the document. An empty string from ReadVerifiedRecord means accepted, anything else is the
// refusal.
TEST(ReleaseSigning, TheDocumentedOpensslCommandsMakeARecordTheProgramTrusts) {
  test::ScratchFolder scratch;
  ASSERT_TRUE(WriteWholeFile(scratch.File("velkarin-2.2.0.zip"), "stands in for the archive"));
  // The steps are chained with "&&", so a failed one stops the rest and shows in the exit status.
  // The last 32 bytes of the DER form are the bare Ed25519 key. The signed text is positional:
  // prefix, format, serial, expiry, version, archive name, hash and notice, joined by line feeds
  // with none at the end. "-rawin" passes the text itself rather than a digest of it.
  const std::string script =
      "cd '" + scratch.Path() + "' && "
      "openssl genpkey -algorithm ed25519 -out release-key.pem 2>/dev/null && "
      "openssl pkey -in release-key.pem -pubout -outform DER | tail -c 32 | base64 > public.txt && "
      "serial=12 && "
      "expires=$(date -u -d '+30 days' +%Y-%m-%dT%H:%M:%SZ) && "
      "printf '%s' \"$expires\" > expires.txt && "
      "sha256=$(openssl dgst -sha256 -r velkarin-2.2.0.zip | cut -d' ' -f1) && "
      "printf '%s' \"$sha256\" > sha256.txt && "
      "notice='欢迎使用Velkarin查号软件！' && "
      "printf 'velkarin-update\\n2\\n%s\\n%s\\n%s\\n%s\\n%s\\n%s' \"$serial\" \"$expires\" 2.2.0 velkarin-2.2.0 "
      "\"$sha256\" \"$notice\" > signed.txt && "
      "openssl pkeyutl -sign -rawin -inkey release-key.pem -in signed.txt -out signed.sig && "
      "base64 -w0 signed.sig > signature.txt";
  ASSERT_EQ(std::system(script.c_str()), 0);

  std::string publicKey, expires, sha256, signature;
  ASSERT_TRUE(ReadWholeFile(scratch.File("public.txt"), publicKey));
  ASSERT_TRUE(ReadWholeFile(scratch.File("expires.txt"), expires));
  ASSERT_TRUE(ReadWholeFile(scratch.File("sha256.txt"), sha256));
  ASSERT_TRUE(ReadWholeFile(scratch.File("signature.txt"), signature));
  while (!publicKey.empty() && (publicKey.back() == '\n' || publicKey.back() == '\r')) publicKey.pop_back();
  // Compared as strings, so both sides must write the hash in the same lower-case hex.
  EXPECT_EQ(sha256, Sha256OfFile(scratch.File("velkarin-2.2.0.zip")));

  nlohmann::json doc{{"format", 2},
                     {"serial", 12},
                     {"expires", expires},
                     {"latestVersion", "2.2.0"},
                     {"archiveName", "velkarin-2.2.0"},
                     {"downloadUrl", "https://updates.example.com/velkarin-2.2.0.zip"},
                     {"sha256", sha256},
                     {"notice", "欢迎使用Velkarin查号软件！"},
                     {"signature", signature}};
  LatestVersionRecord record;
  ASSERT_EQ(ReadVerifiedRecord(doc.dump(), publicKey, record), "");
  EXPECT_EQ(record.notice, "欢迎使用Velkarin查号软件！");
  EXPECT_EQ(record.serial, 12);
  EXPECT_EQ(record.expires, expires);
  // Drops only the closing "！", so the signature no longer fits the text.
  doc["notice"] = "欢迎使用Velkarin查号软件";
  EXPECT_NE(ReadVerifiedRecord(doc.dump(), publicKey, record), "");
}

}  // namespace
}  // namespace vk
