// The release check: fetching the record within its bound, and when
// CheckForUpdate opens the window at all.

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "fakes/fake_ports.h"
#include "platform/posix/posix_update_system.h"
#include "ports/update_window_port.h"
#include "text/encoding.h"
#include "update/update_check.h"
#include "update/update_record.h"
#include "update_archive.h"

namespace vk {
namespace {

// Notes whether the window was opened; closes at once.
class ClosingWindow : public UpdateWindowPort {
 public:
  int runs = 0;
  void Run(const std::string&, const std::string&, const UpdateWindowCallbacks&) override { ++runs; }
  void SetProgressText(const std::string&) override {}
  void SetProgressBar(int) override {}
  void StopTimer() override {}
  void UpdateAbandoned() override {}
};

class ReadOnlyRunDirectory : public PosixUpdateSystem {
 public:
  bool IsWritableDirectory(const std::string&) override { return false; }
};

// The window closes at once, so nothing is ever downloaded into it.
class WritableRunDirectory : public PosixUpdateSystem {
 public:
  bool IsWritableDirectory(const std::string&) override { return true; }
};

struct Checked {
  test::FakeMessages messages;
  ClosingWindow window;
  std::vector<std::string> log;
};

void Check(const std::string& latestVersion, Checked& c, UpdateSystemPort& system) {
  LatestVersionRecord record{latestVersion, "abc", "http://127.0.0.1:1/abc.zip", std::string(64, 'a'), ""};
  UpdateContext context{"2.1.0", "/nonexistent-run-directory", {}, c.messages, c.window, system,
                        [&c](const std::string& line) { c.log.push_back(line); }};
  CheckForUpdate(record, context);
}

TEST(UpdateCheck, AnyOtherVersionTextAnnouncesTheUpdateAndOpensTheWindow) {
  const struct {
    const char* version;
    bool differs;
  } cases[] = {{"2.1.0", false}, {"2.2.0", true}, {"2.0.9", true}, {"2.1.0 ", true}, {"", true}, {"2.1", true}};
  for (const auto& v : cases) {
    Checked c;
    WritableRunDirectory system;
    Check(v.version, c, system);
    EXPECT_EQ(c.window.runs, v.differs ? 1 : 0) << v.version;
    ASSERT_EQ(c.messages.shown.size(), v.differs ? 1u : 0u) << v.version;
    if (v.differs) {
      EXPECT_EQ(c.messages.shown[0].text, Gbk("当前版本需要更新,我们将会为您自动更新！请稍后..."));
      EXPECT_EQ(c.messages.shown[0].title, Gbk("温馨提示："));
      EXPECT_EQ(c.messages.shown[0].icon, kIconInformation);
      EXPECT_EQ(c.messages.shown[0].buttons, kButtonsOk);
    }
  }
}

TEST(UpdateCheck, ARunDirectoryThatCannotBeWrittenIsNeverUpdated) {
  Checked c;
  ReadOnlyRunDirectory system;
  Check("2.2.0", c, system);
  EXPECT_EQ(c.window.runs, 0);
  EXPECT_TRUE(c.messages.shown.empty());
  EXPECT_EQ(c.log, std::vector<std::string>{Gbk("程序目录不可写，不进行自动更新")});
}

TEST(UpdateRecordFetch, NoAddressNoAnswerAndASlowAnswerAllMeanNoRecord) {
  std::vector<std::string> log;
  const UpdateLog note = [&log](const std::string& line) { log.push_back(line); };
  const std::string key = services::PublicKeyBase64(services::NewPrivateKeyPem());

  EXPECT_FALSE(FetchUpdateRecord("", key, 1, [](const std::string&) { return std::string("x"); }, note));
  EXPECT_TRUE(log.empty());

  EXPECT_FALSE(FetchUpdateRecord("http://127.0.0.1:1/x", key, 1, [](const std::string&) { return std::string(); }, note));
  EXPECT_EQ(log.back(), Gbk("无法连接更新服务器，本次不检查更新"));

  EXPECT_FALSE(FetchUpdateRecord("http://127.0.0.1:1/x", key, 1, [](const std::string&) { return std::string("{}"); }, note));
  EXPECT_EQ(log.back(), Gbk("更新信息无效或签名不符，已忽略"));

  // An answer that comes only after the bound: start-up has gone on by then.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  EXPECT_FALSE(FetchUpdateRecord("http://127.0.0.1:1/x", key, 1,
                                 [released](const std::string&) {
                                   released.wait();
                                   return std::string("{}");
                                 },
                                 note));
  EXPECT_EQ(log.back(), Gbk("更新服务器未在 1 秒内应答，本次不检查更新"));
  release->set_value();
}

TEST(UpdateRecordFetch, AVerifiedAnswerGivesItsRecord) {
  const std::string pem = services::NewPrivateKeyPem();
  const LatestVersionRecord r{"2.2.0", "abc", "http://127.0.0.1:1/abc.zip", std::string(64, 'c'), "公告"};
  const std::string document = std::string("{\"latestVersion\":\"2.2.0\",\"archiveName\":\"abc\",") +
                               "\"downloadUrl\":\"http://127.0.0.1:1/abc.zip\",\"sha256\":\"" + r.sha256 +
                               "\",\"notice\":\"公告\",\"signature\":\"" + services::SignBase64(pem, SignedRecordText(r)) + "\"}";
  std::vector<std::string> log;
  const auto record = FetchUpdateRecord("http://127.0.0.1:1/x", services::PublicKeyBase64(pem), 5,
                                        [&document](const std::string&) { return document; },
                                        [&log](const std::string& line) { log.push_back(line); });
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->notice, "公告");
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace vk
