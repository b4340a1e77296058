// URL helpers of the web access: percent-encoding of form values and the
// split of a URL into host, port and path.
//
// Texts are GBK byte strings (see text/text_routines.h for the search rules).
// The conversions between GBK and UTF-8 are GbkToUtf8 and Utf8ToGbk of
// text/encoding.h. None of these routines throws or reports an error.
#pragma once

#include <string>
#include <string_view>

namespace vk {

// Percent-encodes every byte as "%XX" (upper-case hexadecimal). With
// keepUnreserved, ASCII letters, digits, "-" and "." stay as they are ("_",
// "~", space and "/" are always encoded; "+" never stands for a space). With
// viaUtf8 the GBK text is first converted to UTF-8.
std::string UrlEncode(std::string_view text, bool keepUnreserved = false, bool viaUtf8 = false);

// The lower-cased host of url, without the port unless keepPort. A URL
// without "http://" anywhere is read as if it began with it.
std::string UrlHost(std::string_view url, bool keepPort = false);

// The port written after the host, else 443 for an "https" URL, else 80.
int UrlPort(std::string_view url);

// True for a host name that always means this machine: "localhost", an
// IPv4 address 127.x.x.x written as four decimal numbers, or "[::1]"/"::1"
// (the host as UrlHost gives it, port included or not).
bool IsLoopbackHost(std::string_view host);
// Whether url's host is such a host.
bool IsLoopbackUrl(std::string_view url);

// Everything from the first "/" after the host (query and fragment included),
// or "/" when there is none.
std::string UrlPath(std::string_view url);

}  // namespace vk
