// The settings file's entries for HTTP: time-outs, the body cap, an extra CA
// file and a proxy.

#include <gtest/gtest.h>

#include "app/settings.h"

namespace vk {
namespace {

TEST(HttpSettings, DefaultsAreTheClassicClientsOwn) {
  const HttpClientSettings http = DefaultSettings().http;
  EXPECT_EQ(http.connectTimeoutSeconds, 60);
  EXPECT_EQ(http.noDataTimeoutSeconds, 30);
  EXPECT_EQ(http.totalTimeoutSeconds, 120);
  // 64 * 1024 * 1024 is 67108864 bytes, or 64 MiB.
  EXPECT_EQ(http.maxBodyBytes, 64 * 1024 * 1024);
  EXPECT_EQ(http.caFile, "");
  EXPECT_EQ(http.proxy, "");
}

TEST(HttpSettings, WrittenSettingsReadBackTheSame) {
  Settings s = DefaultSettings();
  // Each value differs from its default and from the others, so a field that is lost or swapped on
  // the way through the text shows up below.
  s.http = {.connectTimeoutSeconds = 5, .noDataTimeoutSeconds = 7, .totalTimeoutSeconds = 9, .maxBodyBytes = 2048,
            .caFile = "/etc/velkarin/ca.pem", .proxy = "http://127.0.0.1:3128"};
  const SettingsReadResult back = ParseSettings(SerializeSettings(s));
  // The reader must accept everything the writer produces, without a note.
  EXPECT_TRUE(back.ignoredNotes.empty());
  EXPECT_EQ(back.settings.http.connectTimeoutSeconds, 5);
  EXPECT_EQ(back.settings.http.noDataTimeoutSeconds, 7);
  EXPECT_EQ(back.settings.http.totalTimeoutSeconds, 9);
  EXPECT_EQ(back.settings.http.maxBodyBytes, 2048);
  EXPECT_EQ(back.settings.http.caFile, "/etc/velkarin/ca.pem");
  EXPECT_EQ(back.settings.http.proxy, "http://127.0.0.1:3128");
}

TEST(HttpSettings, BadEntriesKeepTheirDefaultsAndAreNamed) {
  // Each pair holds a settings text and the key its note must name. The numbers fail by type, by
  // being a fraction or by range, such as 3601 seconds, one above the limit. Inside the raw
  // strings \t and \n are JSON escapes, so it is the decoded text that holds the control
  // character.
  const char* cases[][2] = {
      {R"({"httpConnectTimeoutSeconds": 0})", "httpConnectTimeoutSeconds"},
      {R"({"httpConnectTimeoutSeconds": "60"})", "httpConnectTimeoutSeconds"},
      {R"({"httpNoDataTimeoutSeconds": -1})", "httpNoDataTimeoutSeconds"},
      {R"({"httpNoDataTimeoutSeconds": 2.5})", "httpNoDataTimeoutSeconds"},
      {R"({"httpTotalTimeoutSeconds": 0})", "httpTotalTimeoutSeconds"},
      {R"({"httpTotalTimeoutSeconds": 3601})", "httpTotalTimeoutSeconds"},
      {R"({"httpTotalTimeoutSeconds": null})", "httpTotalTimeoutSeconds"},
      {R"({"httpMaxBodyBytes": 10})", "httpMaxBodyBytes"},
      {R"({"httpMaxBodyBytes": 1e12})", "httpMaxBodyBytes"},
      {R"({"httpCaFile": 1})", "httpCaFile"},
      {R"({"httpCaFile": "a\tb"})", "httpCaFile"},
      {R"({"httpProxy": "a b"})", "httpProxy"},
      {R"({"httpProxy": "line\nbreak"})", "httpProxy"},
  };
  const HttpClientSettings defaults;
  for (const auto& c : cases) {
    const SettingsReadResult r = ParseSettings(c[0]);
    // Stops the test when the count is wrong, because the next line reads the first note.
    ASSERT_EQ(r.ignoredNotes.size(), 1u) << c[0];
    EXPECT_NE(r.ignoredNotes[0].find(c[1]), std::string::npos) << c[0];
    // All six fields are compared for each text, so a bad entry may neither change its own field
    // nor disturb a neighbour.
    EXPECT_EQ(r.settings.http.connectTimeoutSeconds, defaults.connectTimeoutSeconds) << c[0];
    EXPECT_EQ(r.settings.http.noDataTimeoutSeconds, defaults.noDataTimeoutSeconds) << c[0];
    EXPECT_EQ(r.settings.http.totalTimeoutSeconds, defaults.totalTimeoutSeconds) << c[0];
    EXPECT_EQ(r.settings.http.maxBodyBytes, defaults.maxBodyBytes) << c[0];
    EXPECT_EQ(r.settings.http.caFile, "") << c[0];
    EXPECT_EQ(r.settings.http.proxy, "") << c[0];
  }
}

TEST(HttpSettings, TimeOutsFromOneSecondToAnHour) {
  // The member pointers tie each key to its field, so one loop also catches a key that is stored
  // in the wrong time-out.
  const std::pair<const char*, int HttpClientSettings::*> keys[] = {
      {"httpConnectTimeoutSeconds", &HttpClientSettings::connectTimeoutSeconds},
      {"httpNoDataTimeoutSeconds", &HttpClientSettings::noDataTimeoutSeconds},
      {"httpTotalTimeoutSeconds", &HttpClientSettings::totalTimeoutSeconds},
  };
  for (const auto& [key, field] : keys) {
    // Both ends of the range are accepted; 0 and 3601 are among the refused values in the test
    // above.
    for (int seconds : {1, 3600}) {
      const SettingsReadResult r = ParseSettings("{\"" + std::string(key) + "\": " + std::to_string(seconds) + "}");
      EXPECT_TRUE(r.ignoredNotes.empty()) << key << " " << seconds;
      EXPECT_EQ(r.settings.http.*field, seconds) << key;
    }
  }
}

TEST(HttpSettings, EmptyTextsMeanNoneAndACaFilePathMayHoldSpaces) {
  // An empty text is a valid entry and leaves no note.
  SettingsReadResult r = ParseSettings(R"({"httpCaFile": "", "httpProxy": ""})");
  EXPECT_TRUE(r.ignoredNotes.empty());
  EXPECT_EQ(r.settings.http.caFile, "");
  // A blank is fine in a path, whereas the proxy "a b" above is refused.
  r = ParseSettings(R"({"httpCaFile": "/home/me/My Certs/ca.pem"})");
  EXPECT_TRUE(r.ignoredNotes.empty());
  EXPECT_EQ(r.settings.http.caFile, "/home/me/My Certs/ca.pem");
}

}  // namespace
}  // namespace vk
