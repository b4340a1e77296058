// The query service's access token stays out of everything another user or
// a backup could read: after a check run and a settings round trip it is in
// no log, no file of the scratch home (settings file, data folder) and no
// command line of this process or its children.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands/check_command.h"
#include "app/commands/settings_command.h"
#include "app/settings_edit.h"
#include "fakes/fake_ports.h"
#include "fakes/scratch_folder.h"
#include "integration/service_process.h"
#include "lists/list_layouts.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/settings_file.h"
#include "text/encoding.h"
#include "web/http_request.h"

namespace vk {
namespace {

constexpr const char* kToken = "tok-5f1c93a7e2";

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file under folder that holds the text.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text) {
  std::vector<std::string> holding;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && FileText(entry.path()).find(text) != std::string::npos)
      holding.push_back(entry.path().string());
  return holding;
}

// This process and its children, each with its command line ("\0" between arguments).
std::map<int, std::string> OwnCommandLines() {
  std::map<int, std::string> lines;
  const int self = ::getpid();
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // /proc/PID/stat: "pid (name) state ppid ..."; the name may hold spaces.
    const std::string stat = FileText(entry.path() / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    const int pid = std::stoi(name);
    if (pid == self || parent == self) lines[pid] = FileText(entry.path() / "cmdline");
  }
  return lines;
}

// An App over the fakes, but with the real file routines, in a scratch home.
std::shared_ptr<App> AppWithRealFiles(test::FakeMessages*& messages, test::FakeLogBox*& log) {
  AppPorts ports;
  ports.window = std::make_unique<test::FakeWindow>();
  ports.logBox = std::make_unique<test::FakeLogBox>();
  ports.messages = std::make_unique<test::FakeMessages>();
  ports.clock = std::make_unique<test::FakeClock>();
  ports.system = std::make_unique<test::FakeSystem>();
  ports.skin = std::make_unique<test::FakeSkin>();
  ports.files = std::make_unique<PosixFiles>();
  messages = static_cast<test::FakeMessages*>(ports.messages.get());
  log = static_cast<test::FakeLogBox*>(ports.logBox.get());
  return std::make_shared<App>(std::move(ports));
}

TEST(Secrets, TheAccessTokenIsInNoLogFileOrCommandLineAfterACheckAndASettingsRoundTrip) {
  test::ScratchFolder home("velkarin-secrets");
  ASSERT_TRUE(home.Made());
  std::filesystem::create_directories(home.File("data"));
  test::ServiceProcess service({"--query-ending", "7=已占用"});
  ASSERT_TRUE(service.Started()) << service.Output();
  test::FakeMessages* messages = nullptr;
  test::FakeLogBox* log = nullptr;
  std::shared_ptr<App> app = AppWithRealFiles(messages, log);
  app->SetDataFolder(home.File("data"));
  auto store = std::make_shared<test::FakeSecretStore>();
  app->SetSecretStore(store);

  // "设置": address, account and token; the settings file is written.
  const std::string settingsPath = home.File("settings.json");
  SettingsEdit edit = EditOf(DefaultSettings());
  edit.queryServiceUrl = service.BaseUrl() + "/query";
  edit.queryAccountName = "demo";
  ASSERT_EQ(SaveEditedSettings(*app, edit, std::string(kToken), settingsPath), "");
  // The round trip: the file read back, the token from the store at the next start.
  const SettingsReadResult reread = LoadSettingsFile(settingsPath);
  EXPECT_EQ(reread.settings.queryServiceUrl, edit.queryServiceUrl);
  EXPECT_EQ(reread.settings.queryAccountName, "demo");
  app->SetQueryAccessToken("");
  LoadQueryTokenFromStore(*app);
  ASSERT_EQ(app->QueryAccessToken(), kToken);

  // "开始查询" over two plates; the token really went out with each request.
  for (const char* plate : {"粤B12345", "粤B12347"}) {
    ListRow row;
    row.texts[kPlateNumberColumn] = Gbk(plate);
    app->Plates().Append(row);
  }
  StartCheckRun(app);
  ASSERT_TRUE(messages->WaitForMessages(1));
  EXPECT_EQ(messages->shown[0].text, Gbk("查询结束！"));
  EXPECT_EQ(app->Plates().RowAt(0)->value, kAvailable);
  EXPECT_EQ(app->Plates().RowAt(1)->value, kTaken);
  const std::string received = SendHttpRequest(service.BaseUrl() + "/query/received");
  ASSERT_NE(received.find(std::string("&Token=") + kToken + "&"), std::string::npos) << received;

  const std::string logText = log->LogText();
  EXPECT_EQ(logText.find(kToken), std::string::npos) << GbkToUtf8(logText);
  EXPECT_EQ(FilesHolding(home.Path(), kToken), std::vector<std::string>{});
  const std::map<int, std::string> commandLines = OwnCommandLines();
  EXPECT_GE(commandLines.size(), 2u) << "this process and the service";
  for (const auto& [pid, line] : commandLines) EXPECT_EQ(line.find(kToken), std::string::npos) << "process " << pid;
}

}  // namespace
}  // namespace vk
