#pragma once
// The update source's document: one JSON object (UTF-8) naming the latest
// release, where its archive lies, the archive's SHA-256 and the notice of the
// announcement group, all signed by the maker (Ed25519). A document that does
// not verify is no record at all, and its notice is not shown.

#include <string>
#include <string_view>

namespace vk {

struct LatestVersionRecord {
  std::string latestVersion;  // UTF-8, as signed
  std::string archiveName;    // a plain file name without extension
  std::string downloadUrl;    // http or https URL of the archive
  std::string sha256;         // 64 lower-case hexadecimal digits
  std::string notice;         // UTF-8, as signed
};

// The bytes the signature covers: latestVersion, archiveName, sha256 and
// notice joined by "\n", so none of them can be swapped for another.
std::string SignedRecordText(const LatestVersionRecord& record);

// Reads the document's members into record and checks its signature (Base64)
// against the public key (Base64 of the raw 32-byte Ed25519 key), and that
// every name it yields is a plain file name. False (record untouched) for
// anything else: bad JSON, missing or mistyped members, a bad digest text, a
// signature that does not verify, names that could leave the run directory.
bool ReadVerifiedRecord(std::string_view documentUtf8, std::string_view publicKeyBase64,
                        LatestVersionRecord& record);

// A name that stays inside its folder on every platform the program knows:
// not empty, not "." or "..", no "/", "\", ":" or control characters and none
// of ? < > * | and the double quote.
bool IsPlainFileName(std::string_view name);

}  // namespace vk
