#include "web/http_request.h"

#include <curl/curl.h>

#include <cerrno>
#include <memory>

#include "text/text_routines.h"
#include "web/cookie_text.h"
#include "web/curl_transfer_rules.h"
#include "web/header_lines.h"
#include "web/no_data_watch.h"
#include "web/url_utils.h"

namespace vk {

namespace {

constexpr const char* kVerbs[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};

// A hostile server must not be able to fill memory with header lines.
constexpr std::size_t kMaxHeaderBlockBytes = std::size_t{1} << 20;


struct Transfer {
  explicit Transfer(NoDataWatch& w) : watch(w) {}
  NoDataWatch& watch;
  std::string body;         // of the latest answer
  std::string headerBlock;  // of the latest answer, every line ended by "\r\n"
  std::string cookies;      // of the latest answer: each Set-Cookie item followed by "; "
  bool headerBlockWhole = false;  // the blank line ending the latest answer's block has arrived
  bool interim = false;           // the latest answer is an interim one (1xx)
  long answers = 0;               // answers other than interim ones, redirects included
  curl_off_t maxBody = 0;
  bool overLimit = false;
  int status = 0;  // of the latest answer
  // A request that carries a secret stays with its first scheme, host and port.
  CURL* handle = nullptr;
  bool keepToOrigin = false;
  std::string origin;  // UrlOrigin of the request
  bool redirectRefused = false;
};

// "HTTP/1.1 100 Continue", "HTTP/1.1 103 Early Hints": libcurl reads on for
// the real answer.
bool IsInterimStatusLine(std::string_view line) {
  const std::size_t space = line.find(' ');
  return space != std::string_view::npos && space + 1 < line.size() && line[space + 1] == '1';
}

int StatusOf(std::string_view statusLine) {
  const std::size_t space = statusLine.find(' ');
  return space == std::string_view::npos ? 0 : TextToInt(statusLine.substr(space + 1));
}

// A Location line of a redirect that would take the request to another
// scheme, host or port than it started with. 304 "Not Modified" is never followed.
bool LeadsElsewhere(const Transfer& t, std::string_view line) {
  if (t.status < 300 || t.status > 399 || t.status == 304) return false;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || LowerAsciiGbk(line.substr(0, colon)) != "location") return false;
  char* current = nullptr;
  curl_easy_getinfo(t.handle, CURLINFO_EFFECTIVE_URL, &current);
  return UrlOrigin(TrimText(line.substr(colon + 1)), current ? current : "") != t.origin;
}

// The server took the request and then closed or broke the connection
// instead of answering: nothing, or a reset while sending or reading.
bool IsClosedWithoutAnswer(CURLcode result) {
  return result == CURLE_GOT_NOTHING || result == CURLE_RECV_ERROR || result == CURLE_SEND_ERROR;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (static_cast<curl_off_t>(t->body.size() + n) > t->maxBody) {
    t->overLimit = true;
    return n == 0 ? 1 : 0;  // anything but n ends the transfer
  }
  t->body.append(data, n);
  return n;
}

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  // Each answer (a redirect, an interim "100 Continue", the final one) starts
  // with its status line; only the last answer counts.
  if (line.starts_with("HTTP/")) {
    t->headerBlock.clear();
    t->cookies.clear();
    t->body.clear();
    t->headerBlockWhole = false;
    t->interim = IsInterimStatusLine(line);
    t->status = StatusOf(line);
    if (!t->interim) ++t->answers;
  }
  t->watch.Touch();
  if (t->headerBlock.size() + n > kMaxHeaderBlockBytes) {
    t->overLimit = true;
    return n == 0 ? 1 : 0;
  }
  // Lines ended by a bare "\n" are ended by "\r\n" here, so the block splits
  // at "\r\n" whatever the server wrote.
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (t->keepToOrigin && LeadsElsewhere(*t, line)) {
    t->redirectRefused = true;
    return n == 0 ? 1 : 0;  // ends the transfer before libcurl follows
  }
  t->headerBlock.append(line);
  t->headerBlock.append("\r\n");
  if (line.empty()) t->headerBlockWhole = true;
  // Cookies are taken from each line as it comes: splitting the block again
  // later would read it as GBK text, where a value ending in a byte >= 0x81
  // swallows the line end after it and the next line with it.
  std::string item;
  if (CookieOfHeaderLine(line, item)) {
    t->cookies.append(item);
    t->cookies.append("; ");
  }
  return n;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

std::string UrlPart(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
  std::unique_ptr<char, CurlTextDeleter> text(raw);
  return LowerAsciiGbk(text.get());
}
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The completed header text as libcurl's list of lines, split exactly where
// the completion looked for names, so libcurl finds the same Accept and
// User-Agent lines and adds none of its own. libcurl leaves out a
// line whose value is blank ("Name:"), so such a line is handed over as
// "Name;", which libcurl sends as "Name:". Two blank lines of its own come
// last: they keep libcurl from adding "Expect: 100-continue" and its own form
// Content-Type (to PUT and the other verbs), so the caller's text is what goes out.
bool AppendHeaderLines(curl_slist*& list, const std::string& headerText) {
  auto append = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown) list = grown;
    return grown != nullptr;
  };
  for (std::string_view lineText : HeaderLines(headerText)) {
    if (lineText.empty()) continue;
    std::string line(lineText);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && colon > 0 &&
        line.find_first_not_of(" \t", colon + 1) == std::string::npos) {
      line.resize(colon);
      line.push_back(';');
    }
    if (!append(line)) return false;
  }
  return append("Expect:") && append("Content-Type:");
}

// Why a transfer that got no answer failed, as far as a user can act on it.
HttpFailure FailureOf(CURLcode result, long osErrno) {
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST: return HttpFailure::HostNotFound;
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
    case CURLE_COULDNT_CONNECT: return osErrno == ECONNREFUSED ? HttpFailure::Refused : HttpFailure::NoAnswer;
    default: return HttpFailure::NoAnswer;
  }
}

}  // namespace

std::string UrlOrigin(const std::string& url, const std::string& base) {
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u) return {};
  if (!base.empty() && curl_url_set(u.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return {};
  // Set over a base, a relative URL is read against it.
  if (curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  const std::string scheme = UrlPart(u.get(), CURLUPART_SCHEME), host = UrlPart(u.get(), CURLUPART_HOST),
                    port = UrlPart(u.get(), CURLUPART_PORT);
  if (scheme.empty() || host.empty() || port.empty()) return {};
  return scheme + "://" + host + ":" + port;
}

const char* HttpMethodVerb(int method) {
  return (method < kHttpGet || method > kHttpConnect) ? kVerbs[kHttpGet] : kVerbs[method];
}

std::string UserAgentFor(std::string_view headers) {
  // libcurl sends its own User-Agent line exactly when no line is named so
  // (in any case); the agent found here only matters then.
  if (!HasHeaderLine(headers, "User-Agent", true)) return kDefaultUserAgent;
  std::string agent = TrimText(TextBetween(std::string(headers) + "\r\n", "User-Agent:", "\r\n"));
  if (agent.empty()) {
    const int colon = FindText(headers, ":");
    agent = TrimText(headers.substr(static_cast<std::size_t>(colon)));
  }
  return agent;
}

std::string CompleteRequestHeaders(std::string_view url, int method, std::string_view headers,
                                   const std::string* cookieText) {
  // A line is there only when a line starts with its name: "X-Accept: 1"
  // holds no Accept line, and libcurl would add one of its own.
  std::string h(headers);
  if (h.empty()) {
    h = "Accept: */*";
  } else if (!HasHeaderLine(h, "Accept")) {
    h += "\r\nAccept: */*";
  }
  if (!HasHeaderLine(h, "Referer")) h += "\r\nReferer: " + std::string(url);
  if (!HasHeaderLine(h, "Accept-Language")) h += "\r\nAccept-Language: zh-cn";
  if (method == kHttpPost && !HasHeaderLine(h, "Content-Type"))
    h += "\r\nContent-Type: application/x-www-form-urlencoded";
  const std::string cookies = cookieText ? SendableCookies(*cookieText) : std::string();
  if (!cookies.empty()) {
    // The cookie text is one line; "a=Cookie:1" is a cookie, not a named line.
    h += cookies.starts_with("Cookie:") ? "\r\n" : "\r\nCookie: ";
    h += cookies;
  }
  return h;
}

bool CookieOfHeaderLine(std::string_view line, std::string& item) {
  if (TextBefore(line, ": ") != "Set-Cookie") return false;
  std::string found = FindText(line, ";") < 0 ? TrimText(ReplaceText(line, "Set-Cookie:", ""))
                                              : TrimText(TextBetween(line, "Set-Cookie:", ";"));
  if (!IsSendableCookieItem(found)) return false;
  item = std::move(found);
  return true;
}

std::string SendHttpRequest(const std::string& url, const HttpRequestOptions& options) try {
  // Every way out before the end is a request without an answer.
  if (options.failure) *options.failure = HttpFailure::NoAnswer;
  InitialiseCurlOnce();
  const HttpClientSettings defaults;
  const HttpClientSettings& client = options.client ? *options.client : defaults;
  // Zero would mean "wait for ever" to libcurl: out-of-range values take the defaults.
  const long totalTimeout = client.totalTimeoutSeconds > 0 ? client.totalTimeoutSeconds : defaults.totalTimeoutSeconds;

  const int method = (options.method < kHttpGet || options.method > kHttpConnect) ? kHttpGet : options.method;
  const bool secure = LowerAsciiGbk(std::string_view(url).substr(0, 8)) == "https://";
  // The request goes to host, port and path as read by UrlHost, UrlPort and
  // UrlPath, so nothing but http and https can ever be reached.
  const std::string target = std::string(secure ? "https://" : "http://") + UrlHost(url) + ":" +
                             std::to_string(UrlPort(url)) + UrlPath(url);
  // libcurl sends its own User-Agent line only when the header text has none;
  // a line break can never get into it.
  std::string agent = UserAgentFor(options.headers);
  agent = agent.substr(0, agent.find_first_of("\r\n"));
  const std::string& proxy = options.proxy.empty() ? client.proxy : options.proxy;
  const std::string headerText = CompleteRequestHeaders(url, method, options.headers, options.cookieText);
  const std::string& body = options.bodyBytes.empty() ? options.body : options.bodyBytes;

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return {};
  curl_slist* rawList = nullptr;
  const bool listComplete = AppendHeaderLines(rawList, headerText);
  std::unique_ptr<curl_slist, SlistDeleter> headerList(rawList);
  if (!listComplete) return {};

  NoDataWatch watch(client);
  Transfer transfer(watch);
  transfer.maxBody = client.maxBodyBytes > 0 ? client.maxBodyBytes : defaults.maxBodyBytes;
  CURL* h = curl.get();
  transfer.handle = h;
  transfer.keepToOrigin = options.carriesSecret && !options.noRedirect;
  transfer.origin = UrlOrigin(target);
  bool ok = true;
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };

  set(ApplyTransferRules(h, secure, proxy, client) ? CURLE_OK : CURLE_FAILED_INIT);
  set(watch.Install(h) ? CURLE_OK : CURLE_FAILED_INIT);
  set(curl_easy_setopt(h, CURLOPT_URL, target.c_str()));
  set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, options.noRedirect ? 0L : 1L));
  // HTTP/1.1 only: HTTP/2 would hand back lower-case header names, and the
  // cookie rules read "Set-Cookie" exactly.
  set(curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  set(curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str()));
  set(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get()));
  set(curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  // A server that keeps sending a byte now and then is never without data:
  // the whole request, redirects included, has its own limit.
  set(curl_easy_setopt(h, CURLOPT_TIMEOUT, totalTimeout));
  set(curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBody)));
  // With a cookie text the caller's cookies are the only ones; without one, a
  // jar that lives for this call keeps what the request's own redirects set.
  if (!options.cookieText) set(curl_easy_setopt(h, CURLOPT_COOKIEFILE, ""));
  if (options.connections && options.connections->ShareHandle())
    set(curl_easy_setopt(h, CURLOPT_SHARE, options.connections->ShareHandle()));

  switch (method) {
    case kHttpGet:
      set(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
      break;
    case kHttpHead:
      // A HEAD answer has no body to wait for, so no body goes out either.
      set(curl_easy_setopt(h, CURLOPT_NOBODY, 1L));
      break;
    case kHttpPost:
      set(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())));
      set(curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data()));
      break;
    default:
      set(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, HttpMethodVerb(method)));
      if (!body.empty()) {
        set(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())));
        set(curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data()));
      }
      break;
  }
  set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody));
  set(curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer));
  set(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeaderLine));
  set(curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer));
  if (!ok) return {};

  const CURLcode result = curl_easy_perform(h);
  // An answer came when the header block libcurl ended on arrived whole and
  // is the final answer's. After a failure the latest block may instead be a
  // redirect's that libcurl went on from (its target refused the connection
  // or never answered): then there are no more answers than redirects followed.
  long redirectsFollowed = 0;
  curl_easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &redirectsFollowed);
  const bool answered = transfer.headerBlockWhole && !transfer.interim && transfer.answers > redirectsFollowed;
  // No answer, one over a limit, or a redirect that may not be followed (to
  // another scheme than allowed, or one too many): the request failed, and
  // the caller's texts stay as they were.
  if (!answered || transfer.overLimit || result == CURLE_FILESIZE_EXCEEDED || result == CURLE_UNSUPPORTED_PROTOCOL ||
      result == CURLE_TOO_MANY_REDIRECTS || transfer.redirectRefused) {
    if (options.failure) {
      long osErrno = 0;
      curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
      *options.failure = transfer.redirectRefused       ? HttpFailure::RedirectElsewhere
                         : watch.Expired()              ? HttpFailure::NoData
                         : IsClosedWithoutAnswer(result) ? HttpFailure::Closed
                                                        : FailureOf(result, osErrno);
    }
    return {};
  }

  std::string cookies = std::move(transfer.cookies);
  if (cookies.size() >= 2) cookies.resize(cookies.size() - 2);  // the last "; "
  if (options.mergeCookies && options.cookieText) MergeCookies(*options.cookieText, cookies);
  if (options.responseCookies) *options.responseCookies = cookies;
  if (options.responseHeaders) *options.responseHeaders = transfer.headerBlock;
  if (options.failure) *options.failure = HttpFailure::None;
  return std::move(transfer.body);
} catch (...) {
  // Out of memory and the like: a failed request, like any other.
  return {};
}

}  // namespace vk
