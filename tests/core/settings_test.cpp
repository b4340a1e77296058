#include <gtest/gtest.h>
#include <sys/stat.h>

#include "text/encoding.h"
#include "app/portal_list.h"
#include "app/settings.h"
#include "fakes/scratch_folder.h"
#include "platform/posix/settings_file.h"

namespace vk {
namespace {

// A host's place in the list is its region number, so the order matters as much as the count; a
// host moved here would send a region to another portal.
TEST(SettingsTest, DefaultsNameEveryRegionalPortalInOrder) {
  Settings s = DefaultSettings();
  ASSERT_EQ(s.portalHosts.size(), 53u);
  EXPECT_EQ(s.portalHosts[0], "bj.122.gov.cn");
  EXPECT_EQ(s.portalHosts[9], "nkg.122.gov.cn");
  EXPECT_EQ(s.portalHosts[52], "xj.122.gov.cn");
  EXPECT_EQ(s.infoServerUrl, "");
}

TEST(SettingsTest, WrittenSettingsReadBackTheSame) {
  Settings s = DefaultSettings();
  s.infoServerUrl = "https://info.example.com:8443";
  s.portalHosts[3] = "127.0.0.1:9000";
  s.demoPortalUrl = "http://127.0.0.1:8090";
  s.windowWidth = 1280;
  s.windowHeight = 900;
  s.windowMaximised = true;
  SettingsReadResult back = ParseSettings(SerializeSettings(s));
  EXPECT_TRUE(back.ignoredNotes.empty());
  EXPECT_EQ(back.settings.infoServerUrl, s.infoServerUrl);
  EXPECT_EQ(back.settings.portalHosts, s.portalHosts);
  EXPECT_EQ(back.settings.demoPortalUrl, s.demoPortalUrl);
  EXPECT_EQ(back.settings.windowWidth, 1280);
  EXPECT_EQ(back.settings.windowHeight, 900);
  EXPECT_TRUE(back.settings.windowMaximised);
  // An unset demo address leaves no key in the file at all, rather than an empty value.
  EXPECT_EQ(SerializeSettings(DefaultSettings()).find("demoPortalUrl"), std::string::npos) << "written only when set";
}

TEST(SettingsTest, TheSettingsFileMadeAtFirstStartIsTheUsersAlone) {
  test::ScratchFolder home;
  const std::string path = home.File("config/velkarin/settings.json");
  // Under umask 022 a file created with the usual 0666 would come out as 0644, so 0600 can only
  // result from a mode asked for on purpose. The umask belongs to the whole process and is put
  // back before any assertion can leave the test.
  const mode_t before = ::umask(022);
  LoadSettingsFile(path);
  ::umask(before);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SettingsTest, DamagedEntriesKeepTheirDefaultsAndAreNamed) {
  struct Case {
    const char* json;
    std::vector<std::string> notesMention;  // ASCII part of each note
  } cases[] = {
      {"not json at all", {""}},
      {"[1,2]", {""}},
      {R"({"infoServerUrl": 5})", {"infoServerUrl"}},
      {R"({"infoServerUrl": "ftp://x"})", {"infoServerUrl"}},
      {R"({"portalHosts": "bj"})", {"portalHosts"}},
      {R"({"demoPortalUrl": "127.0.0.1:8090"})", {"demoPortalUrl"}},
      {R"({"portalHosts": ["ok.example", "bad host/", 7]})", {"portalHosts[1]", "portalHosts[2]"}},
      {R"({"windowWidth": -5, "windowHeight": 1e9, "windowMaximised": "yes"})",
       {"windowWidth", "windowHeight", "windowMaximised"}},
      {R"({"somethingElse": true})", {}},
  };
  Settings defaults = DefaultSettings();
  // Input that is not a JSON object gives one note, and the empty search text there matches any
  // note, so only the count is tested. An unknown key gives no note.
  for (const Case& c : cases) {
    SettingsReadResult r = ParseSettings(c.json);
    // Stops the test on a mismatch, because the loop below indexes both lists by the same number.
    ASSERT_EQ(r.ignoredNotes.size(), c.notesMention.size()) << c.json;
    for (std::size_t i = 0; i < c.notesMention.size(); ++i)
      EXPECT_NE(r.ignoredNotes[i].find(c.notesMention[i]), std::string::npos) << c.json;
    EXPECT_EQ(r.settings.infoServerUrl, "") << c.json;
    EXPECT_EQ(r.settings.portalHosts.size(), 53u) << c.json;
    // Starts at 1 because one case has a good first host. Its bad second and third entries keep
    // their defaults, and so do the 50 that its short array does not reach.
    for (std::size_t i = 1; i < 53; ++i) EXPECT_EQ(r.settings.portalHosts[i], defaults.portalHosts[i]) << c.json;
    EXPECT_EQ(r.settings.windowWidth, 0) << c.json;
    EXPECT_FALSE(r.settings.windowMaximised) << c.json;
  }
  EXPECT_EQ(ParseSettings(R"({"portalHosts": ["ok.example"]})").settings.portalHosts[0], "ok.example");
}

TEST(PortalListTest, SchemeBecomesHttpsOnceAndHostsStayUntouched) {
  // The host httpbin.local starts with the letters of the scheme, so it shows that only the scheme
  // in front is changed.
  std::vector<std::string> urls =
      PortalUrlsFromTable(BuildPortalTable({"bj.122.gov.cn", "httpbin.local", "127.0.0.1:8443"}));
  EXPECT_EQ(urls, (std::vector<std::string>{"https://bj.122.gov.cn", "https://httpbin.local", "https://127.0.0.1:8443"}));
  EXPECT_EQ(BuildPortalTable({"a", "b"}), "http://a\r\nhttp://b");
  // An address that is already https must not gain a second s.
  EXPECT_EQ(PortalUrlsFromTable("https://a"), std::vector<std::string>{"https://a"});
}

}  // namespace
}  // namespace vk
