/*
 * Turns the update source's JSON into a record that can be acted on, or into a log line saying why
 * not. ReadVerifiedRecord parses without exceptions, checks the format before the other members,
 * then their types, their form and the file names they lead to, and verifies the signature last.
 * The signature is checked against the text SignedRecordText rebuilds from the values read, not
 * against the document's bytes, so JSON spacing and member order do not matter. ReadUtcTimeText
 * and IsPlainFileName serve these checks and are open to other callers.
 */
#include "update/update_record.h"

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>

#include "text/base64.h"
#include "text/encoding.h"
#include "update/json_member.h"
#include "update/update_crypto.h"
#include "update/update_paths.h"

namespace vk {

namespace {

bool IsWebUrl(std::string_view url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

// Standard Base64 only: DecodeBase64 is forgiving and would stop quietly at a
// stray character, so a damaged signature is refused here, not shortened.
bool IsStrictBase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return false;
  std::string_view body = text;
  // At most two "=" come off the end: "QUI=" passes, while "A===" keeps one "=" in its body and is
  // refused by the loop.
  for (int i = 0; i < 2 && !body.empty() && body.back() == '='; ++i) body.remove_suffix(1);
  for (char c : body) {
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!alphabet) return false;
  }
  return true;
}

// A whole number of 1 or more (1.0 or "1" are not).
bool ReadSerial(const nlohmann::json& doc, std::int64_t& out) {
  auto it = doc.find("serial");
  if (it == doc.end()) return false;
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    // The upper bound comes before the cast: a larger value would turn negative as a signed
    // serial.
    if (value < 1 || value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    out = static_cast<std::int64_t>(value);
    return true;
  }
  // The parser stores whole numbers from 0 up as unsigned, so from a parsed document it is
  // negative numbers, fractions and other types that end here.
  if (!it->is_number_integer() || it->get<std::int64_t>() < 1) return false;
  out = it->get<std::int64_t>();
  return true;
}

// The format as the log names it (ASCII, and short whatever the member
// holds): a record without the member is of format 1.
std::string FormatName(const nlohmann::json& doc) {
  auto it = doc.find("format");
  if (it == doc.end()) return "1";
  std::string name = it->dump(-1, ' ', /*ensure_ascii=*/true);
  // The dump escapes everything beyond ASCII, so a cut at 24 bytes cannot split a character.
  if (name.size() > 24) name = name.substr(0, 24) + "...";
  return name;
}

const std::string& InvalidRecordLine() {
  static const std::string line = Gbk("更新信息无效或签名不符，已忽略");
  return line;
}

// Two digits (or four) of a fixed place in the time text; -1 when not digits.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  // Nothing here checks the length: at + count must lie within the text, as the test for 20
  // characters in ReadUtcTimeText ensures.
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string SignedRecordText(const LatestVersionRecord& record) {
  // Order and separators must match what the maker signs, or no signature verifies. The notice
  // comes last because it may hold line breaks itself; ReadVerifiedRecord refuses them in
  // latestVersion and archiveName through the file name checks, so no text can slide from one
  // member into the next.
  return "velkarin-update\n" + std::to_string(kRecordFormat) + "\n" + std::to_string(record.serial) + "\n" +
         record.expires + "\n" + record.latestVersion + "\n" + record.archiveName + "\n" + record.sha256 + "\n" +
         record.notice;
}

bool ReadUtcTimeText(std::string_view text, std::int64_t& seconds) {
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return false;
  const int year = DigitsAt(text, 0, 4), month = DigitsAt(text, 5, 2), day = DigitsAt(text, 8, 2);
  const int hour = DigitsAt(text, 11, 2), minute = DigitsAt(text, 14, 2), second = DigitsAt(text, 17, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59)
    return false;
  // The calendar decides about month and day, including 0: 2024-02-29 is accepted, 2023-02-29 is
  // not. The time of day was checked above, where a leap second (60) is refused.
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return false;
  const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  // For "1970-01-02T01:00:05Z" this is 1 * 86400 + 1 * 3600 + 0 * 60 + 5 = 90005.
  seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return true;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // Where char is signed, the bytes of a UTF-8 name beyond ASCII are negative and would count as
    // control characters without this cast.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (std::string_view("/\\:?<>*|\"").find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::string ReadVerifiedRecord(std::string_view documentUtf8, std::string_view publicKeyBase64,
                               LatestVersionRecord& record) {
  const nlohmann::json doc = nlohmann::json::parse(documentUtf8, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return InvalidRecordLine();
  const auto format = doc.find("format");
  if (format == doc.end() || !format->is_number_integer() || format->get<std::int64_t>() != kRecordFormat)
    return Gbk("更新信息的格式为 format ") + FormatName(doc) + Gbk("，本程序只接受 format ") +
           std::to_string(kRecordFormat) + Gbk("，已忽略");
  // Filled apart from the caller's record, which stays untouched on every refusal.
  LatestVersionRecord read;
  std::string signature;
  std::int64_t expiresAt = 0;
  if (!ReadTextMember(doc, "latestVersion", read.latestVersion) || !ReadTextMember(doc, "archiveName", read.archiveName) ||
      !ReadTextMember(doc, "downloadUrl", read.downloadUrl) || !ReadTextMember(doc, "sha256", read.sha256) ||
      !ReadTextMember(doc, "notice", read.notice) || !ReadTextMember(doc, "signature", signature) ||
      !ReadSerial(doc, read.serial) || !ReadTextMember(doc, "expires", read.expires))
    return InvalidRecordLine();
  if (!IsSha256Text(read.sha256) || !IsWebUrl(read.downloadUrl) || !IsStrictBase64(signature) ||
      !IsStrictBase64(publicKeyBase64) || !ReadUtcTimeText(read.expires, expiresAt))
    return InvalidRecordLine();
  // The archive, the extracted program and its versioned name must all stay
  // in the run directory.
  const UpdateFileNames names = UpdateFileNamesFor("/", read);
  // archiveName needs its own test: if empty, it would still give ".zip" and "[1.0]", both plain
  // names. The versioned name covers latestVersion, so a version of "1/2" is refused here.
  if (!IsPlainFileName(read.archiveName) || !IsPlainFileName(names.archiveFile) ||
      !IsPlainFileName(names.versionedFile))
    return InvalidRecordLine();
  if (!VerifyEd25519(DecodeBase64(publicKeyBase64), SignedRecordText(read), DecodeBase64(signature)))
    return InvalidRecordLine();
  record = std::move(read);
  return {};
}

}  // namespace vk
