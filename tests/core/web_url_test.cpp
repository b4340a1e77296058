// URL helpers: percent-encoding and the split into host, port and path.

#include <gtest/gtest.h>

#include "text/encoding.h"
#include "text/text_routines.h"
#include "web/url_utils.h"

namespace vk {
namespace {

TEST(UrlEncode, AChineseCharacterViaUtf8GivesItsThreeBytesInUpperCaseHex) {
  // The input is GBK. With the third argument set it is converted to UTF-8 before encoding, so the
  // two bytes D4 C1 become the three bytes E7 B2 A4.
  EXPECT_EQ(UrlEncode(Gbk("粤"), true, true), "%E7%B2%A4");
  EXPECT_EQ(UrlEncode(Gbk("粤B12345"), true, true), "%E7%B2%A4B12345");
  // Without viaUtf8 the GBK bytes themselves are encoded.
  EXPECT_EQ(UrlEncode(Gbk("粤"), true, false), "%D4%C1");
}

TEST(UrlEncode, KeepsOnlyLettersDigitsHyphenAndDot) {
  // The underscore is encoded although RFC 3986 counts it as unreserved; the next line shows the
  // same for "~".
  EXPECT_EQ(UrlEncode("A-b.9_", true, true), "A-b.9%5F");
  // A space becomes %20, never "+", and a real "+" becomes %2B.
  EXPECT_EQ(UrlEncode("a b/c~d+e", true), "a%20b%2Fc%7Ed%2Be");
  // Small byte values keep their leading zero, so each encoded byte takes exactly three
  // characters.
  EXPECT_EQ(UrlEncode(std::string("\x01\x0F", 2), true), "%01%0F");
}

TEST(UrlEncode, WithoutKeepUnreservedEveryByteIsEncoded) {
  EXPECT_EQ(UrlEncode("Ab1"), "%41%62%31");
  EXPECT_EQ(UrlEncode(""), "");
  EXPECT_EQ(UrlEncode("", true, true), "");
}

TEST(UrlHost, LowerCaseHostWithoutPortUnlessAsked) {
  EXPECT_EQ(UrlHost("https://GD.122.gov.cn:8443/x?y=1"), "gd.122.gov.cn");
  EXPECT_EQ(UrlHost("https://GD.122.gov.cn:8443/x?y=1", true), "gd.122.gov.cn:8443");
  EXPECT_EQ(UrlHost("http://127.0.0.1:8080"), "127.0.0.1");
  // A text without a scheme is read as starting with the host.
  EXPECT_EQ(UrlHost("example.com/a/b"), "example.com");
  EXPECT_EQ(UrlHost("HTTP://Example.COM"), "example.com");
  EXPECT_EQ(UrlHost(""), "");
}

TEST(UrlHost, LowerCasingLeavesTheSecondByteOfAChineseCharacterAlone) {
  // 丅 is 0x81 0x42: its second byte reads as the ASCII capital "B".
  const std::string name = Gbk("丅");
  // Confirms the premise first: without the byte 0x42 the expectations below would prove nothing.
  ASSERT_EQ(name, "\x81\x42");
  EXPECT_EQ(UrlHost("http://" + name + ".Test/x"), name + ".test");
  EXPECT_EQ(LowerAsciiGbk("AB" + name + "C"), "ab" + name + "c");
}

TEST(UrlPort, ExplicitPortElseTheSchemesOwn) {
  EXPECT_EQ(UrlPort("https://a.example/x"), 443);
  EXPECT_EQ(UrlPort("HTTPS://a.example"), 443);
  EXPECT_EQ(UrlPort("http://a.example/x"), 80);
  // Without a scheme the port is that of http.
  EXPECT_EQ(UrlPort("a.example"), 80);
  EXPECT_EQ(UrlPort("http://a.example:8080/x"), 8080);
  EXPECT_EQ(UrlPort("https://a.example:8443/x?y=1"), 8443);
}

TEST(UrlPath, FromTheFirstSlashAfterTheHost) {
  EXPECT_EQ(UrlPath("https://a.example:8443/x?y=1"), "/x?y=1");
  // A URL without a path yields "/", so the result can go into a request line as it is.
  EXPECT_EQ(UrlPath("http://a.example"), "/");
  EXPECT_EQ(UrlPath("http://a.example:81"), "/");
  EXPECT_EQ(UrlPath("http://A.Example/m/mvehxh/getTfhdList"), "/m/mvehxh/getTfhdList");
  // The fragment is not cut off.
  EXPECT_EQ(UrlPath("a.example/p#frag"), "/p#frag");
}

TEST(UrlParts, AStrayLeadByteDoesNotHideTheSlashOrColonAfterIt) {
  // 0x81 would begin a GBK character, but "/" and ":" are never part of one.
  EXPECT_EQ(UrlHost("http://a\x81/x/y"), "a\x81");
  EXPECT_EQ(UrlHost("http://a\x81:81/x", true), "a\x81:81");
  EXPECT_EQ(UrlHost("http://a\x81:81/x"), "a\x81");
  EXPECT_EQ(UrlPort("http://a\x81:81/x"), 81);
  EXPECT_EQ(UrlPath("http://a\x81/x/y"), "/x/y");
}

TEST(UrlParts, TheEdgeCaseOfAnHttpsUrlWithPortAndQuery) {
  const std::string url = "https://Portal.Example:8443/x?y=1";
  EXPECT_EQ(UrlHost(url), "portal.example");
  EXPECT_EQ(UrlPort(url), 8443);
  EXPECT_EQ(UrlPath(url), "/x?y=1");
}

TEST(IsLoopbackHost, OnlyNamesThatAlwaysMeanThisMachine) {
  // A port is ignored, an IPv6 address may come with or without brackets, and every address that
  // begins with 127 counts.
  for (const char* host : {"localhost", "localhost:8088", "127.0.0.1", "127.0.0.1:8088", "127.255.0.9", "[::1]",
                           "[::1]:8088", "::1"})
    EXPECT_TRUE(IsLoopbackHost(host)) << host;
  // The whole host has to match, so a loopback name used as a prefix is refused. So are three-part
  // addresses, a part above 255, the hexadecimal spelling, and 127 as a mere port.
  for (const char* host : {"", "example.com", "127.0.0.1.example.com", "127.0.0", "127.0.0.256", "128.0.0.1",
                           "localhost.example.com", "0x7f.0.0.1", "[::2]", "10.0.0.1:127"})
    EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

}  // namespace
}  // namespace vk
