// SendHttpRequest over real HTTP(S) on loopback, against velkarin-services
// with its /probe/ routes: what goes out, byte for byte, and what comes back.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "text/encoding.h"
#include "integration/service_process.h"
#include "integration/test_certificates.h"
#include "web/http_request.h"
#include "web/url_utils.h"

namespace vk {
namespace {

using test::ServiceProcess;
using Clock = std::chrono::steady_clock;

// CRLF separates the two lines and none follows the last, so the engine must close the block
// itself. Because Content-Type is among them, the plain form type a POST otherwise gets must not
// appear as well.
constexpr const char* kCollectorHeaders =
    "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\nX-Requested-With: XMLHttpRequest";
// Expected right after Host whenever the caller gives no User-Agent line. It ends in its own CRLF
// so that expected requests can be built by concatenation.
constexpr const char* kUserAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n";

// The clock is a steady one, so a change of the system time during a slow test cannot distort the
// measured wait.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One server process serves the whole suite. Most checks go through /probe/echo, which answers
// with the request as it was received, so the returned body is itself the evidence of what went
// out. Tests that need a dead port, a faulty answer or a second origin start a ServiceProcess of
// their own. Whatever the shared server remembers lasts from test to test.
class HttpEngineTest : public ::testing::Test {
 protected:
  // Googletest calls this once before the first test of the suite. The raw pointer lets
  // TearDownTestSuite end the process at a defined moment instead of during static destruction.
  static void SetUpTestSuite() { server_ = new ServiceProcess({"--probe"}); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so a server that did not start is
  // reported with its own output and not as a string of mismatched requests.
  void SetUp() override { ASSERT_TRUE(server_->Started()) << server_->Output(); }

  static std::string Url(const std::string& path) { return server_->BaseUrl() + path; }
  // Libcurl writes a port into Host when it is not the scheme's default, so the expected line has
  // to use the port this server really got.
  static std::string HostLine() { return "Host: 127.0.0.1:" + std::to_string(server_->Port()) + "\r\n"; }

  static ServiceProcess* server_;
};

ServiceProcess* HttpEngineTest::server_ = nullptr;

// The three header blocks the program's callers produce, as the server saw them.

TEST_F(HttpEngineTest, CollectorPostSendsItsLinesThenTheDefaultsThenTheCookies) {
  const std::string url = Url("/probe/echo");
  // The string is not const because cookieText works both ways: it is sent with the request and
  // may be rewritten from the answer. The echo sets no cookie.
  std::string cookies = "JSESSIONID=0A1B2C3D; route=r1";
  const std::string body = "page=1&glbm=440100&hpzl=02&startTime=2019-05-01&endTime=2019-05-23";
  const std::string seen =
      SendHttpRequest(url, {.method = kHttpPost, .body = body, .cookieText = &cookies, .headers = kCollectorHeaders});
  // The whole request is compared, so order counts: Host, user agent, the caller's lines, then
  // Accept, Referer and Accept-Language, then Cookie, and Content-Length last. Referer is the
  // requested URL itself. The body here is 66 bytes long.
  EXPECT_EQ(seen, "POST /probe/echo HTTP/1.1\r\n" + HostLine() + kUserAgentLine +
                      "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
                      "X-Requested-With: XMLHttpRequest\r\n"
                      "Accept: */*\r\n"
                      "Referer: " + url + "\r\n"
                      "Accept-Language: zh-cn\r\n"
                      "Cookie: JSESSIONID=0A1B2C3D; route=r1\r\n"
                      "Content-Length: " + std::to_string(body.size()) + "\r\n"
                      "\r\n" + body);
  std::printf("[collector POST as received]\n%s\n[end]\n", seen.c_str());
}

TEST_F(HttpEngineTest, QueryPostSendsTheDefaultsAndTheFormContentType) {
  const std::string url = Url("/probe/echo");
  // The form is already percent-encoded and must arrive unchanged; encoding it again would turn
  // %E7 into %25E7.
  const std::string form = "hphm=%E7%B2%A4B12345&hpzl=02&id=user&Token=t0k&hphma=B12345&line=1";
  const std::string seen = SendHttpRequest(url, {.method = kHttpPost, .body = form});
  // With no caller headers a POST gets a fourth default, the form Content-Type, placed after
  // Accept-Language.
  EXPECT_EQ(seen, "POST /probe/echo HTTP/1.1\r\n" + HostLine() + kUserAgentLine +
                      "Accept: */*\r\n"
                      "Referer: " + url + "\r\n"
                      "Accept-Language: zh-cn\r\n"
                      "Content-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: " + std::to_string(form.size()) + "\r\n"
                      "\r\n" + form);
}

TEST_F(HttpEngineTest, GetSendsTheFirstThreeDefaultsAndNoBody) {
  const std::string url = Url("/probe/echo?x=1");
  // The query string has to survive in two places, the request line and the Referer. With no body
  // there is neither a Content-Type nor a Content-Length line.
  const std::string expected = "GET /probe/echo?x=1 HTTP/1.1\r\n" + HostLine() + kUserAgentLine +
                               "Accept: */*\r\n"
                               "Referer: " + url + "\r\n"
                               "Accept-Language: zh-cn\r\n"
                               "\r\n";
  EXPECT_EQ(SendHttpRequest(url), expected);
  // A body is never sent with GET, and a method out of range is a GET.
  EXPECT_EQ(SendHttpRequest(url, {.body = "ignored"}), expected);
  // 9 lies above the known methods and -1 below them, so both ends of the range check are covered.
  EXPECT_EQ(SendHttpRequest(url, {.method = 9, .body = "ignored"}), expected);
  EXPECT_EQ(SendHttpRequest(url, {.method = -1}), expected);
}

TEST_F(HttpEngineTest, HeaderLinesTheCallerGaveAreNotAddedTwice) {
  const std::string url = Url("/probe/echo");
  const std::string seen = SendHttpRequest(
      url, {.method = kHttpPost, .body = "{}", .headers = "Content-Type: application/json\r\nReferer: http://a.test/"});
  // The caller's Content-Type and Referer keep their place at the head of the block and suppress
  // the defaults of the same name. Only Accept and Accept-Language are still filled in, in their
  // usual order.
  EXPECT_EQ(seen, "POST /probe/echo HTTP/1.1\r\n" + HostLine() + kUserAgentLine +
                      "Content-Type: application/json\r\n"
                      "Referer: http://a.test/\r\n"
                      "Accept: */*\r\n"
                      "Accept-Language: zh-cn\r\n"
                      "Content-Length: 2\r\n\r\n{}");
}

// HTTP itself treats header names without regard to case, but the check for lines already present
// compares exact bytes. "accept:" therefore does not count as "Accept:", and the server receives
// both.
TEST_F(HttpEngineTest, TestsRespectCaseSoALowerCaseAcceptLineGetsTheDefaultToo) {
  const std::string url = Url("/probe/echo");
  const std::string seen = SendHttpRequest(url, {.headers = "accept: text/html"});
  EXPECT_EQ(seen, "GET /probe/echo HTTP/1.1\r\n" + HostLine() + kUserAgentLine +
                      "accept: text/html\r\n"
                      "Accept: */*\r\n"
                      "Referer: " + url + "\r\n"
                      "Accept-Language: zh-cn\r\n\r\n");
}

TEST_F(HttpEngineTest, OnlyANameAtALineStartCountsAndNothingIsAddedBesideTheCompletedBlock) {
  // After Host come the user agent, exactly the completed header text and
  // Content-Length: libcurl adds no Accept or User-Agent of its own.
  const std::string url = Url("/probe/echo");
  struct Case {
    const char* what;
    int method;
    std::string headers;
    // Empty means that no cookieText is passed at all, not that an empty one is.
    std::string cookies;
    std::string linesSent;  // after Host, up to the blank line
  };
  // Each case would go wrong under a looser search. Finding "Accept:" anywhere in the text would
  // match "X-Accept: 1" or the value of X-Note and drop a default. In the last case, reading 0xE9
  // and the following CR as one two-byte character would hide the line end, so the caller's Accept
  // would be missed and a second one added.
  const Case cases[] = {
      {"names inside other names", kHttpPost,
       "X-Accept: 1\r\nX-Referer: r\r\nX-Accept-Language: en\r\nX-Content-Type: t\r\nX-User-Agent: u", "",
       std::string(kUserAgentLine) + "X-Accept: 1\r\nX-Referer: r\r\nX-Accept-Language: en\r\nX-Content-Type: t\r\n"
           "X-User-Agent: u\r\nAccept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n"},
      {"names inside values", kHttpGet, "X-Note: Accept: no, Referer: no", "a=Cookie:1",
       std::string(kUserAgentLine) + "X-Note: Accept: no, Referer: no\r\nAccept: */*\r\nReferer: " + url +
           "\r\nAccept-Language: zh-cn\r\nCookie: a=Cookie:1\r\n"},
      {"a line after a value ending in a GBK lead byte", kHttpGet, "X-Name: caf\xE9\r\nAccept: text/html", "",
       std::string(kUserAgentLine) + "X-Name: caf\xE9\r\nAccept: text/html\r\nReferer: " + url +
           "\r\nAccept-Language: zh-cn\r\n"},
  };
  for (const Case& c : cases) {
    // The case is const while cookieText must point at a string the engine may change, so each
    // request works on a copy.
    std::string cookies = c.cookies;
    // Every case passes the same body, but only the POST may send it; the expected text below adds
    // n=1 for that method alone.
    const std::string seen = SendHttpRequest(
        url, {.method = c.method, .body = "n=1", .cookieText = c.cookies.empty() ? nullptr : &cookies, .headers = c.headers});
    const std::string requestLine = std::string(HttpMethodVerb(c.method)) + " /probe/echo HTTP/1.1\r\n";
    EXPECT_EQ(seen, requestLine + HostLine() + c.linesSent + "\r\n" + (c.method == kHttpPost ? "n=1" : "")) << c.what;
  }
}

// The default user agent is not merely overridden: no second line may appear. The caller's line
// stands inside the caller's block, which follows Host directly.
TEST_F(HttpEngineTest, AUserAgentLineOfTheCallerIsTheOnlyOneSent) {
  const std::string url = Url("/probe/echo");
  const std::string seen = SendHttpRequest(url, {.headers = "User-Agent: Probe/1.0\r\nX-A: 1"});
  EXPECT_EQ(seen, "GET /probe/echo HTTP/1.1\r\n" + HostLine() +
                      "User-Agent: Probe/1.0\r\n"
                      "X-A: 1\r\n"
                      "Accept: */*\r\n"
                      "Referer: " + url + "\r\n"
                      "Accept-Language: zh-cn\r\n\r\n");
}

TEST_F(HttpEngineTest, AHeaderLineWithABlankValueGoesOutAsWritten) {
  // In libcurl's header list, a name with nothing after its colon means "remove this header", so
  // passing the line through as it stands would lose it. The expected text shows the line arriving
  // and the caller's Accept directly behind it, with no default in between.
  const std::string seen = SendHttpRequest(Url("/probe/echo"), {.headers = "X-Empty:\r\nAccept: */*"});
  EXPECT_NE(seen.find("\r\nX-Empty:\r\nAccept: */*\r\n"), std::string::npos) << seen;
}

TEST_F(HttpEngineTest, BodyBytesGoInsteadOfTheBodyAndOtherVerbsCarryTheirBody) {
  const std::string url = Url("/probe/echo");
  // The explicit length 3 keeps the leading zero byte, which would otherwise end the literal at
  // once. Content-Length must be 3, the size of bodyBytes, and not 4, the size of "text".
  std::string seen = SendHttpRequest(url, {.method = kHttpPost, .body = "text", .bodyBytes = std::string("\x00\x01\xFF", 3)});
  EXPECT_TRUE(seen.ends_with("Content-Length: 3\r\n\r\n" + std::string("\x00\x01\xFF", 3))) << seen;

  seen = SendHttpRequest(url, {.method = kHttpPut, .body = "v=1"});
  EXPECT_TRUE(seen.starts_with("PUT /probe/echo HTTP/1.1\r\n")) << seen;
  // Accept-Language directly followed by Content-Length shows that nothing was put between them, a
  // content type included.
  EXPECT_TRUE(seen.ends_with("Accept-Language: zh-cn\r\nContent-Length: 3\r\n\r\nv=1")) << seen;
  EXPECT_EQ(seen.find("Content-Type"), std::string::npos) << "only a POST gets the form type: " << seen;

  seen = SendHttpRequest(url, {.method = kHttpDelete});
  EXPECT_TRUE(seen.starts_with("DELETE /probe/echo HTTP/1.1\r\n")) << seen;
  // Without a body the request ends after the defaults, with no Content-Length line at all.
  EXPECT_TRUE(seen.ends_with("Accept-Language: zh-cn\r\n\r\n")) << seen;

  seen = SendHttpRequest(url, {.method = kHttpOptions});
  EXPECT_TRUE(seen.starts_with("OPTIONS /probe/echo HTTP/1.1\r\n")) << seen;

  std::string headers;
  // An answer to HEAD has no body, so the echo cannot be used here and the response headers have
  // to show that the request succeeded.
  EXPECT_EQ(SendHttpRequest(url, {.method = kHttpHead, .responseHeaders = &headers}), "");
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n")) << headers;
}

// Cookies.

TEST_F(HttpEngineTest, CookiesOfTwoAnswersAreMergedAndADeletedOneLeaves) {
  std::string cookies = "x=0";
  std::string answerCookies, headers;
  // Each c parameter becomes one Set-Cookie line. The first decodes to "a=1; Path=/", which is why
  // its semicolon, blank and equals signs are percent-encoded.
  SendHttpRequest(Url("/probe/set-cookie?c=a%3D1%3B%20Path%3D%2F&c=b%3D2"),
                  {.method = kHttpPost, .cookieText = &cookies, .responseCookies = &answerCookies,
                   .headers = kCollectorHeaders, .responseHeaders = &headers});
  // New cookies go in front in the order of the answer, and older ones follow. Attributes such as
  // Path are left out, so starting from "x=0" the result is "a=1; b=2; x=0".
  EXPECT_EQ(cookies, "a=1; b=2; x=0");
  // With merging on, which is the default, responseCookies receives the merged text and not just
  // the cookies of this answer.
  EXPECT_EQ(answerCookies, "a=1; b=2; x=0");
  EXPECT_NE(headers.find("\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: b=2\r\n"), std::string::npos) << headers;

  // The next request sends the merged text; its answer deletes a and sets c.
  const std::string seen = SendHttpRequest(Url("/probe/echo"), {.cookieText = &cookies});
  EXPECT_NE(seen.find("\r\nCookie: a=1; b=2; x=0\r\n"), std::string::npos) << seen;
  // The answer holds "a=deleted" with an expiry in 1970, then "c=3". From "a=1; b=2; x=0" the
  // merge takes out a and puts c in front, leaving "c=3; b=2; x=0".
  SendHttpRequest(Url("/probe/set-cookie?c=a%3Ddeleted%3B%20expires%3DThu%2C%2001%20Jan%201970%2000%3A00%3A01%20GMT&c=c%3D3"),
                  {.method = kHttpPost, .cookieText = &cookies, .responseCookies = &answerCookies});
  EXPECT_EQ(cookies, "c=3; b=2; x=0");
  EXPECT_EQ(answerCookies, cookies);
}

TEST_F(HttpEngineTest, WithoutMergeTheAnswerCookiesComeAloneAndTheTextStays) {
  std::string cookies = "x=0";
  std::string answerCookies;
  // Turning mergeCookies off makes cookieText input only: x=0 is neither changed nor mixed into
  // responseCookies.
  SendHttpRequest(Url("/probe/set-cookie?c=a%3D1%3B%20Path%3D%2F&c=b%3D2"),
                  {.cookieText = &cookies, .responseCookies = &answerCookies, .mergeCookies = false});
  EXPECT_EQ(answerCookies, "a=1; b=2");
  EXPECT_EQ(cookies, "x=0");
}

TEST_F(HttpEngineTest, AnEmptyCookieTextSendsNoCookieLineAndBecomesTheAnswerCookies) {
  // An empty text differs from a null pointer: nothing is sent, but the string is still filled
  // from the answer, so a caller can start a session with it.
  std::string cookies;
  const std::string seen = SendHttpRequest(Url("/probe/echo"), {.cookieText = &cookies});
  EXPECT_EQ(seen.find("Cookie"), std::string::npos) << seen;
  SendHttpRequest(Url("/probe/set-cookie?c=s%3D9%3B%20HttpOnly"), {.cookieText = &cookies});
  EXPECT_EQ(cookies, "s=9");
}

TEST_F(HttpEngineTest, ASetCookieLineAfterAValueEndingInANonAsciiByteKeepsItsCookie) {
  // 0xE9 would begin a two-byte GBK character: the line end after it must
  // still end the line.
  std::string answerCookies, headers;
  // %E9 decodes to the single raw byte 0xE9, which then stands directly before the CRLF of its
  // Set-Cookie line.
  SendHttpRequest(Url("/probe/set-cookie?c=a%3Dcaf%E9&c=b%3D2&c=c%3D3%3B%20Path%3D%2F"),
                  {.responseCookies = &answerCookies, .responseHeaders = &headers});
  // If that byte swallowed the CR, b=2 would run into the value of a and be lost as a cookie of
  // its own. The byte is also handed back raw, not converted to another encoding.
  EXPECT_EQ(answerCookies, "a=caf\xE9; b=2; c=3");
  EXPECT_NE(headers.find("\r\nSet-Cookie: a=caf\xE9\r\nSet-Cookie: b=2\r\nSet-Cookie: c=3; Path=/\r\n"), std::string::npos)
      << headers;
}

TEST_F(HttpEngineTest, CookieItemsHoldingALineBreakOrNulNeverReachTheServer) {
  using namespace std::string_literals;
  // The s suffix makes a std::string that keeps the NUL in the middle; a plain literal would end
  // at d=4. Split at the semicolons, the items b, d, e and f hold CRLF, NUL, CR and LF
  // respectively, while a, c and g are clean of them.
  std::string cookies = "a=1; b=2\r\nX-Injected: 1; c=3; d=4\0\r\nX-Nul: 1; e=5\rX-Cr: 1; f=6\nX-Lf: 1; g=7"s;
  const std::string seen = SendHttpRequest(Url("/probe/echo"), {.cookieText = &cookies});
  // An offending item is dropped whole, not cut at the break, so b=2 does not go out either. The
  // items around it are still sent.
  EXPECT_TRUE(seen.ends_with("\r\nAccept-Language: zh-cn\r\nCookie: a=1; c=3; g=7\r\n\r\n")) << seen;
  EXPECT_EQ(seen.find("X-"), std::string::npos) << seen;
}

// Redirects.

TEST_F(HttpEngineTest, RedirectsAreFollowedWithTheCookieText) {
  std::string cookies = "k=v";
  std::string headers;
  // The question mark and equals sign of the target are encoded so that after=1 stays part of the
  // "to" value and does not become a parameter of the redirect route.
  const std::string seen = SendHttpRequest(Url("/probe/redirect?to=/probe/echo%3Fafter%3D1"),
                                           {.cookieText = &cookies, .responseHeaders = &headers});
  EXPECT_TRUE(seen.starts_with("GET /probe/echo?after=1 HTTP/1.1\r\n")) << seen;
  EXPECT_NE(seen.find("\r\nCookie: k=v\r\n"), std::string::npos) << seen;
  // Each hop has a header block of its own. Only the last one is handed over, so the text must
  // start with the 200 and not with the redirect's status line.
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n")) << "the final answer's headers: " << headers;
  EXPECT_TRUE(headers.ends_with("\r\n\r\n")) << headers;
}

TEST_F(HttpEngineTest, TheCookieLineIsNotCarriedToAnotherHost) {
  std::string cookies = "k=v";
  const std::string elsewhere = UrlEncode("http://localhost:" + std::to_string(server_->Port()) + "/probe/echo", true);
  const std::string seen = SendHttpRequest(Url("/probe/redirect?to=" + elsewhere), {.cookieText = &cookies});
  EXPECT_TRUE(seen.starts_with("GET /probe/echo HTTP/1.1\r\nHost: localhost:")) << seen;
  EXPECT_EQ(seen.find("Cookie"), std::string::npos) << seen;
}

TEST_F(HttpEngineTest, WithNoRedirectTheRedirectItselfIsTheAnswer) {
  std::string headers;
  // noRedirect returns the 302 as an ordinary answer, with its own short body and its Location
  // header for the caller to read.
  const std::string body =
      SendHttpRequest(Url("/probe/redirect?to=/probe/echo"), {.responseHeaders = &headers, .noRedirect = true});
  EXPECT_EQ(body, "moved");
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 302 Found\r\n")) << headers;
  EXPECT_NE(headers.find("\r\nLocation: /probe/echo\r\n"), std::string::npos) << headers;
}

TEST_F(HttpEngineTest, WithoutACookieTextCookiesSetOnTheWayGoOnForThatCallOnly) {
  // The redirect itself sets w=1. With cookieText null, the cookie is kept while this call follows
  // the redirect, and the second call below must start without it.
  const std::string redirect = Url("/probe/redirect?to=/probe/echo&c=w%3D1%3B%20Path%3D%2F");
  const std::string seen = SendHttpRequest(redirect);
  EXPECT_NE(seen.find("\r\nCookie: w=1\r\n"), std::string::npos) << seen;
  const std::string next = SendHttpRequest(Url("/probe/echo"));
  EXPECT_EQ(next.find("Cookie"), std::string::npos) << next;
}

TEST_F(HttpEngineTest, WithACookieTextOnlyItsCookiesAreSent) {
  std::string cookies = "k=v";
  // The starting value makes it visible that responseCookies was written. The result is "k=v", the
  // caller's cookies merged with none from the final answer, so neither "before" nor the
  // redirect's w=1 may remain.
  std::string answerCookies = "before";
  const std::string seen = SendHttpRequest(Url("/probe/redirect?to=/probe/echo&c=w%3D1%3B%20Path%3D%2F"),
                                           {.cookieText = &cookies, .responseCookies = &answerCookies});
  EXPECT_NE(seen.find("\r\nCookie: k=v\r\n"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("w=1"), std::string::npos) << seen;
  // Only the final answer's cookies count; it set none.
  EXPECT_EQ(cookies, "k=v");
  EXPECT_EQ(answerCookies, "k=v");
}

// A request that carries a secret (the query's token in its form) stays with
// its scheme, host and port; a 307 or 308 would send the form again.

TEST_F(HttpEngineTest, ASecretIsNeverCarriedToAnotherSchemeHostOrPort) {
  // It serves as a different port on the same host and stays up through all the cases, so that a
  // form arriving there would find a listener.
  ServiceProcess elsewhere({});
  ASSERT_TRUE(elsewhere.Started()) << elsewhere.Output();
  const std::string port = std::to_string(server_->Port());
  struct Case {
    const char* what;
    std::string target;    // where the redirect points
    std::string received;  // where a POST /query arriving there would show
  };
  // Each target differs from the original address in exactly one part of its origin: port, host
  // name or scheme. All three parts must therefore be compared, not only the host.
  const Case cases[] = {
      {"another port", elsewhere.BaseUrl() + "/query", elsewhere.BaseUrl()},
      {"another host name", "http://localhost:" + port + "/query", server_->BaseUrl()},
      {"another scheme", "https://127.0.0.1:" + port + "/query", server_->BaseUrl()},
  };
  int n = 0;
  for (const Case& c : cases) {
    // 307 and 308 repeat the POST with its form. A 302 is commonly followed by a GET without the
    // form, yet it must be refused in the same way.
    for (const char* status : {"307", "308", "302"}) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << status);
      // The servers outlive the nine rounds, so each round uses its own plate, SECRET1 to SECRET9.
      // A form that got through in one round cannot be mistaken for that of another.
      const std::string plate = "SECRET" + std::to_string(++n);
      HttpFailure failure = HttpFailure::None;
      std::string headers = "before";
      const std::string body =
          SendHttpRequest(Url("/probe/redirect?status=" + std::string(status) + "&to=" + UrlEncode(c.target, true)),
                          {.method = kHttpPost, .body = "hphm=" + plate + "&Token=s3cret", .responseHeaders = &headers,
                           .carriesSecret = true, .failure = &failure});
      EXPECT_EQ(body, "");
      // A refused redirect counts as a failed request: the redirect's own headers are not handed
      // over, and the reason is reported through failure.
      EXPECT_EQ(headers, "before");
      EXPECT_EQ(failure, HttpFailure::RedirectElsewhere);
      EXPECT_EQ(SendHttpRequest(c.received + "/query/received?plate=" + plate), "") << "the secret arrived there";
    }
  }
}

TEST_F(HttpEngineTest, ASecretFollowsARedirectWithinItsOwnPlaceAndOtherRequestsGoAnywhere) {
  // Starting from an error value proves that a successful call writes None and does not just leave
  // the variable alone.
  HttpFailure failure = HttpFailure::NoAnswer;
  const std::string same =
      SendHttpRequest(Url("/probe/redirect?status=307&to=%2Fprobe%2Fecho%3Fmoved%3D1"),
                      {.method = kHttpPost, .body = "Token=s3cret", .carriesSecret = true, .failure = &failure});
  // 307 keeps the method and the form, so the POST and its token must both arrive at the new path.
  // Scheme, host and port have not changed.
  EXPECT_TRUE(same.starts_with("POST /probe/echo?moved=1 HTTP/1.1\r\n")) << same;
  EXPECT_TRUE(same.ends_with("\r\n\r\nToken=s3cret")) << same;
  EXPECT_EQ(failure, HttpFailure::None);

  ServiceProcess elsewhere({"--probe"});
  ASSERT_TRUE(elsewhere.Started()) << elsewhere.Output();
  // This redirect also changes the port, but carriesSecret is not set, so the form may go there
  // and the call still counts as a success.
  const std::string anywhere = SendHttpRequest(
      Url("/probe/redirect?status=307&to=" + UrlEncode(elsewhere.BaseUrl() + "/probe/echo", true)),
      {.method = kHttpPost, .body = "page=1", .failure = &failure});
  EXPECT_TRUE(anywhere.ends_with("\r\n\r\npage=1")) << anywhere;
  EXPECT_EQ(failure, HttpFailure::None);
}

TEST(UrlOrigin, SchemeHostAndPortLowerCasedWithTheSchemesPortAndRelativeOnesReadAgainstTheBase) {
  struct Case {
    std::string url, base, origin;
  };
  // A missing port becomes the scheme's own, 80 or 443, so two spellings of one place give equal
  // text. "/other/path" takes everything from the base, "//elsewhere.example/q" takes only the
  // scheme, and a full URL ignores the base. Text that is no URL gives an empty origin.
  const Case cases[] = {
      {"http://Example.COM/a?b", "", "http://example.com:80"},
      {"HTTPS://example.com:8443", "", "https://example.com:8443"},
      {"/other/path", "https://example.com/query", "https://example.com:443"},
      {"//elsewhere.example/q", "https://example.com/query", "https://elsewhere.example:443"},
      {"http://127.0.0.1:8088/", "https://example.com/", "http://127.0.0.1:8088"},
      {"not a url", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlOrigin(c.url, c.base), c.origin) << c.url << " on " << c.base;
}

// Failures.

TEST_F(HttpEngineTest, NoServerGivesAnEmptyBodyAndLeavesTheTextsAlone) {
  // Starting a server and then ending it yields a port that was in use a moment ago and now
  // refuses connections, without guessing at a free number.
  auto gone = std::make_unique<ServiceProcess>(std::vector<std::string>{});
  ASSERT_TRUE(gone->Started());
  const std::string url = gone->BaseUrl() + "/GetText.php";
  gone.reset();  // nothing listens on that port any more
  // The odd blank before the semicolon is deliberate: parsing the cookies and joining them again
  // in the usual form would remove it, so the comparison below also catches a rewrite that loses
  // no cookie.
  std::string cookies = "a=1 ; b=2", answerCookies = "before", headers = "before";
  HttpFailure failure = HttpFailure::None;
  EXPECT_EQ(SendHttpRequest(url, {.cookieText = &cookies, .responseCookies = &answerCookies, .responseHeaders = &headers,
                                  .failure = &failure}),
            "");
  EXPECT_EQ(failure, HttpFailure::Refused) << "the reason a user can act on";
  EXPECT_EQ(cookies, "a=1 ; b=2");
  EXPECT_EQ(answerCookies, "before");
  EXPECT_EQ(headers, "before");
  // Port 0 and an empty URL fail without a server being involved and must give the same empty
  // result.
  EXPECT_EQ(SendHttpRequest("http://127.0.0.1:0/x"), "");
  EXPECT_EQ(SendHttpRequest(""), "");
}

TEST_F(HttpEngineTest, AFailureAfterAFollowedRedirectLeavesTheTextsAsTheyWere) {
  auto gone = std::make_unique<ServiceProcess>(std::vector<std::string>{});
  ASSERT_TRUE(gone->Started());
  const std::string refusing = gone->BaseUrl() + "/GetText.php";
  gone.reset();  // nothing listens on that port any more
  // Keeps the target that never answers from holding the test up for the full default wait.
  const HttpClientSettings quick{.noDataTimeoutSeconds = 2};
  struct Case {
    const char* what;
    std::string target;
  };
  const Case cases[] = {{"the target refuses the connection", refusing}, {"the target never answers", Url("/probe/hang")}};
  for (const Case& c : cases) {
    // The redirect sets a cookie; only a final answer may hand one over.
    std::string cookies = "k=v", answerCookies = "before", headers = "before";
    // The first hop succeeds and brings headers and the cookie w=1. The failure comes only on the
    // second hop, so anything written out too early would show in one of the three texts.
    const std::string body = SendHttpRequest(Url("/probe/redirect?c=w%3D1&to=" + UrlEncode(c.target, true)),
                                             {.cookieText = &cookies, .responseCookies = &answerCookies,
                                              .responseHeaders = &headers, .client = &quick});
    EXPECT_EQ(body, "") << c.what;
    EXPECT_EQ(cookies, "k=v") << c.what;
    EXPECT_EQ(answerCookies, "before") << c.what;
    EXPECT_EQ(headers, "before") << c.what;
  }
}

TEST_F(HttpEngineTest, AnAnswerCutShortGivesWhatArrived) {
  ServiceProcess cutting({"--fault", "/GetText.php=cut"});
  ASSERT_TRUE(cutting.Started());
  std::string headers;
  // Once a final answer has begun, a broken connection is not treated as a failure: the part
  // received is returned and the headers are filled in. An answer that never began leaves them
  // untouched.
  EXPECT_EQ(SendHttpRequest(cutting.BaseUrl() + "/GetText.php", {.responseHeaders = &headers}), "cut short");
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n")) << headers;
}

TEST_F(HttpEngineTest, AServerThatNeverAnswersEndsWithinTheNoDataTimeOut) {
  const HttpClientSettings quick{.noDataTimeoutSeconds = 2};
  const auto start = Clock::now();
  std::string headers = "before";
  HttpFailure failure = HttpFailure::None;
  EXPECT_EQ(SendHttpRequest(Url("/probe/hang"), {.responseHeaders = &headers, .client = &quick, .failure = &failure}),
            "");
  const double took = SecondsSince(start);
  // The lower bound shows that the call really waited for about its two seconds; the upper one
  // leaves room for a slow machine while still ruling out a much longer limit.
  EXPECT_GE(took, 1.5);
  EXPECT_LT(took, 8.0);
  EXPECT_EQ(headers, "before");
  EXPECT_EQ(failure, HttpFailure::NoData);
}

// A POST whose answer never comes: its body went out, and libcurl's own
// low-speed rule, which averages over the last seconds, would let the request
// wait several seconds beyond the no-data time-out. The total time-out, far
// above the no-data one, must not be what ends it.
TEST_F(HttpEngineTest, AHangingPostEndsByTheNoDataRuleNotTheTotalTimeOut) {
  // HANG matches the hphm value posted below. The server's 60 seconds outlast both client limits,
  // so the client must be the side that gives up.
  ServiceProcess hanging({"--query-fault", "HANG=hang", "--hang-seconds", "60"});
  ASSERT_TRUE(hanging.Started()) << hanging.Output();
  // The two limits lie far apart, and the reported reason tells which of them ended the request.
  const HttpClientSettings quick{.noDataTimeoutSeconds = 1, .totalTimeoutSeconds = 15};
  HttpFailure failure = HttpFailure::None;
  EXPECT_EQ(SendHttpRequest(hanging.BaseUrl() + "/query",
                            {.method = kHttpPost, .body = "hphm=HANG&Token=t", .client = &quick, .failure = &failure}),
            "");
  EXPECT_EQ(failure, HttpFailure::NoData);
}

TEST_F(HttpEngineTest, ADrippingServerEndsWithinTheTotalTime) {
  // A byte a second for half a minute: never quiet long enough for the
  // no-data time-out.
  ServiceProcess dripping({"--fault", "/GetText.php=drip", "--hang-seconds", "30"});
  ASSERT_TRUE(dripping.Started()) << dripping.Output();
  // The reverse of the hanging tests: the no-data limit is as long as the whole drip, so only the
  // total limit of two seconds can end the request.
  const HttpClientSettings quick{.noDataTimeoutSeconds = 30, .totalTimeoutSeconds = 2};
  const auto start = Clock::now();
  std::string headers;
  const std::string body = SendHttpRequest(dripping.BaseUrl() + "/GetText.php", {.responseHeaders = &headers, .client = &quick});
  const double took = SecondsSince(start);
  EXPECT_GE(took, 1.5);
  EXPECT_LT(took, 8.0);
  // Like an answer cut short: what arrived.
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n")) << headers;
  // The whole answer would take 30 bytes, so fewer proves that it was stopped early. How many
  // arrive depends on timing, hence the check on their content and not on an exact count.
  EXPECT_LT(body.size(), 30u);
  EXPECT_EQ(body, std::string(body.size(), '.'));
}

TEST_F(HttpEngineTest, AConnectionThatIsNeverAcceptedEndsWithinTheConnectTimeOut) {
  // A listening socket whose queue is full: the system drops further
  // connection requests, so a connect waits like one to an unreachable host.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at zero, so the system chooses one. getsockname then writes it back into
  // address, which the fillers and the final URL both use.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A backlog of 0 asks for the shortest queue the system allows. Nothing ever calls accept, so a
  // connection that enters it stays there.
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking sockets let connect return at once; a blocking one would hang here as soon as
    // the queue was full.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(s);
  }
  // The first filler's handshake completing means the queue is full; the
  // rest only make sure no slot is left.
  pollfd firstConnected{fillers.front(), POLLOUT, 0};
  // A connecting socket becomes writable when its handshake is done. Sending the request before
  // that could let it take the free slot, and the connect would then not be held up.
  ASSERT_EQ(::poll(&firstConnected, 1, 10000), 1);

  const HttpClientSettings quick{.connectTimeoutSeconds = 2};
  const auto start = Clock::now();
  HttpFailure failure = HttpFailure::None;
  EXPECT_EQ(SendHttpRequest("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x",
                            {.client = &quick, .failure = &failure}),
            "");
  const double took = SecondsSince(start);
  EXPECT_GE(took, 1.5) << "the connection was not held up: the test proves nothing";
  EXPECT_LT(took, 8.0);
  // Running out of time while connecting is reported apart from silence on an open connection,
  // which gives NoData.
  EXPECT_EQ(failure, HttpFailure::TimedOut);
  for (int s : fillers) ::close(s);
  ::close(listener);
}

TEST_F(HttpEngineTest, ABodyOverTheCapFailsAndOneAtTheCapArrives) {
  // The cap is inclusive: 100000 bytes pass and 100001 fail.
  const HttpClientSettings capped{.maxBodyBytes = 100000};
  EXPECT_EQ(SendHttpRequest(Url("/probe/bytes?n=100000"), {.client = &capped}).size(), 100000u);
  // A chunked answer announces no total length, so the cap has to be enforced by counting the
  // bytes as they arrive, not by reading Content-Length.
  EXPECT_EQ(SendHttpRequest(Url("/probe/bytes?n=100000&chunked=1"), {.client = &capped}).size(), 100000u);
  std::string headers = "before";
  // Going over the cap gives an empty result, not the first 100000 bytes, unlike an answer cut
  // short by the server. The headers are withheld too.
  EXPECT_EQ(SendHttpRequest(Url("/probe/bytes?n=100001"), {.responseHeaders = &headers, .client = &capped}), "");
  EXPECT_EQ(headers, "before");
  EXPECT_EQ(SendHttpRequest(Url("/probe/bytes?n=300000&chunked=1"), {.client = &capped}), "");
}

TEST_F(HttpEngineTest, TheDefaultCapIs64MiB) {
  // 64 * 1024 * 1024 is 67108864, which still arrives; one byte more fails.
  EXPECT_EQ(SendHttpRequest(Url("/probe/bytes?n=67108864&chunked=1")).size(), 67108864u);
  EXPECT_EQ(SendHttpRequest(Url("/probe/bytes?n=67108865&chunked=1")), "");
}

TEST_F(HttpEngineTest, AFloodOfHeaderLinesFails) {
  EXPECT_EQ(SendHttpRequest(Url("/probe/header-flood?n=10&size=100")), "flood");
  // This asks for roughly 1.5 MB of header lines, against about 1 KB above. Headers do not count
  // as body, so the body cap alone would not stop them.
  EXPECT_EQ(SendHttpRequest(Url("/probe/header-flood?n=1500&size=1000")), "");
}

TEST_F(HttpEngineTest, ManyThreadsAtOnce) {
  std::atomic<int> right{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run. The rest
    // is captured by reference and outlives them, since they are joined before the test ends.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // Each request has its own cookie string, as the engine may write to it; one shared
        // between threads would be a data race.
        std::string cookies = "t=" + std::to_string(t);
        const std::string seen = SendHttpRequest(Url("/probe/echo?i=" + std::to_string(i)),
                                                 {.method = kHttpPost, .body = "n=" + std::to_string(i), .cookieText = &cookies});
        if (seen.find("\r\nCookie: t=" + std::to_string(t) + "\r\n") != std::string::npos &&
            seen.ends_with("\r\n\r\nn=" + std::to_string(i)))
          ++right;
      }
    });
  }
  for (auto& th : threads) th.join();
  // 8 threads with 10 requests each. A request counts only if it shows both its own thread's
  // cookie and its own body, so mixed-up state between calls would lower the sum.
  EXPECT_EQ(right.load(), 80);
}

// Proxies.

// Sets one environment variable (or removes it, for nullptr) for a scope and
// puts back what was there before.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value has to be copied before setenv runs, because the pointer from getenv may no
    // longer be valid once the environment changes.
    if (const char* before = std::getenv(name)) before_ = before;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedVariable() {
    // A variable that was absent is removed again, not set to empty text; the optional keeps those
    // two cases apart.
    if (before_) ::setenv(name_, before_->c_str(), 1);
    else ::unsetenv(name_);
  }
  // A copy would restore the variable a second time, possibly after someone else had changed it.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the uses below pass string
  // literals.
  const char* name_;
  std::optional<std::string> before_;
};

// Many machines list the loopback in no_proxy; libcurl would then go direct
// whatever the program sets, and a proxy test would prove nothing.
struct NoProxyCleared {
  // Libcurl reads both spellings, so clearing just one could still leave the loopback exempt from
  // the proxy.
  ScopedVariable lower{"no_proxy", nullptr}, upper{"NO_PROXY", nullptr};
};

TEST_F(HttpEngineTest, AProxyGetsTheRequestInProxyForm) {
  const NoProxyCleared cleared;
  // The stand-in plays the proxy; the host named in the URL is never looked up.
  const std::string proxy = "127.0.0.1:" + std::to_string(server_->Port());
  // Names under .invalid never resolve, so an answer can only have come through the proxy. A
  // request to a proxy carries the full URL in its first line, while Host names the target and not
  // the proxy.
  const std::string seen = SendHttpRequest("http://portal.invalid/m/path?q=1", {.proxy = proxy});
  EXPECT_TRUE(seen.starts_with("GET http://portal.invalid/m/path?q=1 HTTP/1.1\r\nHost: portal.invalid\r\n")) << seen;

  // The same proxy can also come from the client settings, for callers that do not name one for
  // each request.
  const HttpClientSettings viaSettings{.proxy = proxy};
  const std::string again = SendHttpRequest("http://portal.invalid/other", {.client = &viaSettings});
  EXPECT_TRUE(again.starts_with("GET http://portal.invalid/other HTTP/1.1\r\n")) << again;
}

TEST_F(HttpEngineTest, ProxyVariablesOfTheEnvironmentAreNotUsed) {
  const NoProxyCleared cleared;
  // Both point at port 1 on the loopback, where a connection is expected to fail, so using either
  // variable would lose the echo. The plain path in the request line also shows that the request
  // went direct.
  const ScopedVariable lower{"http_proxy", "http://127.0.0.1:1"}, upper{"HTTP_PROXY", "http://127.0.0.1:1"};
  const std::string seen = SendHttpRequest(Url("/probe/echo"));
  EXPECT_TRUE(seen.starts_with("GET /probe/echo HTTP/1.1\r\n")) << seen;
}

// HTTPS.

class HttpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki_ = new test::TestCertificates;
    // The certificates must exist first, since the server gets their file names on its command
    // line. TearDownTestSuite goes in reverse and ends the server before deleting them.
    server_ = new ServiceProcess({"--probe", "--tls-cert", pki_->serverCertFile, "--tls-key", pki_->serverKeyFile});
  }
  static void TearDownTestSuite() {
    delete server_;
    delete pki_;
  }
  void SetUp() override {
    ASSERT_TRUE(pki_->ok);
    ASSERT_TRUE(server_->Started()) << server_->Output();
  }
  static test::TestCertificates* pki_;
  static ServiceProcess* server_;
};

test::TestCertificates* HttpsTest::pki_ = nullptr;
ServiceProcess* HttpsTest::server_ = nullptr;

TEST_F(HttpsTest, ACertificateOfATrustedAuthorityIsAccepted) {
  ASSERT_TRUE(server_->BaseUrl().starts_with("https://"));
  // caFile names the authority to trust for this request, so the test's certificate need not be
  // installed on the machine.
  const HttpClientSettings trusting{.caFile = pki_->caFile};
  std::string headers;
  EXPECT_EQ(SendHttpRequest(server_->BaseUrl() + "/probe/bytes?n=5", {.responseHeaders = &headers, .client = &trusting}),
            "xxxxx");
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n")) << headers;
  // localhost is named in the certificate too; the scheme's case does not matter.
  const std::string viaName = "HTTPS://localhost:" + std::to_string(server_->Port()) + "/probe/bytes?n=2";
  EXPECT_EQ(SendHttpRequest(viaName, {.client = &trusting}), "xx");
}

TEST_F(HttpsTest, AnUntrustedCertificateFails) {
  const std::string url = server_->BaseUrl() + "/probe/bytes?n=5";
  std::string headers = "before";
  // Without caFile, the authority made for the test is not among the trusted ones, so the request
  // must fail before any header or body is handed over.
  EXPECT_EQ(SendHttpRequest(url, {.responseHeaders = &headers}), "");
  EXPECT_EQ(headers, "before");
  const HttpClientSettings wrongAuthority{.caFile = pki_->otherCaFile};
  EXPECT_EQ(SendHttpRequest(url, {.client = &wrongAuthority}), "");
  // An authority file that cannot be read must make the request fail, not switch verification off
  // or fall back to other authorities.
  const HttpClientSettings missingFile{.caFile = pki_->folder + "/no-such.pem"};
  EXPECT_EQ(SendHttpRequest(url, {.client = &missingFile}), "");
}

TEST_F(HttpsTest, ACertificateForAnotherNameFails) {
  ServiceProcess stranger({"--probe", "--tls-cert", pki_->strangerCertFile, "--tls-key", pki_->strangerKeyFile});
  ASSERT_TRUE(stranger.Started()) << stranger.Output();
  // The trusted authority file is the same one that makes the accepting test pass; what changes is
  // the certificate the server presents.
  const HttpClientSettings trusting{.caFile = pki_->caFile};
  EXPECT_EQ(SendHttpRequest(stranger.BaseUrl() + "/probe/bytes?n=5", {.client = &trusting}), "");
}

TEST_F(HttpsTest, AnHttpsRequestIsNeverRedirectedToPlainHttp) {
  ServiceProcess plain({"--probe"});
  ASSERT_TRUE(plain.Started());
  const HttpClientSettings trusting{.caFile = pki_->caFile};
  const std::string to = UrlEncode(plain.BaseUrl() + "/probe/echo", true);
  // carriesSecret is not set here: stepping down from HTTPS to HTTP is refused for every request,
  // not just for those with a secret.
  EXPECT_EQ(SendHttpRequest(server_->BaseUrl() + "/probe/redirect?to=" + to, {.client = &trusting}), "");
  // The other way round is fine.
  const std::string up = UrlEncode(server_->BaseUrl() + "/probe/bytes?n=3", true);
  // The first hop is plain HTTP, yet caFile must still apply to the second, whose certificate is
  // checked as usual.
  EXPECT_EQ(SendHttpRequest(plain.BaseUrl() + "/probe/redirect?to=" + up, {.client = &trusting}), "xxx");
}

}  // namespace
}  // namespace vk
