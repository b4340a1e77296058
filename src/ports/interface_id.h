#pragma once
// Interface identifiers of the browser's automation objects. They are kept in
// their written form ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") and turned into
// the 16-byte identifier that the platform compares, laid out as the classic
// GUID structure in memory: the first three groups little-endian, the last
// eight bytes as written.

#include <array>
#include <cstdint>
#include <string_view>

namespace vk {

struct InterfaceId {
  std::array<std::uint8_t, 16> bytes{};
  bool operator==(const InterfaceId&) const = default;
};

// The identifiers the page layer asks for.
inline constexpr const char* kHtmlDocument2Iid = "{626FC520-A41E-11CF-A731-00A0C9082637}";   // IHTMLDocument2
inline constexpr const char* kServiceProviderIid = "{6D5140C1-7436-11CE-8034-00AA006009FA}";  // IServiceProvider
inline constexpr const char* kWebBrowserAppSid = "{0002DF05-0000-0000-C000-000000000046}";    // IWebBrowserApp
inline constexpr const char* kWebBrowser2Iid = "{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}";      // IWebBrowser2

// Reads the written form (braces required, hexadecimal digits in either case).
// False, and out untouched, for anything else.
bool ParseInterfaceId(std::string_view text, InterfaceId& out);

// The written form of a constant above; an all-zero identifier when the text is malformed.
InterfaceId InterfaceIdOf(std::string_view text);

// True for the one service request the page layer makes: the provider
// interface, the browser application service and the browser interface.
bool IsBrowserServiceRequest(const InterfaceId& providerIid, const InterfaceId& serviceId, const InterfaceId& iid);

}  // namespace vk
