// The whole update with real processes: an old build of the probe program in
// a scratch run directory, the update source stand-in serving a new build,
// the old one replacing itself and starting the new one. Then every attack on
// the way, each of which must leave the old program in place and running.

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "fakes/scratch_folder.h"
#include "integration/service_process.h"
#include "platform/posix/files.h"
#include "update_archive.h"

extern char** environ;

namespace vk {
namespace {

namespace fs = std::filesystem;

constexpr auto kBound = std::chrono::seconds(60);

const std::string& MakerKey() {
  static const std::string pem = services::NewPrivateKeyPem();
  return pem;
}

// Waits until path exists, woken by the folder's own changes; false after the bound.
bool WaitForFile(const std::string& folder, const std::string& path) {
  const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) return false;
  ::inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  bool found = fs::exists(path);
  while (!found && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    ::poll(&p, 1, static_cast<int>(left.count()) + 1);
    char events[4096];
    while (::read(fd, events, sizeof events) > 0) {
    }
    found = fs::exists(path);
  }
  ::close(fd);
  return found;
}

// What the settings file says of the update source.
struct SourceSettings {
  std::string publicKey;  // empty: the maker's
  int waitSeconds = 10;
  std::string url;        // empty: the stand-in's record
};
SourceSettings WithKey(std::string publicKey) { return {std::move(publicKey), 10, ""}; }
SourceSettings WithWait(int waitSeconds, std::string url = "") { return {"", waitSeconds, std::move(url)}; }

class UpdateEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { PlaceOldRelease("run"); }

  // The old build as "velkarin" in a fresh run directory below the scratch folder.
  void PlaceOldRelease(const std::string& folder) {
    fs::remove_all(scratch.File("run"));
    fs::remove_all(scratch.File("prefix"));
    fs::remove_all(scratch.File("home"));
    run = scratch.File(folder);
    fs::create_directories(run);
    fs::create_directories(scratch.File("home/config/velkarin"));
    fs::copy_file(OLD_PROBE_PATH, run + "/velkarin");
    ASSERT_TRUE(ReadWholeFile(run + "/velkarin", oldProgram));
    ASSERT_TRUE(WriteWholeFile(scratch.File("maker.pem"), MakerKey()));
  }

  // Starts the stand-in with the maker's key and the new build, writes the
  // settings and runs the old build once, to its end.
  void RunOldRelease(const std::vector<std::string>& serviceOptions, const SourceSettings& source = {}) {
    std::vector<std::string> options{"--update-key", scratch.File("maker.pem"), "--update-program", NEW_PROBE_PATH,
                                     "--update-name", "velkarin-2.2.0", "--update-notice", "新版公告"};
    options.insert(options.end(), serviceOptions.begin(), serviceOptions.end());
    service = std::make_unique<test::ServiceProcess>(options);
    ASSERT_TRUE(service->Started()) << service->Output();
    const std::string key = source.publicKey.empty() ? services::PublicKeyBase64(MakerKey()) : source.publicKey;
    const std::string url = source.url.empty() ? service->BaseUrl() + "/update/latest.json" : source.url;
    ASSERT_TRUE(WriteWholeFile(scratch.File("home/config/velkarin/settings.json"),
                               "{\"updateSourceUrl\": \"" + url + "\", " + "\"updatePublicKey\": \"" + key +
                                   "\", \"updateCheckWaitSeconds\": " + std::to_string(source.waitSeconds) + "}"));

    // Settings and data of the test's own (an installed program keeps its
    // data in the user's data folder).
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!entry.starts_with("XDG_CONFIG_HOME=") && !entry.starts_with("XDG_DATA_HOME=")) env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + scratch.File("home/config"));
    env.push_back("XDG_DATA_HOME=" + scratch.File("home/data"));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = run + "/velkarin";
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  std::string Log() {
    std::string text;
    ReadWholeFile(run + "/probe-log.txt", text);
    return text;
  }

  // What the run directory holds besides the probe's notes and the data
  // folder beside the program.
  std::vector<std::string> ProgramFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(run)) {
      const std::string name = e.path().filename().string();
      if (name != "probe-log.txt" && name != "data" && !name.starts_with("ran-")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  void ExpectOldReleaseKeptRunning() {
    EXPECT_TRUE(fs::exists(run + "/ran-2.1.0")) << Log();
    EXPECT_FALSE(fs::exists(run + "/ran-2.2.0"));
    EXPECT_EQ(ProgramFiles(), std::vector<std::string>{"velkarin"}) << Log();
    std::string program;
    ASSERT_TRUE(ReadWholeFile(run + "/velkarin", program));
    EXPECT_TRUE(program == oldProgram);
    EXPECT_FALSE(fs::exists(scratch.File("escaped-by-update.txt")));
  }

  // A record refused as a whole: neither its window nor its notice.
  void ExpectRecordRefused(const std::string& reason) {
    ExpectOldReleaseKeptRunning();
    EXPECT_NE(Log().find("log " + reason), std::string::npos) << Log();
    EXPECT_EQ(Log().find("window"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("notice"), std::string::npos) << Log();
  }

  test::ScratchFolder scratch{"velkarin-update"};
  std::string run;
  std::string oldProgram;
  std::unique_ptr<test::ServiceProcess> service;
};

TEST_F(UpdateEndToEnd, TheOldReleaseReplacesItselfAndTheNewOneRuns) {
  RunOldRelease({});
  ASSERT_TRUE(WaitForFile(run, run + "/ran-2.2.0")) << Log();
  EXPECT_FALSE(fs::exists(run + "/ran-2.1.0"));
  EXPECT_EQ(ProgramFiles(), (std::vector<std::string>{"readme.txt", "velkarin-2.2.0[2.2.0]"})) << Log();
  struct stat st {};
  ASSERT_EQ(::stat((run + "/velkarin-2.2.0[2.2.0]").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  const std::string log = Log();
  EXPECT_NE(log.find("[2.1.0] notice 新版公告"), std::string::npos) << log;
  EXPECT_NE(log.find("[2.1.0] message 温馨提示： 当前版本需要更新,我们将会为您自动更新！请稍后..."), std::string::npos) << log;
  EXPECT_NE(log.find("[2.1.0] window 当前版本:2.1.0 最新版本:2.2.0"), std::string::npos) << log;
  EXPECT_NE(log.find("[2.1.0] progress 正在替换文件,请稍后..."), std::string::npos) << log;
  EXPECT_NE(log.find("[2.2.0] started"), std::string::npos) << log;
  // The new release sees its own version announced: no window.
  EXPECT_EQ(log.find("[2.2.0] window"), std::string::npos) << log;
}

TEST_F(UpdateEndToEnd, AnEqualVersionOpensNoWindow) {
  RunOldRelease({"--update-version", "2.1.0"});
  EXPECT_EQ(Log().find("window"), std::string::npos) << Log();
  EXPECT_NE(Log().find("notice 新版公告"), std::string::npos) << Log();
  ExpectOldReleaseKeptRunning();
}

TEST_F(UpdateEndToEnd, EveryAttackLeavesTheOldReleaseInPlaceAndRunning) {
  const struct {
    const char* attack;
    std::vector<std::string> options;
    const char* reason;  // the log's line
    bool wrongKey = false;
    bool recordRefused = false;  // refused before any window
  } cases[] = {
      {"tampered archive", {"--update-tamper", "archive"}, "更新未完成，程序照常运行：下载的文件校验失败"},
      {"tampered record", {"--update-tamper", "record"}, "更新信息无效或签名不符", false, true},
      {"tampered signature", {"--update-tamper", "signature"}, "更新信息无效或签名不符", false, true},
      {"wrong key", {}, "更新信息无效或签名不符", true, true},
      {"zip-slip entry", {"--update-attack", "zip-slip"}, "更新未完成，程序照常运行：更新包含有不安全的条目"},
      {"absolute entry", {"--update-attack", "absolute"}, "更新未完成，程序照常运行：更新包含有不安全的条目"},
      {"symlink entry", {"--update-attack", "symlink"}, "更新未完成，程序照常运行：更新包含有不安全的条目"},
      {"error page as archive", {"--update-attack", "error-page"}, "更新未完成，程序照常运行：下载的文件校验失败"},
      {"download cut short", {"--update-cut"}, "更新包下载失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attack);
    fs::remove(scratch.File("escaped-by-update.txt"));
    SetUp();
    RunOldRelease(c.options, WithKey(c.wrongKey ? services::PublicKeyBase64(services::NewPrivateKeyPem()) : ""));
    ExpectOldReleaseKeptRunning();
    EXPECT_NE(Log().find(std::string("log ") + c.reason), std::string::npos) << Log();
    EXPECT_EQ(Log().find("下载已停止"), std::string::npos) << Log();
    if (c.recordRefused) {
      // No record at all: neither its window nor its notice.
      EXPECT_EQ(Log().find("window"), std::string::npos) << Log();
      EXPECT_EQ(Log().find("notice"), std::string::npos) << Log();
    } else {
      EXPECT_NE(Log().find("window closed"), std::string::npos) << Log();
    }
  }
  EXPECT_FALSE(fs::exists("/tmp/escaped-by-update.txt"));
}

// Zip tools on Chinese Windows write names in GBK without the UTF-8 flag:
// such a release goes in under the names' UTF-8 form. A name that is neither
// GBK nor UTF-8 refuses the release (it once crashed the program at every
// start), and the same archive is not even downloaded at the next start.
TEST_F(UpdateEndToEnd, AGbkNameUpdatesAndANameOfNoEncodingIsRefusedOnce) {
  RunOldRelease({"--update-attack", "bad-name"});
  ExpectOldReleaseKeptRunning();
  EXPECT_NE(Log().find("log 更新包中的文件名无法识别（既非 GBK 也非 UTF-8）：\\xFF\\xFE.txt"), std::string::npos) << Log();
  EXPECT_NE(Log().find("log 更新未完成，程序照常运行：更新包中有无法识别的文件名"), std::string::npos) << Log();
  fs::remove(run + "/probe-log.txt");
  RunOldRelease({"--update-attack", "bad-name"});
  ExpectOldReleaseKeptRunning();
  EXPECT_NE(Log().find("log 更新包曾因内容不合要求被拒绝，不再下载（sha256 "), std::string::npos) << Log();
  EXPECT_EQ(Log().find("window"), std::string::npos) << Log();

  // Last: the new release started by the update is not waited for.
  SetUp();
  RunOldRelease({"--update-attack", "gbk-name"});
  ASSERT_TRUE(WaitForFile(run, run + "/ran-2.2.0")) << Log();
  EXPECT_EQ(ProgramFiles(), (std::vector<std::string>{"readme.txt", "velkarin-2.2.0[2.2.0]", "说明.txt"})) << Log();
}

// A record the maker signed once, served again later, must not take the
// program back: neither one of a lower serial than a record accepted before,
// nor one of the format before serials, nor one that has expired.
TEST_F(UpdateEndToEnd, OldRecordsServedAgainAreRefused) {
  const struct {
    const char* what;
    std::vector<std::string> options;
    const char* reason;
  } cases[] = {
      {"lower serial", {"--update-serial", "4"}, "更新信息的序号 4 低于已接受的序号 5，可能是重放的旧记录，已忽略"},
      {"format 1", {"--update-format", "1"}, "更新信息的格式为 format 1，本程序只接受 format 2，已忽略"},
      {"expired", {"--update-expires", "2020-01-01T00:00:00Z"}, "更新信息已过期（2020-01-01T00:00:00Z），已忽略"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // This release, signed with serial 5: accepted, and only its notice shown.
    RunOldRelease({"--update-version", "2.1.0", "--update-serial", "5"});
    ASSERT_NE(Log().find("[2.1.0] notice 新版公告"), std::string::npos) << Log();
    fs::remove(run + "/probe-log.txt");
    // The downgrade, correctly signed once.
    std::vector<std::string> options{"--update-version", "2.0.0"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    RunOldRelease(options);
    ExpectRecordRefused(c.reason);
  }
}

TEST_F(UpdateEndToEnd, APlainHttpSourceOnAnotherHostIsNeverAsked) {
  // A documentation address: nothing answers there, and nothing is asked.
  RunOldRelease({}, WithWait(1, "http://192.0.2.1:9/update/latest.json"));
  ExpectRecordRefused("更新服务器地址必须使用 https（本机回环地址除外），本次不检查更新：http://192.0.2.1:9/update/latest.json");
}

// A record whose version is not the one its archive's program reports
// (here 2.3.0 for the 2.2.0 build) updates once, not at every start.
TEST_F(UpdateEndToEnd, TheSameArchiveIsNeverAppliedTwice) {
  RunOldRelease({"--update-version", "2.3.0"});
  ASSERT_TRUE(WaitForFile(run, run + "/ran-2.2.0")) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("[2.2.0] log 更新包已安装过一次，不再重复安装（sha256 "), std::string::npos) << log;
  EXPECT_EQ(log.find("[2.2.0] window"), std::string::npos) << log;
  EXPECT_NE(log.find("[2.2.0] notice 新版公告"), std::string::npos) << log;
  EXPECT_EQ(ProgramFiles(), (std::vector<std::string>{"readme.txt", "velkarin-2.2.0[2.3.0]"})) << log;
}

// A program the package manager installed (its prefix holds the marker)
// shows the notice and leaves updating to the package manager, even where
// it could write its own folder.
TEST_F(UpdateEndToEnd, AnInstalledProgramNeverReplacesItself) {
  PlaceOldRelease("prefix/bin");
  ASSERT_TRUE(WriteWholeFile(scratch.File("prefix/share/velkarin/installed"), ""));
  RunOldRelease({});
  ExpectOldReleaseKeptRunning();
  const std::string log = Log();
  EXPECT_NE(log.find("[2.1.0] notice 新版公告"), std::string::npos) << log;
  EXPECT_NE(log.find("[2.1.0] log 程序由软件包管理器安装，不自动更新；新版本 2.2.0 请通过软件包管理器安装"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("window"), std::string::npos) << log;
  EXPECT_EQ(log.find("message"), std::string::npos) << log;
}

TEST_F(UpdateEndToEnd, AHungUpdateSourceDoesNotHoldUpTheStart) {
  RunOldRelease({"--fault", "/update/latest.json=hang"}, WithWait(1));
  EXPECT_NE(Log().find("更新服务器未在 1 秒内应答"), std::string::npos) << Log();
  ExpectOldReleaseKeptRunning();
}

}  // namespace
}  // namespace vk
