// The update entries of the settings file.

#include <gtest/gtest.h>

#include "app/settings.h"

namespace vk {
namespace {

// The table of bad entries further down compares against DefaultSettings() instead of literals, so
// a changed default is noticed here and not there.
TEST(UpdateSettings, DefaultsCheckNothingAndTrustTheMakersKey) {
  const Settings s = DefaultSettings();
  EXPECT_EQ(s.updateSourceUrl, "");
  EXPECT_EQ(s.updatePublicKey, "nsCbsoO2BUxz/egqsuWxFSaGsnNW1ZnzEvSfLUMNfWg=");
  EXPECT_EQ(s.updateCheckWaitSeconds, 5);
}

TEST(UpdateSettings, WrittenEntriesReadBackTheSame) {
  Settings s = DefaultSettings();
  // All three values differ from their defaults. An entry that the writer or the reader dropped
  // would come back as its default and fail the comparison below.
  s.updateSourceUrl = "https://update.example.com:8443/velkarin/latest.json";
  s.updatePublicKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
  s.updateCheckWaitSeconds = 12;
  const SettingsReadResult back = ParseSettings(SerializeSettings(s));
  EXPECT_TRUE(back.ignoredNotes.empty());
  EXPECT_EQ(back.settings.updateSourceUrl, s.updateSourceUrl);
  EXPECT_EQ(back.settings.updatePublicKey, s.updatePublicKey);
  EXPECT_EQ(back.settings.updateCheckWaitSeconds, 12);
}

// Every address docs/update.md allows as a source is kept as written.
TEST(UpdateSettings, EveryLoopbackAddressTheUpdateAllowsIsKept) {
  // An IPv6 host stands in brackets, with or without a port after them. The colons inside must not
  // be taken for the start of the port, as "[::1]:8090" and "[::1]" show.
  for (const char* url : {"http://127.0.0.1:8090/update/latest.json", "http://localhost:8090/update/latest.json",
                          "http://[::1]:8090/update/latest.json", "http://[::1]/latest.json",
                          "https://[2001:db8::7]:8443/latest.json"}) {
    // The URL is pasted into the JSON without escaping, so an address added to the list must hold
    // no quote or backslash.
    const SettingsReadResult r = ParseSettings(std::string(R"({"updateSourceUrl": ")") + url + "\"}");
    EXPECT_TRUE(r.ignoredNotes.empty()) << url;
    EXPECT_EQ(r.settings.updateSourceUrl, url);
  }
}

TEST(UpdateSettings, BadEntriesKeepTheirDefaultsAndAreNamed) {
  // Each text holds a single entry, and key is the name its note must contain. For the waiting
  // time, 0 and 61 are refused as numbers and "5" for being a string.
  const struct {
    const char* json;
    const char* key;
  } cases[] = {
      {R"({"updateSourceUrl": "ftp://x/latest.json"})", "updateSourceUrl"},
      {R"({"updateSourceUrl": "http://bad host/latest.json"})", "updateSourceUrl"},
      {R"({"updateSourceUrl": 3})", "updateSourceUrl"},
      {R"({"updateSourceUrl": "http://[::1/latest.json"})", "updateSourceUrl"},
      {R"({"updateSourceUrl": "http://[::1]x/latest.json"})", "updateSourceUrl"},
      {R"({"updateSourceUrl": "http://[g::1]/latest.json"})", "updateSourceUrl"},
      {R"({"updateSourceUrl": "http://[]/latest.json"})", "updateSourceUrl"},
      {R"({"updatePublicKey": "c2hvcnQ="})", "updatePublicKey"},
      {R"({"updatePublicKey": "nsCbsoO2BUxz/egqsuWxFSaGsnNW1ZnzEvSfLUMNfWg=!!"})", "updatePublicKey"},
      {R"({"updateCheckWaitSeconds": 0})", "updateCheckWaitSeconds"},
      {R"({"updateCheckWaitSeconds": 61})", "updateCheckWaitSeconds"},
      {R"({"updateCheckWaitSeconds": "5"})", "updateCheckWaitSeconds"},
  };
  const Settings defaults = DefaultSettings();
  for (const auto& c : cases) {
    const SettingsReadResult r = ParseSettings(c.json);
    // An assertion that stops the test, because the next line reads ignoredNotes[0]. The cases
    // after a failing one are then not run.
    ASSERT_EQ(r.ignoredNotes.size(), 1u) << c.json;
    EXPECT_NE(r.ignoredNotes[0].find(c.key), std::string::npos) << c.json;
    // All three settings are compared in every case, so a bad entry must not disturb its
    // neighbours either.
    EXPECT_EQ(r.settings.updateSourceUrl, defaults.updateSourceUrl) << c.json;
    EXPECT_EQ(r.settings.updatePublicKey, defaults.updatePublicKey) << c.json;
    EXPECT_EQ(r.settings.updateCheckWaitSeconds, defaults.updateCheckWaitSeconds) << c.json;
  }
}

}  // namespace
}  // namespace vk
