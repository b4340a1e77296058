// Cookie texts, the in-memory browser cookie store and reading the browser's
// cookies for a portal.

#include <gtest/gtest.h>

#include "web/cookie_text.h"
#include "web/memory_cookie_store.h"

namespace vk {
namespace {

// New items come first, followed by the old ones whose names are not among them. With "a=1; b=2"
// and "a=deleted; c=3", the new a displaces a=1 and then leaves itself, which gives "c=3; b=2".
TEST(MergeCookies, MergesAsTheBrowserWould) {
  struct Case {
    const char* oldText;
    const char* newText;
    const char* merged;
    const char* rule;
  } cases[] = {
      {"a=1; b=2", "b=3", "b=3; a=1", "a new value replaces the old one and comes first"},
      {"a=1", "a=deleted", "", "deleted cookies leave"},
      {"a=1; b=2", "a=deleted; c=3", "c=3; b=2", "deleted cookies leave, the rest stays"},
      {"", "a=undeleted; b=deletedx; c=x=deleted", "a=undeleted; b=deletedx", "only an item ending in =deleted counts"},
      {"a = 1", "", "a=1", "spaces go everywhere"},
      {"x=a b c;y=2;", "z=3 ;", "z=3; x=abc; y=2", "spaces inside values go too; nothing is added at the end"},
      {"", "", "", "nothing stays nothing"},
      {"a=1; a=2; b=1", "", "a=1; b=1", "among old items of one name the first wins"},
      {"a=1", "a=2; a=2", "a=2", "identical new items once"},
      {"", "a=1; a=2", "a=1; a=2", "new items of one name all stay"},
      {"a=1;;b=2", ";;", "a=1; b=2", "empty items are no cookies"},
      {"A=1", "a=2", "a=2; A=1", "names are compared exactly"},
      {"flag", "flag=1", "flag=1", "an item without = is named by itself"},
      // The UTF-8 bytes of 值 (E5 80 BC) read as GBK pair the last one with the ";" after it.
      {"a=值;b=1", "b=2", "b=2; a=值", "a value that is no GBK text still ends at its \";\""},
      {"a=\x81; b=1", "a\x81=2", "a\x81=2; a=\x81; b=1", "a stray lead byte hides neither \";\" nor \"=\""},
  };
  for (const Case& c : cases) {
    // Each case needs its own strings: MergeCookies writes to both arguments, and the table holds
    // only pointers to constant text.
    std::string oldText = c.oldText, newText = c.newText;
    std::string merged = MergeCookies(oldText, newText);
    EXPECT_EQ(merged, c.merged) << c.rule;
    // The merge is stored into both arguments.
    EXPECT_EQ(oldText, merged) << c.rule;
    EXPECT_EQ(newText, merged) << c.rule;
  }
}

TEST(CookieItemName, BeforeTheFirstEqualsSignOrTheWholeItem) {
  // The name is cut at the first "=" and then loses its outer spaces: " a " becomes "a", and the
  // second "=" plays no part.
  EXPECT_EQ(CookieItemName(" a =1=2"), "a");
  EXPECT_EQ(CookieItemName(" flag "), "flag");
  EXPECT_EQ(CookieItemName(""), "");
}

TEST(RemoveDuplicateItems, KeepsTheFirstOfEachExactItem) {
  EXPECT_EQ(RemoveDuplicateItems("a=1; b=2; a=1; c=3; b=2", "; "), "a=1; b=2; c=3");
  // Empty items count as items. The text splits into x, y, x and two empty ones; the second x and
  // the second empty one go, and the empty one that stays gives the final comma.
  EXPECT_EQ(RemoveDuplicateItems("x,y,x,,", ","), "x,y,");
  EXPECT_EQ(RemoveDuplicateItems("", "; "), "");
  EXPECT_EQ(RemoveDuplicateItems("a=\x81; a=\x81; b", "; "), "a=\x81; b");
}

TEST(CookieValue, FindsANameIgnoringCase) {
  // The name comes back spelled as the caller asked for it, not as the cookie text has it. With
  // true as third argument the value comes back alone.
  EXPECT_EQ(CookieValue("a=1; JSESSIONID=ABC; b=2", "jsessionid"), "jsessionid=ABC");
  EXPECT_EQ(CookieValue("a=1; JSESSIONID=ABC", "JSESSIONID", true), "ABC");
  EXPECT_EQ(CookieValue("a=1", "b"), "");
  EXPECT_EQ(CookieValue(" a=1 ", "a"), "a=1");
  EXPECT_EQ(CookieValue("a=\x81;b=2", "b", true), "2");
}

TEST(CookieValue, TakesTheTextAfterTheLastEqualsSignOrUpToAColon) {
  // A value that holds "=" or ":" itself comes back only in part: "x=y" gives y, and "v:rest"
  // gives v.
  EXPECT_EQ(CookieValue("t=x=y", "t"), "t=y");
  EXPECT_EQ(CookieValue("t=v:rest", "t"), "t=v");
  // An empty value gives the value alone: the empty text.
  EXPECT_EQ(CookieValue("t=", "t"), "");
}

TEST(SendableCookies, DropsTheItemsHoldingALineBreakOrNulAndKeepsTheRestAsWritten) {
  using namespace std::string_literals;
  // Input and expected text are std::string because one input holds a NUL, at which a plain C
  // string would end. Items are cut at ";" alone, so everything from " b=2" up to the next ";"
  // goes as one item, the injected line included. The space after a ";" belongs to the next item,
  // which is why " b=2" keeps it.
  const std::string cases[][2] = {
      {"a=1; b=2", "a=1; b=2"},
      {"a=1; b=2\r\nX-Injected: 1; c=3", "a=1; c=3"},
      {"a=\r; b=2", " b=2"},
      {"a=1;b=\0;c=3"s, "a=1;c=3"},
      {"x=\n", ""},
      // ";" after a byte that would begin a GBK character still ends the item.
      {"a=caf\xE9;b=\r", "a=caf\xE9"},
  };
  for (const auto& c : cases) EXPECT_EQ(SendableCookies(c[0]), c[1]) << c[0];
}

class CookieStoreTest : public ::testing::Test {
 protected:
  std::int64_t now = 1'700'000'000;
  // The store asks this lambda for the time, so a test lets time pass by changing now.
  MemoryCookieStore store{[this] { return now; }};

  // The two flags are neighbouring bools, so a swapped pair still compiles: a lone true after the
  // path means secure, while false, true means HttpOnly.
  void Set(const std::string& name, const std::string& value, const std::string& domain, const std::string& path = "/",
           bool secure = false, bool httpOnly = false, std::optional<std::int64_t> expires = std::nullopt) {
    store.SetCookie({name, value, domain, path, secure, httpOnly, expires});
  }
};

TEST_F(CookieStoreTest, HostOnlyAndDomainCookies) {
  Set("host", "1", "gd.122.gov.cn");
  // The leading dot makes a cookie valid for the domain itself and the hosts below it; without the
  // dot only the exact host gets it. The match has to fall on a dot, so evil122.gov.cn gets
  // nothing although its name ends in the same letters.
  Set("domain", "2", ".122.gov.cn");
  Set("elsewhere", "3", "bj.122.gov.cn");
  EXPECT_EQ(store.CookieHeaderFor("https://gd.122.gov.cn/views/x.html", true), "host=1; domain=2");
  EXPECT_EQ(store.CookieHeaderFor("https://122.gov.cn/", true), "domain=2");
  EXPECT_EQ(store.CookieHeaderFor("https://sub.gd.122.gov.cn/", true), "domain=2");
  EXPECT_EQ(store.CookieHeaderFor("https://evil122.gov.cn/", true), "");
  // Letter case and the port do not matter for the host, and an address without a path still gets
  // the cookies of "/".
  EXPECT_EQ(store.CookieHeaderFor("https://GD.122.GOV.CN:443", true), "host=1; domain=2");
}

TEST_F(CookieStoreTest, PathsSecureHttpOnlyAndOrder) {
  Set("root", "r", "a.test", "/");
  Set("deep", "d", "a.test", "/m/mvehxh");
  Set("other", "o", "a.test", "/views");
  Set("safe", "s", "a.test", "/", true);
  Set("hidden", "h", "a.test", "/", false, true);
  // The longer path goes first although deep was set after root; cookies with equally long paths
  // keep the order in which they were set.
  EXPECT_EQ(store.CookieHeaderFor("https://a.test/m/mvehxh/getTfhdList?x=1", true), "deep=d; root=r; safe=s; hidden=h");
  // With false as second argument the HttpOnly cookies are left out.
  EXPECT_EQ(store.CookieHeaderFor("https://a.test/m/mvehxh/getTfhdList", false), "deep=d; root=r; safe=s");
  // A path matches only in whole segments: "/m/mvehxhX" begins with "/m/mvehxh", but no "/"
  // follows, so deep stays out. Plain http leaves out the secure cookie.
  EXPECT_EQ(store.CookieHeaderFor("http://a.test/m/mvehxhX", true), "root=r; hidden=h");
  EXPECT_EQ(store.CookieHeaderFor("http://a.test", true), "root=r; hidden=h");
}

TEST_F(CookieStoreTest, ReplacingKeepsThePlaceAndExpiryRemoves) {
  Set("a", "1", "a.test");
  Set("b", "2", "a.test");
  // The same name, domain and path make it the same cookie, so the new value takes the old one's
  // place ahead of b.
  Set("a", "3", "a.test");
  EXPECT_EQ(store.CookieHeaderFor("http://a.test/", true), "a=3; b=2");
  Set("b", "x", "a.test", "/", false, false, now - 1);  // an expired cookie removes its twin
  EXPECT_EQ(store.CookieHeaderFor("http://a.test/", true), "a=3");
  Set("c", "4", "a.test", "/", false, false, now + 10);
  EXPECT_EQ(store.CookieHeaderFor("http://a.test/", true), "a=3; c=4");
  // One second past the expiry of c, which was set to now + 10.
  now += 11;
  EXPECT_EQ(store.CookieHeaderFor("http://a.test/", true), "a=3");
  store.RemoveCookie("a", "a.test", "/");
  // The expired c is not counted either, though nobody removed it by name.
  EXPECT_EQ(store.Size(), 0u);
  Set("d", "5", "a.test");
  store.RemoveAllCookies();
  EXPECT_EQ(store.CookieHeaderFor("http://a.test/", true), "");
}

TEST_F(CookieStoreTest, ReadBrowserCookiesPutsHttpOnlyOnesFirstAndMerges) {
  Set("JSESSIONID", "S1", "gd.122.gov.cn", "/", true, true);
  Set("tmri_csfr", "c sf", "gd.122.gov.cn");
  Set("JSESSIONID-L", "L1", "gd.122.gov.cn");
  // The space inside "c sf" is gone because the cookies pass through the merge, which strips
  // spaces everywhere.
  EXPECT_EQ(ReadBrowserCookies(store, "https://gd.122.gov.cn"), "JSESSIONID=S1; tmri_csfr=csf; JSESSIONID-L=L1");
  // A final "/" is dropped; a missing scheme is taken as http (so secure ones stay home).
  EXPECT_EQ(ReadBrowserCookies(store, "https://gd.122.gov.cn/"), "JSESSIONID=S1; tmri_csfr=csf; JSESSIONID-L=L1");
  EXPECT_EQ(ReadBrowserCookies(store, "gd.122.gov.cn"), "tmri_csfr=csf; JSESSIONID-L=L1");
  // Given a name, the call returns that one item, with the name spelled as asked. JSESSIONID-L is
  // not taken for it, since the whole name has to match.
  EXPECT_EQ(ReadBrowserCookies(store, "https://gd.122.gov.cn", "", "jsessionid"), "jsessionid=S1");
}

TEST_F(CookieStoreTest, ReadBrowserCookiesUnderAPath) {
  Set("p", "1", "a.test", "/m/");
  Set("r", "2", "a.test", "/");
  // The path may come with or without its slashes, and a final "/" on the address makes no
  // difference. p needs a request below "/m/", and its longer path puts it first.
  EXPECT_EQ(ReadBrowserCookies(store, "http://a.test/", "m"), "p=1; r=2");
  EXPECT_EQ(ReadBrowserCookies(store, "http://a.test", "/m/"), "p=1; r=2");
  // Without a path the cookies are those of the root, so p is missing.
  EXPECT_EQ(ReadBrowserCookies(store, "http://a.test"), "r=2");
}

}  // namespace
}  // namespace vk
