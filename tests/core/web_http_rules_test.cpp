// The rules of SendHttpRequest that need no network: verbs, the user agent,
// the completion of the header text and the cookies of an answer's headers.
// The wire itself is tested in tests/integration.

#include <gtest/gtest.h>

#include "web/http_request.h"

namespace vk {
namespace {

// The array index is the method number, so the order of the eight verbs is what the loop pins
// down. The calls after it cover both edges of the range: -1, 8 and 9 all fall back to GET.
TEST(HttpMethodVerb, ZeroToSevenElseGet) {
  const char* expected[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  for (int m = 0; m < 8; ++m) EXPECT_STREQ(HttpMethodVerb(m), expected[m]);
  EXPECT_STREQ(HttpMethodVerb(-1), "GET");
  EXPECT_STREQ(HttpMethodVerb(8), "GET");
  EXPECT_STREQ(HttpMethodVerb(9), "GET");
}

TEST(UserAgentFor, TheDefaultUnlessTheHeadersNameOne) {
  // The text is spelled out here so that a changed kDefaultUserAgent fails this line; the later
  // expectations compare with the constant only.
  EXPECT_EQ(UserAgentFor(""), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(UserAgentFor("Accept: */*"), kDefaultUserAgent);
  // The value ends at the line break and loses the blanks around it: "  Probe/2 " becomes
  // "Probe/2" and X-B stays out of it.
  EXPECT_EQ(UserAgentFor("X-A: 1\r\nUser-Agent:  Probe/2 \r\nX-B: 2"), "Probe/2");
  EXPECT_EQ(UserAgentFor("User-Agent: Last"), "Last");
}

TEST(UserAgentFor, ALineWrittenInAnotherCaseFallsBackToTheTextAfterTheFirstColon) {
  // The presence test ignores case, the extraction respects it.
  EXPECT_EQ(UserAgentFor("user-agent: low"), "low");
  // The line is found when case is ignored, but the extraction that respects case misses it and
  // takes all the text after the first colon. That colon belongs to X-A, so the result starts with
  // its value and runs across the line break. With the header alone, as above, the first colon
  // happens to be the right one.
  EXPECT_EQ(UserAgentFor("X-A: 1\r\nuser-agent: low"), "1\r\nuser-agent: low");
  // A header that is present but empty counts as named, so the result is empty and not the
  // default.
  EXPECT_EQ(UserAgentFor("User-Agent:"), "");
}

TEST(UserAgentFor, ANameInsideAnotherNameIsNoUserAgentLine) {
  EXPECT_EQ(UserAgentFor("X-User-Agent: u"), kDefaultUserAgent);
  EXPECT_EQ(UserAgentFor("X-Note: User-Agent: u"), kDefaultUserAgent);
  // The second line satisfies the presence test. The extraction then takes the first "User-Agent:"
  // it meets, which sits inside "X-User-Agent:", and so returns "u" and not "mine".
  EXPECT_EQ(UserAgentFor("X-User-Agent: u\r\nUser-Agent: mine"), "u") << "the extraction itself is unchanged";
}

TEST(CompleteRequestHeaders, EmptyHeadersOfAGet) {
  // The added lines come in a fixed order with CRLF between them and none at the end. The URL
  // itself serves as Referer, and a null cookie pointer adds no Cookie line.
  EXPECT_EQ(CompleteRequestHeaders("http://i.test/GetText.php", kHttpGet, "", nullptr),
            "Accept: */*\r\nReferer: http://i.test/GetText.php\r\nAccept-Language: zh-cn");
}

TEST(CompleteRequestHeaders, APostOfTheQueryService) {
  EXPECT_EQ(CompleteRequestHeaders("https://q.test/cx", kHttpPost, "", nullptr),
            "Accept: */*\r\nReferer: https://q.test/cx\r\nAccept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded");
}

TEST(CompleteRequestHeaders, ACollectorsPost) {
  const std::string cookies = "JSESSIONID=S1; x=2";
  // The caller's lines stay in front, unchanged. Its own Content-Type, with the charset, keeps the
  // form type from being added a second time, and the Cookie line goes last.
  EXPECT_EQ(CompleteRequestHeaders("https://p.test/m/mvehxh/getTfhdList", kHttpPost,
                                   "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
                                   "X-Requested-With: XMLHttpRequest",
                                   &cookies),
            "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\nX-Requested-With: XMLHttpRequest\r\n"
            "Accept: */*\r\nReferer: https://p.test/m/mvehxh/getTfhdList\r\nAccept-Language: zh-cn\r\n"
            "Cookie: JSESSIONID=S1; x=2");
}

TEST(CompleteRequestHeaders, EachLineOnlyWhenMissingWithTestsThatRespectCase) {
  // With all four names present the text comes back byte for byte, without so much as a trailing
  // line break.
  EXPECT_EQ(CompleteRequestHeaders("u", kHttpPost, "Accept: a\r\nReferer: r\r\nAccept-Language: en\r\nContent-Type: c", nullptr),
            "Accept: a\r\nReferer: r\r\nAccept-Language: en\r\nContent-Type: c");
  // Lower-case "accept:" is not recognised, so the result carries both spellings.
  EXPECT_EQ(CompleteRequestHeaders("u", kHttpGet, "accept: a", nullptr),
            "accept: a\r\nAccept: */*\r\nReferer: u\r\nAccept-Language: zh-cn");
  // Only a POST gets the form type.
  EXPECT_EQ(CompleteRequestHeaders("u", kHttpPut, "", nullptr), "Accept: */*\r\nReferer: u\r\nAccept-Language: zh-cn");
}

TEST(CompleteRequestHeaders, ANameCountsOnlyAtTheStartOfALine) {
  // Each pair holds the headers passed in and the full text expected back. In the last one
  // "Accept:" has no value but still counts as present, so only the other three lines are added.
  const char* cases[][2] = {
      {"X-Accept: 1", "X-Accept: 1\r\nAccept: */*\r\nReferer: u\r\nAccept-Language: zh-cn\r\n"
                      "Content-Type: application/x-www-form-urlencoded"},
      {"X-Referer: r\r\nX-Accept-Language: en\r\nX-Content-Type: t",
       "X-Referer: r\r\nX-Accept-Language: en\r\nX-Content-Type: t\r\nAccept: */*\r\nReferer: u\r\n"
       "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      {"X-Note: Accept: a, Referer: r", "X-Note: Accept: a, Referer: r\r\nAccept: */*\r\nReferer: u\r\n"
                                        "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      // A line end after a byte that would begin a GBK character still ends the line.
      {"X-Name: caf\xE9\r\nAccept: a\r\nReferer: r\r\nAccept-Language: en\r\nContent-Type: c",
       "X-Name: caf\xE9\r\nAccept: a\r\nReferer: r\r\nAccept-Language: en\r\nContent-Type: c"},
      {"Accept:\r\nX-A: 1", "Accept:\r\nX-A: 1\r\nReferer: u\r\nAccept-Language: zh-cn\r\n"
                            "Content-Type: application/x-www-form-urlencoded"},
  };
  // Sent as a POST so that Content-Type is put to the same test as the other three names.
  for (const auto& c : cases) EXPECT_EQ(CompleteRequestHeaders("u", kHttpPost, c[0], nullptr), c[1]) << c[0];
}

TEST(CompleteRequestHeaders, TheCookieLineLeavesOutItemsWithALineBreakOrNul) {
  using namespace std::string_literals;
  // The text is split at ";" and an item holding CR, LF or NUL is dropped whole, while the others
  // keep their spacing. In the first pair " b=2\r\nX-Injected: 1" goes and "a=1; c=3" remains. The
  // s suffix in the second keeps the bytes after its NUL, which a plain literal would lose.
  const std::string cases[][2] = {
      {"a=1; b=2\r\nX-Injected: 1; c=3", "Cookie: a=1; c=3"},
      {"a=1;b=\r;c=\n;d=\0;e=5"s, "Cookie: a=1;e=5"},
      {"Cookie: a=1\r\nX-Injected: 1", ""},
      {"x=\n", ""},
  };
  for (const auto& c : cases) {
    // When no item survives, the whole Cookie line is left out together with the CRLF before it.
    const std::string expected = "Accept: */*\r\nReferer: u\r\nAccept-Language: zh-cn" + (c[1].empty() ? "" : "\r\n" + c[1]);
    EXPECT_EQ(CompleteRequestHeaders("u", kHttpGet, "", &c[0]), expected) << c[0];
  }
}

TEST(CompleteRequestHeaders, CookieLines) {
  // An empty cookie text acts like a null pointer, and a text that already begins with "Cookie:"
  // does not get the name twice.
  const std::string empty, plain = "a=1", withName = "Cookie: a=1";
  EXPECT_EQ(CompleteRequestHeaders("u", kHttpGet, "", &empty), "Accept: */*\r\nReferer: u\r\nAccept-Language: zh-cn");
  EXPECT_EQ(CompleteRequestHeaders("u", kHttpGet, "", &plain),
            "Accept: */*\r\nReferer: u\r\nAccept-Language: zh-cn\r\nCookie: a=1");
  EXPECT_EQ(CompleteRequestHeaders("u", kHttpGet, "", &withName),
            "Accept: */*\r\nReferer: u\r\nAccept-Language: zh-cn\r\nCookie: a=1");
  // Only at its start does "Cookie:" name the line.
  const std::string inValue = "a=Cookie:1";
  EXPECT_EQ(CompleteRequestHeaders("u", kHttpGet, "", &inValue),
            "Accept: */*\r\nReferer: u\r\nAccept-Language: zh-cn\r\nCookie: a=Cookie:1");
}

TEST(CookieOfHeaderLine, TheItemOfALineNamedExactlySetCookie) {
  struct Case {
    const char* line;
    bool isCookie;
    const char* item;
  };
  // The item runs to the first ";" without its leading blanks, so Path and HttpOnly fall away
  // while the "==" inside a value stays.
  const Case cases[] = {
      {"Set-Cookie: a=1; Path=/", true, "a=1"},
      // An item with a line break would go out inside the next Cookie line.
      {"Set-Cookie: a=1\rX-Injected: 1", false, ""},
      {"Set-Cookie: a=1\rX-Injected: 1; Path=/", false, ""},
      {"Set-Cookie: b=2", true, "b=2"},
      {"Set-Cookie:  JSESSIONID=x==; HttpOnly", true, "JSESSIONID=x=="},
      {"Set-Cookie: a=caf\xE9", true, "a=caf\xE9"},
      {"set-cookie: a=1", false, ""},
      {"Set-Cookie2: b=2", false, ""},
      {"X: Set-Cookie: c=3", false, ""},
      {"HTTP/1.1 200 OK", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string item;
    EXPECT_EQ(CookieOfHeaderLine(c.line, item), c.isCookie) << c.line;
    EXPECT_EQ(item, c.item) << c.line;
  }
  using namespace std::string_literals;
  // Starting from a filled string shows that a refused line leaves the caller's item untouched.
  // The s suffix is needed to carry the NUL into the call.
  std::string item = "before";
  EXPECT_FALSE(CookieOfHeaderLine("Set-Cookie: a=1\0X"s, item));
  EXPECT_EQ(item, "before");
}

}  // namespace
}  // namespace vk
