#include "web/url_utils.h"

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
    const unsigned char c = static_cast<unsigned char>(ch);
    if (keepUnreserved && IsUnreserved(c)) {
      encoded.push_back(ch);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 0x0F]);
    }
  }
  return encoded;
}

std::string UrlHost(std::string_view url, bool keepPort) {
  std::string u = LowerAsciiGbk(url);
  if (!u.ends_with('/')) u.push_back('/');
  std::string_view mark = kHttp;
  if (u.starts_with(kHttps)) {
    mark = kHttps;
  } else if (FindText(u, kHttp) < 0) {
    u.insert(0, kHttp);
  }
  std::string host = TextBetween(u, mark, "/");
  if (!keepPort && FindText(host, ":") > 0) host = TextBefore(host, ":");
  return host;
}

int UrlPort(std::string_view url) {
  const std::string host = UrlHost(url, true);
  if (FindText(host, ":") > 0) return TextToInt(TextAfterLast(host, ":"));
  return LowerAsciiGbk(url).starts_with("https") ? 443 : 80;
}

std::string UrlPath(std::string_view url) {
  const int hostAt = FindText(url, UrlHost(url), 1, true);
  const int slashAt = FindText(url, "/", hostAt, true);
  if (slashAt < 0) return "/";
  return std::string(url.substr(static_cast<std::size_t>(slashAt) - 1));
}

}  // namespace vk
