#include "update/update_record.h"

#include <nlohmann/json.hpp>

#include "text/base64.h"
#include "update/update_crypto.h"
#include "update/update_paths.h"

namespace vk {

namespace {

bool IsDigestText(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool IsWebUrl(std::string_view url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

// Standard Base64 only: DecodeBase64 is forgiving and would stop quietly at a
// stray character, so a damaged signature is refused here, not shortened.
bool IsStrictBase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return false;
  std::string_view body = text;
  for (int i = 0; i < 2 && !body.empty() && body.back() == '='; ++i) body.remove_suffix(1);
  for (char c : body) {
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!alphabet) return false;
  }
  return true;
}

bool ReadMember(const nlohmann::json& doc, const char* name, std::string& out) {
  auto it = doc.find(name);
  if (it == doc.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::string SignedRecordText(const LatestVersionRecord& record) {
  return record.latestVersion + "\n" + record.archiveName + "\n" + record.sha256 + "\n" + record.notice;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (std::string_view("/\\:?<>*|\"").find(c) != std::string_view::npos) return false;
  }
  return true;
}

bool ReadVerifiedRecord(std::string_view documentUtf8, std::string_view publicKeyBase64, LatestVersionRecord& record) {
  const nlohmann::json doc = nlohmann::json::parse(documentUtf8, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  LatestVersionRecord read;
  std::string signature;
  if (!ReadMember(doc, "latestVersion", read.latestVersion) || !ReadMember(doc, "archiveName", read.archiveName) ||
      !ReadMember(doc, "downloadUrl", read.downloadUrl) || !ReadMember(doc, "sha256", read.sha256) ||
      !ReadMember(doc, "notice", read.notice) || !ReadMember(doc, "signature", signature))
    return false;
  if (!IsDigestText(read.sha256) || !IsWebUrl(read.downloadUrl) || !IsStrictBase64(signature) ||
      !IsStrictBase64(publicKeyBase64))
    return false;
  // The archive, the extracted program and its versioned name must all stay
  // in the run directory.
  const UpdateFileNames names = UpdateFileNamesFor("/", read);
  if (!IsPlainFileName(read.archiveName) || !IsPlainFileName(names.archiveFile) ||
      !IsPlainFileName(names.versionedFile))
    return false;
  if (!VerifyEd25519(DecodeBase64(publicKeyBase64), SignedRecordText(read), DecodeBase64(signature))) return false;
  record = std::move(read);
  return true;
}

}  // namespace vk
