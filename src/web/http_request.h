// SendHttpRequest: the one routine through which the program talks HTTP (the
// regional portals, the query service, the information server).
//
// It completes the header block with fixed defaults, sends the request over
// HTTP/1.1 (TLS for https URLs, certificates always verified), reads the
// whole answer and takes the cookies the answer sets, optionally merging them
// into the caller's cookie text. It never throws and never looks at the
// status code: whatever goes wrong, the caller gets an empty body. Safe to
// call from many threads at once; each call has its own connection.
#pragma once

#include <string>
#include <string_view>

#include "web/http_client_settings.h"
#include "web/http_connection_pool.h"

namespace vk {

enum HttpMethod : int {
  kHttpGet = 0,
  kHttpPost = 1,
  kHttpHead = 2,
  kHttpPut = 3,
  kHttpOptions = 4,
  kHttpDelete = 5,
  kHttpTrace = 6,
  kHttpConnect = 7,
};

// Why a request gave no answer.
enum class HttpFailure {
  None,               // an answer came (perhaps cut short)
  NoAnswer,           // bad URL, no connection (other than below), TLS, over a limit
  Refused,            // the host refused the connection (nothing listens on the port)
  HostNotFound,       // the host's name could not be resolved
  TimedOut,           // no connection, or no whole answer, within the settings' time limits
  NoData,             // nothing came in or went out for the settings' noDataTimeoutSeconds
  Closed,             // the server closed the connection before any answer (or broke it off)
  RedirectElsewhere,  // a request that carries a secret was sent on to another scheme, host or port
};

inline constexpr const char* kDefaultUserAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Everything but the URL, with its default. Write the ones you need with
// designated initializers: SendHttpRequest(url, {.method = kHttpPost, .body = form}).
struct HttpRequestOptions {
  int method = kHttpGet;  // below 0 or above 7 counts as GET
  std::string body{};     // GBK text, sent (as is) for every method but GET
  // Cookies to send, "name=value; name=value". Given (not null, even when
  // empty): the cookies of this text are the only ones sent, and with
  // mergeCookies the answer's cookies are folded into it. Not given: the
  // request keeps the cookies its own redirects set, and nothing else.
  std::string* cookieText = nullptr;
  std::string* responseCookies = nullptr;  // out: the answer's cookies (merged when cookieText was merged)
  std::string headers{};                   // extra lines joined by "\r\n", no final "\r\n"
  std::string* responseHeaders = nullptr;  // out: status line and header lines of the final answer
  bool noRedirect = false;
  std::string bodyBytes{};  // when not empty, sent instead of body
  std::string proxy{};      // empty: the settings' proxy, or a direct connection
  bool mergeCookies = true;
  const HttpClientSettings* client = nullptr;  // null: the defaults
  // Keep-alive connections shared with other calls that pass the same pool;
  // null: this call opens and closes its own connection.
  const HttpConnectionPool* connections = nullptr;
  // The request carries a secret (the query token in its body): a redirect
  // to another scheme, host or port is not followed, even a 307 or 308 that
  // would send the body again; the request fails with
  // HttpFailure::RedirectElsewhere and the other place is never contacted.
  bool carriesSecret = false;
  HttpFailure* failure = nullptr;  // out: why no answer came, HttpFailure::None when one came
};

// Returns the answer body exactly as received. Empty when no answer came
// (bad URL, connection or TLS failure, time-out before an answer's whole
// header block, for the URL or for the target of a redirect), or when the
// body is over the size cap; the out texts and cookieText are then left as
// they were. An answer cut short returns what was read.
std::string SendHttpRequest(const std::string& url, const HttpRequestOptions& options = {});

// The rules SendHttpRequest applies, each on its own for tests.

// "scheme://host:port" of an absolute URL, lower-cased, the port always
// written (the scheme's own when the URL gives none); with base, url may be
// relative to it, as a Location line is. Empty when it cannot be read.
std::string UrlOrigin(const std::string& url, const std::string& base = {});

// "GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT";
// out of range gives "GET".
const char* HttpMethodVerb(int method);

// The user agent a header text asks for, else kDefaultUserAgent: a line
// starting with "User-Agent:" in any case names one.
std::string UserAgentFor(std::string_view headers);

// The header text completed with Accept, Referer, Accept-Language, the form
// Content-Type of a POST and the cookie line, each only when no line starts
// with its name and a colon (the name's case must match). cookieText null
// means not given; only its sendable items go out (SendableCookies), and a
// cookie text that starts with "Cookie:" is its own line.
std::string CompleteRequestHeaders(std::string_view url, int method, std::string_view headers,
                                   const std::string* cookieText);

// One header line of an answer (without its line end), as libcurl hands it
// over: when it is a "Set-Cookie" line (the text before its first ": " is
// exactly that) whose "name=value" item is sendable (IsSendableCookieItem),
// the item goes to item and the result is true.
bool CookieOfHeaderLine(std::string_view line, std::string& item);

}  // namespace vk
