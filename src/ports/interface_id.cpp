/*
 * Parses the braced text form of an identifier into 16 bytes and compares a service request with
 * three known identifiers. ParseInterfaceId collects the bytes in written order and reorders them
 * into out once the whole text has passed. InterfaceIdOf wraps it for constants, and
 * IsBrowserServiceRequest parses its three once, on first use.
 */
#include "ports/interface_id.h"

namespace vk {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseInterfaceId(std::string_view text, InterfaceId& out) {
  // {8-4-4-4-12}: 38 characters with the braces.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  std::string_view body = text.substr(1, 36);
  std::array<std::uint8_t, 16> written{};
  int byteIndex = 0;
  for (std::size_t i = 0; i < body.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (body[i] != '-') return false;
      ++i;
      continue;
    }
    // The hyphen positions leave groups of even length, so i + 1 stays inside body: the last pair
    // is 34 and 35.
    int high = HexDigit(body[i]), low = HexDigit(body[i + 1]);
    if (high < 0 || low < 0) return false;
    written[byteIndex++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  // The first three groups are integers stored least significant byte first.
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  // A first group written 626FC520 is stored as 20 C5 6F 62.
  for (int i = 0; i < 16; ++i) out.bytes[i] = written[kOrder[i]];
  return true;
}

InterfaceId InterfaceIdOf(std::string_view text) {
  InterfaceId id;
  ParseInterfaceId(text, id);
  return id;
}

bool IsBrowserServiceRequest(const InterfaceId& providerIid, const InterfaceId& serviceId, const InterfaceId& iid) {
  static const InterfaceId kProvider = InterfaceIdOf(kServiceProviderIid);
  static const InterfaceId kService = InterfaceIdOf(kWebBrowserAppSid);
  static const InterfaceId kBrowser = InterfaceIdOf(kWebBrowser2Iid);
  return providerIid == kProvider && serviceId == kService && iid == kBrowser;
}

}  // namespace vk
