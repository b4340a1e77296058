// The query service's settings: the file's new entries, the dialog's checks,
// and where the access token goes (never the settings file).

#include <gtest/gtest.h>

#include "app/commands/settings_command.h"
#include "app/settings.h"
#include "app/settings_edit.h"
#include "fakes/fake_ports.h"
#include "text/encoding.h"

namespace vk {
namespace {

// Round trip first, then a file with two bad values. A refused entry falls back to its default,
// which is empty for both, and leaves one note, so the second half expects exactly two notes.
TEST(QuerySettings, ReadBackAsWrittenAndBadEntriesKeepTheirDefaults) {
  Settings s = DefaultSettings();
  s.queryServiceUrl = "https://query.example.cn:8443/api/check?v=1";
  s.queryAccountName = "demo";
  const SettingsReadResult back = ParseSettings(SerializeSettings(s));
  EXPECT_EQ(back.settings.queryServiceUrl, s.queryServiceUrl);
  EXPECT_EQ(back.settings.queryAccountName, "demo");
  EXPECT_TRUE(back.ignoredNotes.empty());

  // The URL lacks a scheme. In the raw string the \n stays two characters, so the JSON itself is
  // well formed and decodes to an account name with a real line break in it; the name is refused,
  // not the whole file.
  const SettingsReadResult bad =
      ParseSettings(R"({"queryServiceUrl": "query.example.cn/check", "queryAccountName": "a\nb"})");
  EXPECT_EQ(bad.settings.queryServiceUrl, "");
  EXPECT_EQ(bad.settings.queryAccountName, "");
  EXPECT_EQ(bad.ignoredNotes.size(), 2u);
}

TEST(IsValidAbsoluteHttpUrl, NeedsSchemeAndHostAndNothingLoose) {
  // Apart from the empty string, the refused ones each have one thing wrong: port 70000 is above
  // 65535, the scheme is ftp, the scheme is missing, the host is empty, or a space or line break
  // stands in the path.
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8088/query", true}, {"https://q.example.cn", true}, {"https://q.example.cn/a/b?c=d", true},
      {"http://127.0.0.1:70000/query", false}, {"ftp://q.example.cn/", false}, {"q.example.cn/query", false},
      {"http:///query", false}, {"http://q.example.cn/a b", false}, {"http://q.example.cn/\r\nX: y", false},
      {"", false},
  };
  for (const auto& [url, valid] : cases) EXPECT_EQ(IsValidAbsoluteHttpUrl(url), valid) << url;
}

// Each case starts from a valid edit and damages one entry, so the message can only be about that
// entry.
TEST(ApplySettingsEdit, RefusesTheFirstBadEntryWithAMessageAndChangesNothing) {
  const Settings base = DefaultSettings();
  const SettingsEdit good = EditOf(base);
  struct Case {
    SettingsEdit edit;
    const char* messageStart;
  };
  SettingsEdit badQuery = good, badAccount = good, badInfo = good, shortHosts = good, badHost = good;
  badQuery.queryServiceUrl = "127.0.0.1:8088/query";
  badAccount.queryAccountName = "two words";
  // A path is refused here: the loader appends /GetText.php and /GetLine.php to this address
  // itself.
  badInfo.infoServerUrl = "http://info.example.cn/GetText.php";
  shortHosts.portalHostsText = "bj.122.gov.cn\n";
  badHost.portalHostsText = "bad host\n" + good.portalHostsText.substr(good.portalHostsText.find('\n') + 1);
  const Case cases[] = {{badQuery, "查询服务地址无效"},
                        {badAccount, "查询账号无效"},
                        {badInfo, "信息服务器地址无效"},
                        {shortHosts, "门户主机列表需要 53 行"},
                        {badHost, "门户主机列表第 1 行无效"}};
  for (const Case& c : cases) {
    Settings result = base;
    // A marker that neither base nor any of the edits holds. If a refused edit still copied base
    // or its own entries into result, the marker would be gone.
    result.queryAccountName = "untouched";
    const std::string message = ApplySettingsEdit(c.edit, base, result);
    // Messages are GBK while the literals here are UTF-8, hence the conversion. Only the start is
    // compared, so the rest of a message may change freely; on failure it is turned back to UTF-8
    // to be readable.
    EXPECT_TRUE(message.starts_with(Gbk(c.messageStart))) << GbkToUtf8(message);
    EXPECT_EQ(result.queryAccountName, "untouched");
  }
}

// An empty return means success. Spaces and line breaks around an address are dropped before it is
// checked and stored, and the leading blank line leaves 53 hosts in their old order.
TEST(ApplySettingsEdit, KeepsTrimmedGoodEntries) {
  SettingsEdit edit = EditOf(DefaultSettings());
  edit.queryServiceUrl = "  http://127.0.0.1:8088/query \n";
  edit.queryAccountName = "demo";
  edit.infoServerUrl = "http://127.0.0.1:8088";
  edit.portalHostsText = "\r\n" + edit.portalHostsText;  // blank lines do not count
  Settings result;
  ASSERT_EQ(ApplySettingsEdit(edit, DefaultSettings(), result), "");
  EXPECT_EQ(result.queryServiceUrl, "http://127.0.0.1:8088/query");
  EXPECT_EQ(result.infoServerUrl, "http://127.0.0.1:8088");
  EXPECT_EQ(result.portalHosts, DefaultSettings().portalHosts);
}

// Follows one token through a save: it must reach the secret store and the running app, and must
// show up neither in the settings file nor in the log.
TEST(SaveEditedSettings, TheTokenGoesToTheStoreAndNeverToTheFile) {
  test::FakeApp fake;
  auto store = std::make_shared<test::FakeSecretStore>(true);
  fake.app->SetSecretStore(store);
  SettingsEdit edit = EditOf(DefaultSettings());
  edit.queryServiceUrl = "http://127.0.0.1:8088/query";
  edit.portalHostsText = "portal.test:8443\n" + edit.portalHostsText.substr(edit.portalHostsText.find('\n') + 1);
  ASSERT_EQ(SaveEditedSettings(*fake.app, edit, std::string("s3cret-token"), "/cfg/settings.json"), "");
  EXPECT_EQ(fake.app->Portals().UrlForRegion(0), "https://portal.test:8443");
  EXPECT_EQ(store->secrets[kQueryTokenSecretKey], "s3cret-token");
  EXPECT_EQ(fake.app->QueryAccessToken(), "s3cret-token");
  const std::string file = fake.files->files["/cfg/settings.json"];
  EXPECT_NE(file.find("http://127.0.0.1:8088/query"), std::string::npos);
  EXPECT_EQ(file.find("s3cret-token"), std::string::npos);
  EXPECT_EQ(fake.log->text.find("s3cret-token"), std::string::npos);
  EXPECT_EQ(fake.files->accessOf["/cfg/settings.json"], FileAccess::OwnerOnly);  // it names the account

  // A later start reads it back from the store.
  test::FakeApp later;
  // The second app shares nothing with the first but the store, so the token it ends up with can
  // only have come from there.
  later.app->SetSecretStore(store);
  LoadQueryTokenFromStore(*later.app);
  EXPECT_EQ(later.app->QueryAccessToken(), "s3cret-token");
}

TEST(SaveEditedSettings, WithoutAStoreTheTokenLivesForThisRunAndTheLogSaysSo) {
  test::FakeApp fake;
  // false makes a store that does not work. The save still succeeds, the token is held in memory,
  // and the log warns without quoting it.
  fake.app->SetSecretStore(std::make_shared<test::FakeSecretStore>(false));
  // With an empty path the save writes no file, as the check on the fake files below shows.
  ASSERT_EQ(SaveEditedSettings(*fake.app, EditOf(DefaultSettings()), std::string("t0k"), ""), "");
  EXPECT_EQ(fake.app->QueryAccessToken(), "t0k");
  EXPECT_NE(fake.log->text.find(Gbk("凭据存储不可用：查询服务的访问令牌只保留到本次运行结束")), std::string::npos);
  EXPECT_EQ(fake.log->text.find("t0k"), std::string::npos);
  EXPECT_TRUE(fake.files->files.empty());

  // No token typed: the one held stays, nothing is said.
  const std::string before = fake.log->text;
  // nullopt means that no token was entered, so the held one is not cleared and the store's
  // failure is not reported a second time.
  ASSERT_EQ(SaveEditedSettings(*fake.app, EditOf(DefaultSettings()), std::nullopt, ""), "");
  EXPECT_EQ(fake.app->QueryAccessToken(), "t0k");
  EXPECT_EQ(fake.log->text, before);
}

// The settings file remembers that the token could not be kept, so the next
// start, finding none, says why; a token the store keeps clears it.
TEST(SaveEditedSettings, TheNextStartSaysATokenWasNotKept) {
  // Shared by the first two apps, so the second finds no token either. Only the flag in the
  // settings file can tell it why.
  auto broken = std::make_shared<test::FakeSecretStore>(false);
  test::FakeApp first;
  first.app->SetSecretStore(broken);
  ASSERT_EQ(SaveEditedSettings(*first.app, EditOf(DefaultSettings()), std::string("t0k"), "/cfg/settings.json"), "");
  const std::string file = first.files->files["/cfg/settings.json"];
  ASSERT_NE(file.find("\"queryTokenNotKept\": true"), std::string::npos) << file;

  const std::string said = Gbk("凭据存储不可用，访问令牌没有保存，请在“设置”中重新填写");
  test::FakeApp next;
  // The settings must go in before the token is loaded: the flag that makes the load explain
  // itself travels in them.
  next.app->ReplaceSettings(ParseSettings(file).settings);
  next.app->SetSecretStore(broken);
  LoadQueryTokenFromStore(*next.app);
  EXPECT_NE(next.log->text.find(said), std::string::npos) << GbkToUtf8(next.log->text);

  auto working = std::make_shared<test::FakeSecretStore>(true);
  // The same app now gets a store that works. Saving the token again must turn the flag to false
  // in the file, not just in memory.
  next.app->SetSecretStore(working);
  ASSERT_EQ(SaveEditedSettings(*next.app, EditOf(DefaultSettings()), std::string("t0k"), "/cfg/settings.json"), "");
  EXPECT_NE(next.files->files["/cfg/settings.json"].find("\"queryTokenNotKept\": false"), std::string::npos);
  // Starts from the file just written: the token is found, and the old explanation must not come
  // back.
  test::FakeApp third;
  third.app->ReplaceSettings(ParseSettings(next.files->files["/cfg/settings.json"]).settings);
  third.app->SetSecretStore(working);
  LoadQueryTokenFromStore(*third.app);
  EXPECT_EQ(third.app->QueryAccessToken(), "t0k");
  EXPECT_EQ(third.log->text.find(said), std::string::npos);
}

TEST(SaveEditedSettings, TheNewPortalHostsApplyAtOnceAndADemoPortalStaysForEveryRegion) {
  test::FakeApp fake;
  SettingsEdit edit = EditOf(DefaultSettings());
  // No + 1 here: the kept part begins with the line break itself, which ends the new first line.
  edit.portalHostsText = "127.0.0.1:9000" + edit.portalHostsText.substr(edit.portalHostsText.find('\n'));
  ASSERT_EQ(SaveEditedSettings(*fake.app, edit, std::nullopt, ""), "");
  EXPECT_EQ(fake.app->Portals().UrlForRegion(0), "https://127.0.0.1:9000");
  EXPECT_EQ(fake.app->Portals().UrlForRegion(1), "https://tj.122.gov.cn");

  fake.app->UpdateSettings([](Settings& s) { s.demoPortalUrl = "http://127.0.0.1:8090"; });
  ASSERT_EQ(SaveEditedSettings(*fake.app, edit, std::nullopt, ""), "");
  // The list keeps its full length, so region numbers 0 to 52 stay valid; the loop tries the
  // first, one in between and the last.
  EXPECT_EQ(fake.app->Portals().Size(), DefaultSettings().portalHosts.size());
  for (int region : {0, 40, 52}) EXPECT_EQ(fake.app->Portals().UrlForRegion(region), "http://127.0.0.1:8090");
}

TEST(SaveEditedSettings, BadInputKeepsTheSettingsAndTheToken) {
  test::FakeApp fake;
  fake.app->SetQueryAccessToken("old");
  SettingsEdit edit = EditOf(DefaultSettings());
  edit.queryServiceUrl = "nonsense";
  // The new token is fine in itself, but the bad address refuses the save as a whole: token,
  // settings and file all stay as they were.
  EXPECT_FALSE(SaveEditedSettings(*fake.app, edit, std::string("new"), "/cfg/settings.json").empty());
  EXPECT_EQ(fake.app->QueryAccessToken(), "old");
  EXPECT_EQ(fake.app->CurrentSettings()->queryServiceUrl, "");
  EXPECT_TRUE(fake.files->files.empty());
}


// "开始查询" at start: disabled while the credential store has not answered,
// enabled again once the read has ended, whatever it brought.
TEST(LoadQueryTokenAtStart, StartCheckWaitsForTheStoreWhateverItAnswers) {
  // storeAnswers says whether the read succeeds and tokenKept whether the store holds a token. The
  // last case has a token but a failing read, so the app must end up with none and the button must
  // still come back.
  struct Case {
    const char* name;
    bool storeAnswers;
    bool tokenKept;
    const char* heldAfter;
  };
  for (const Case& c : {Case{"a token kept", true, true, "stored-tok"}, Case{"nothing kept", true, false, ""},
                        Case{"no store answers", false, true, ""}}) {
    SCOPED_TRACE(c.name);
    test::FakeApp fake;
    auto store = std::make_shared<test::GatedSecretStore>(c.storeAnswers);
    if (c.tokenKept) store->secrets[kQueryTokenSecretKey] = "stored-tok";
    fake.app->SetSecretStore(store);
    LoadQueryTokenAtStart(fake.app);
    // From here the read is known to be under way and held until Answer(), which makes the state
    // in between testable without sleeping.
    ASSERT_TRUE(store->WaitForRead());
    // true stands for disabled. With no time allowed for waiting, the button must already be
    // disabled while the read is pending.
    EXPECT_TRUE(fake.window->WaitForButton(WindowButton::StartCheck, true, std::chrono::seconds(0)));
    EXPECT_EQ(fake.app->QueryAccessToken(), "");
    store->Answer();
    // The button coming back is the only sign that the read has ended. The token is checked right
    // after it, so it must be in place before the button is enabled.
    ASSERT_TRUE(fake.window->WaitForButton(WindowButton::StartCheck, false));
    EXPECT_EQ(fake.app->QueryAccessToken(), c.heldAfter);
  }
}

TEST(LoadQueryTokenAtStart, ATokenTypedWhileTheStoreIsSlowIsNotReplacedByTheStoredOne) {
  test::FakeApp fake;
  auto store = std::make_shared<test::GatedSecretStore>(true);
  store->secrets[kQueryTokenSecretKey] = "stored-tok";
  fake.app->SetSecretStore(store);
  LoadQueryTokenAtStart(fake.app);
  ASSERT_TRUE(store->WaitForRead());
  // Saved while the start-up read is still held, so the typed token reaches app and store first
  // and the old one can only arrive late.
  ASSERT_EQ(SaveEditedSettings(*fake.app, EditOf(DefaultSettings()), std::string("typed-tok"), ""), "");
  store->Answer();
  ASSERT_TRUE(fake.window->WaitForButton(WindowButton::StartCheck, false));
  // The late result must give way to the token already held, in the app as well as in the store.
  EXPECT_EQ(fake.app->QueryAccessToken(), "typed-tok");
  EXPECT_EQ(store->secrets[kQueryTokenSecretKey], "typed-tok");
}

}  // namespace
}  // namespace vk
