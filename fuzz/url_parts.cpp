// URL parts (src/web/url_utils): the host, port and path the engine sends a
// request to, and the percent-encoding of form values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "text/encoding.h"
#include "text/text_routines.h"
#include "web/url_utils.h"

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Every byte as "%XX", or the byte itself when keepUnreserved allows it.
void CheckEncoding(std::string_view bytes, std::string_view encoded, bool keepUnreserved) {
  std::size_t at = 0;
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.';
    if (keepUnreserved && unreserved) {
      FUZZ_CHECK(at < encoded.size() && encoded[at] == ch);
      ++at;
      continue;
    }
    FUZZ_CHECK(at + 3 <= encoded.size() && encoded[at] == '%' && IsHexDigit(encoded[at + 1]) &&
               IsHexDigit(encoded[at + 2]));
    FUZZ_CHECK(std::stoi(std::string(encoded.substr(at + 1, 2)), nullptr, 16) == c);
    at += 3;
  }
  FUZZ_CHECK(at == encoded.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);

  const std::string host = vk::UrlHost(url);
  const std::string hostWithPort = vk::UrlHost(url, true);
  // The host never holds the path's "/", and without the port it holds no ":"
  // (it is hostWithPort up to its first ":").
  FUZZ_CHECK(host.find('/') == std::string::npos);
  FUZZ_CHECK(hostWithPort.find('/') == std::string::npos);
  FUZZ_CHECK(hostWithPort.starts_with(host) && host.find(':') == std::string::npos);
  FUZZ_CHECK(host.size() <= url.size());
  // Lower case: an upper-case ASCII letter may only be the second byte of a
  // double-byte character.
  for (const std::string& character : vk::SplitCharacters(host))
    FUZZ_CHECK(character.size() != 1 || !(character[0] >= 'A' && character[0] <= 'Z'));

  vk::UrlPort(url);  // any int; only its reading must hold up

  // The path is the URL's own tail, starting at a "/".
  const std::string path = vk::UrlPath(url);
  FUZZ_CHECK(path.starts_with('/'));
  FUZZ_CHECK(path == "/" || url.ends_with(path));

  for (bool keep : {false, true}) {
    CheckEncoding(url, vk::UrlEncode(url, keep), keep);
    CheckEncoding(vk::GbkToUtf8(url), vk::UrlEncode(url, keep, true), keep);
  }
  return 0;
}
