#pragma once
// The update source's record: one JSON object (UTF-8) naming the latest
// release, where its archive lies, the archive's SHA-256 and the notice of the
// announcement group, with the record's format, its serial and the moment it
// expires, all signed by the maker (Ed25519). A record that does not verify is
// no record at all, and its notice is not shown.

#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// The only format the program reads. Format 1 (before the serial and the
// expiry) signed four members only, so an old record could be served again
// for ever: it is refused.
inline constexpr int kRecordFormat = 2;

struct LatestVersionRecord {
  std::string latestVersion;  // UTF-8, as signed
  std::string archiveName;    // a plain file name without extension
  std::string downloadUrl;    // http or https URL of the archive
  std::string sha256;         // 64 lower-case hexadecimal digits
  std::string notice;         // UTF-8, as signed
  std::int64_t serial = 0;    // raised by the maker for every record, 1 or more
  std::string expires;        // UTC "YYYY-MM-DDTHH:MM:SSZ": no longer valid from then on
};

// The bytes the signature covers: "velkarin-update", the format, serial,
// expires, latestVersion, archiveName, sha256 and notice joined by "\n", so
// none of them can be swapped for another or read in another format.
std::string SignedRecordText(const LatestVersionRecord& record);

// Reads the document's members into record and checks its signature (Base64)
// against the public key (Base64 of the raw 32-byte Ed25519 key), and that
// every name it yields is a plain file name. Returns an empty text when the
// record verified; else a GBK line for the log saying why not (record is then
// untouched): bad JSON, another format (named), missing or mistyped members, a
// bad digest or time text, a signature that does not verify, names that could
// leave the run directory.
std::string ReadVerifiedRecord(std::string_view documentUtf8, std::string_view publicKeyBase64,
                               LatestVersionRecord& record);

// Seconds since 1970-01-01T00:00:00Z of a time written "YYYY-MM-DDTHH:MM:SSZ"
// (a real date and time of day, nothing else); false for any other text.
bool ReadUtcTimeText(std::string_view text, std::int64_t& seconds);

// A name that stays inside its folder on every platform the program knows:
// not empty, not "." or "..", no "/", "\", ":" or control characters and none
// of ? < > * | and the double quote.
bool IsPlainFileName(std::string_view name);

}  // namespace vk
