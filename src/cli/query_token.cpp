#include "cli/query_token.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "cli/messages.h"
#include "platform/posix/files.h"
#include "ports/secret_store_port.h"

namespace vk::cli {

namespace {

// Far more than any token; a file larger than this is some other file.
constexpr std::size_t kLargestTokenFile = 64 * 1024;

bool ReadTokenFile(const std::string& path, std::ostream& err, std::string& token) {
  // Any readable name but a folder: a pipe (<(pass show …), /dev/stdin) as
  // well as a file.
  if (!ReadNamedFile(path, token, kLargestTokenFile + 1)) {
    err << Say(msg::kCannotReadTokenFile, {path}) << '\n';
    return false;
  }
  if (token.size() > kLargestTokenFile) {
    token.clear();
    err << Say(msg::kTokenFileTooLarge, {path}) << '\n';
    return false;
  }
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0)
    err << Say(msg::kTokenFileReadable, {path}) << '\n';
  return true;
}

}  // namespace

std::optional<std::string> TakeQueryTokenVariable() {
  char* value = std::getenv(kQueryTokenVariable);
  if (!value) return std::nullopt;
  std::string token = value;
  // The text the variable came in stays where it was when unsetenv drops
  // it, and /proc/<pid>/environ shows that memory to the user's other
  // programs for as long as this one runs: it is blanked first.
  ::explicit_bzero(value, token.size());
  ::unsetenv(kQueryTokenVariable);
  return token;
}

bool ChooseQueryToken(const ParsedOptions& parsed, const std::optional<std::string>& fromVariable,
                      SecretStorePort* store, std::ostream& err, std::string& token) {
  token.clear();
  if (auto file = parsed.values.find("--token-file"); file != parsed.values.end())
    return ReadTokenFile(file->second, err, token);
  if (fromVariable) {
    token = *fromVariable;
    return true;
  }
  std::string stored;
  if (store && store->ReadSecret(kQueryTokenSecretKey, stored)) token = std::move(stored);
  return true;
}

}  // namespace vk::cli
