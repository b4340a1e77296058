/*
 * Percent-encodes text and splits URLs by plain byte and text searches, without validating them.
 * UrlHost does the main work: UrlPort, UrlPath and IsLoopbackUrl all start from the host it
 * extracts. FindText positions count from 1, so they are lowered by one before use as string
 * offsets.
 */
#include "web/url_utils.h"

#include <algorithm>

#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

}  // namespace

std::string UrlEncode(std::string_view text, bool keepUnreserved, bool viaUtf8) {
  if (text.empty()) return {};
  const std::string bytes = viaUtf8 ? GbkToUtf8(text) : std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    // A GBK byte above 7F may be negative as a char, which would index kHex out of bounds.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (keepUnreserved && IsUnreserved(c)) {
      encoded.push_back(ch);
    } else {
      encoded.push_back('%');
      // Byte E7 gives 14 and 7, hence "%E7".
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 0x0F]);
    }
  }
  return encoded;
}

std::string UrlHost(std::string_view url, bool keepPort) {
  std::string u = LowerAsciiGbk(url);
  // Guarantees that the search for the end of the host finds a "/".
  if (!u.ends_with('/')) u.push_back('/');
  std::string_view mark = kHttp;
  if (u.starts_with(kHttps)) {
    mark = kHttps;
  } else if (FindText(u, kHttp) < 0) {
    u.insert(0, kHttp);
  }
  // The host ends at the first "/" byte and its name at the first ":" byte:
  // searched for as characters, a stray lead byte before either would take
  // it in and the host would run on into the path.
  const std::size_t hostStart = static_cast<std::size_t>(FindText(u, mark)) - 1 + mark.size();
  std::string host = u.substr(hostStart, u.find('/', hostStart) - hostStart);
  // Without a colon, find gives npos, and erase would throw on that; min turns it into an erase of
  // nothing.
  if (!keepPort) host.erase(std::min(host.find(':'), host.size()));
  return host;
}

int UrlPort(std::string_view url) {
  const std::string host = UrlHost(url, true);
  if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) return TextToInt(host.substr(colon + 1));
  return LowerAsciiGbk(url).starts_with("https") ? 443 : 80;
}

bool IsLoopbackHost(std::string_view host) {
  // Tested before the port is cut, since cutting at the first ":" would break an IPv6 address.
  if (host.starts_with("[::1]") || host == "::1") return true;
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  const std::vector<std::string> parts = SplitBytes(host, ".");
  if (parts.size() != 4 || parts.front() != "127") return false;
  return std::all_of(parts.begin(), parts.end(), [](const std::string& part) {
    return !part.empty() && part.size() <= 3 && part.find_first_not_of("0123456789") == std::string::npos &&
           TextToInt(part) <= 255;
  });
}

bool IsLoopbackUrl(std::string_view url) { return IsLoopbackHost(UrlHost(url, true)); }

std::string UrlPath(std::string_view url) {
  const int hostAt = FindText(url, UrlHost(url), 1, true);
  // The first "/" byte from the host on, as UrlHost ends the host there.
  const std::size_t slash = url.find('/', hostAt < 1 ? 0 : static_cast<std::size_t>(hostAt) - 1);
  if (slash == std::string_view::npos) return "/";
  return std::string(url.substr(slash));
}

}  // namespace vk
