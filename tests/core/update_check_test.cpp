// The release check: fetching the record within its bound and only from an
// allowed address, vetting it (expiry, serial), and when CheckForUpdate opens
// the window at all.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>

#include "fakes/fake_ports.h"
#include "fakes/scratch_folder.h"
#include "platform/posix/files.h"
#include "platform/posix/posix_update_system.h"
#include "ports/update_window_port.h"
#include "text/encoding.h"
#include "update/update_check.h"
#include "update/update_record.h"
#include "update/update_start.h"
#include "update/update_state.h"
#include "update_archive.h"

namespace vk {
namespace {

// Notes whether the window was opened; closes at once.
class ClosingWindow : public UpdateWindowPort {
 public:
  // Counts calls of Run, so a test can tell that the window was left closed (0) or opened once
  // (1).
  int runs = 0;
  // Returns without calling callbacks.opened(), so the update itself does not get going.
  void Run(const std::string&, const std::string&, const UpdateWindowCallbacks&) override { ++runs; }
  void SetProgressText(const std::string&) override {}
  void SetProgressBar(int) override {}
  void StopTimer() override {}
  void UpdateAbandoned() override {}
};

// Gives a fixed answer instead of asking the disk, because the real one would depend on the user
// running the tests: root can write nearly anywhere.
class ReadOnlyRunDirectory : public PosixUpdateSystem {
 public:
  bool IsWritableDirectory(const std::string&) override { return false; }
};

// The window closes at once, so nothing is ever downloaded into it.
class WritableRunDirectory : public PosixUpdateSystem {
 public:
  bool IsWritableDirectory(const std::string&) override { return true; }
};

constexpr const char* kDataFolder = "/home/u/.local/share/velkarin/data";
// Must be the very path at which the update code keeps its state, since the tests plant state in
// FakeFiles under this key. With another name the planted state would go unnoticed.
const std::string kStatePath = std::string(kDataFolder) + "/update-state.json";

// Holds what one check reads and what it leaves behind. The tests make a fresh one for each case,
// so messages, log lines and window counts do not carry over.
struct Checked {
  test::FakeMessages messages;
  ClosingWindow window;
  test::FakeFiles files;
  std::vector<std::string> log;
  bool installed = false;
};

// The digest of 64 times "a" and the serial 3 are what the planted state files below are made to
// match or to miss.
LatestVersionRecord Record(const std::string& latestVersion) {
  return {latestVersion, "abc", "http://127.0.0.1:1/abc.zip", std::string(64, 'a'), "", 3, "2031-01-01T00:00:00Z"};
}

// The log function keeps a reference to the Checked object, so the returned site must not be used
// after that object is gone.
UpdateSite Site(Checked& c, UpdateSystemPort& system) {
  return {"/nonexistent-run-directory", kDataFolder, system, c.files,
          [&c](const std::string& line) { c.log.push_back(line); }};
}

void Check(const LatestVersionRecord& record, Checked& c, UpdateSystemPort& system) {
  // Designated initialisers have to follow the order in which UpdateContext declares its members.
  // The installed flag is read at this point, so a test has to set it before calling Check.
  UpdateContext context{.programVersion = "2.1.0",
                        .installed = c.installed,
                        .http = {},
                        .messages = c.messages,
                        .window = c.window,
                        .site = Site(c, system)};
  CheckForUpdate(record, context);
}

// Versions are compared as text for equality, not by which is newer: the lower 2.0.9, the shorter
// 2.1 and even "2.1.0 " with a blank at its end announce an update to a program at 2.1.0.
TEST(UpdateCheck, AnyOtherVersionTextAnnouncesTheUpdateAndOpensTheWindow) {
  const struct {
    const char* version;
    bool differs;
  } cases[] = {{"2.1.0", false}, {"2.2.0", true}, {"2.0.9", true}, {"2.1.0 ", true}, {"", true}, {"2.1", true}};
  for (const auto& v : cases) {
    Checked c;
    WritableRunDirectory system;
    Check(Record(v.version), c, system);
    EXPECT_EQ(c.window.runs, v.differs ? 1 : 0) << v.version;
    // Has to stop the test on a mismatch, as the lines below index the first message.
    ASSERT_EQ(c.messages.shown.size(), v.differs ? 1u : 0u) << v.version;
    if (v.differs) {
      EXPECT_EQ(c.messages.shown[0].text, Gbk("当前版本需要更新,我们将会为您自动更新！请稍后..."));
      EXPECT_EQ(c.messages.shown[0].title, Gbk("温馨提示："));
      EXPECT_EQ(c.messages.shown[0].icon, kIconInformation);
      EXPECT_EQ(c.messages.shown[0].buttons, kButtonsOk);
    }
  }
}

// Each of these keeps the program as it is, says why in the log and shows
// neither the announcement nor the window. But for the last case the run
// directory is writable (a package installed under a prefix the user owns,
// or run as root, can be written).
TEST(UpdateCheck, NothingIsReplacedForAnInstalledProgramTheLastAppliedArchiveOrAReadOnlyFolder) {
  // Equal to the digest that Record gives, so a state holding it refers to this very archive.
  const std::string sha(64, 'a');
  const struct {
    const char* what;
    bool installed;
    std::string state;      // update-state.json; empty: none
    // Chooses which of the two update systems below the case runs with.
    bool readOnly;
    bool stateUnwritable;   // the data folder cannot take update-state.json
    // The single log line expected. The refusals for an archive also name its digest and version.
    std::string line;
  } cases[] = {
      {"installed by the package manager", true, "", false, false,
       Gbk("程序由软件包管理器安装，不自动更新；新版本 2.2.0 请通过软件包管理器安装")},
      {"the archive applied last", false, R"({"highestSerial": 3, "appliedSha256": ")" + sha + "\"}", false, false,
       Gbk("更新包已安装过一次，不再重复安装（sha256 ") + sha + Gbk("，版本 2.2.0）")},
      // Refused once for what it holds: not downloaded again at every start.
      {"the archive refused for its content", false, R"({"highestSerial": 3, "refusedSha256": ")" + sha + "\"}", false,
       false, Gbk("更新包曾因内容不合要求被拒绝，不再下载（sha256 ") + sha + Gbk("，版本 2.2.0）")},
      {"run directory not writable", false, "", true, false, Gbk("程序目录不可写，不进行自动更新")},
      // What is applied must be remembered first, or a release whose program
      // reports another version would update at every start, for ever.
      {"data folder not writable", false, "", false, true, Gbk("无法在数据目录记录更新，不进行自动更新")},
  };
  for (const auto& k : cases) {
    Checked c;
    c.installed = k.installed;
    // An empty state means that there is no file at all, which is not the same as a file without
    // content.
    if (!k.state.empty()) c.files.files[kStatePath] = k.state;
    if (k.stateUnwritable) c.files.unwritable.push_back(kStatePath);
    WritableRunDirectory writable;
    ReadOnlyRunDirectory readOnly;
    // The cast gives the conditional a common type: the two classes are siblings, and neither
    // converts to the other.
    Check(Record("2.2.0"), c, k.readOnly ? static_cast<UpdateSystemPort&>(readOnly) : writable);
    EXPECT_EQ(c.window.runs, 0) << k.what;
    EXPECT_TRUE(c.messages.shown.empty()) << k.what;
    // Comparing the whole log also shows that nothing else was written beside the one reason.
    EXPECT_EQ(c.log, std::vector<std::string>{k.line}) << k.what;
  }
  // Another archive than the one applied or refused last is taken.
  Checked c;
  // The stored serial equals the record's, and neither stored digest is the record's, so the
  // window opens. This shows that the refusals above come from the digest and not from the mere
  // presence of a state file.
  c.files.files[kStatePath] = R"({"highestSerial": 3, "appliedSha256": ")" + std::string(64, 'b') +
                              R"(", "refusedSha256": ")" + std::string(64, 'c') + "\"}";
  WritableRunDirectory system;
  Check(Record("2.2.0"), c, system);
  EXPECT_EQ(c.window.runs, 1);
}

// The update window as a front end without a user drives it: opened, then
// closed once the update is over without having ended the process.
class UnattendedWindow : public UpdateWindowPort {
 public:
  // Blocks until UpdateAbandoned is called for the update started by opened(). The 60 seconds
  // merely turn a hang into a failure. A promise hands out its future once, so each object is good
  // for one Run.
  void Run(const std::string&, const std::string&, const UpdateWindowCallbacks& callbacks) override {
    callbacks.opened();
    ASSERT_EQ(abandoned_.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }
  void SetProgressText(const std::string&) override {}
  void SetProgressBar(int) override {}
  void StopTimer() override {}
  // Runs on another thread than the waiting Run; the promise carries the signal across, even if it
  // is set before the wait begins. Setting it a second time would throw.
  void UpdateAbandoned() override { abandoned_.set_value(); }

 private:
  std::promise<void> abandoned_;
};

// Whatever is thrown on the update's own thread (here by the log, at the
// first line the failed download writes) ends the update there with a line
// of its own: the process goes on under the old release.
TEST(UpdateCheck, NothingThrownOnTheUpdatesThreadEscapesIt) {
  test::FakeMessages messages;
  UnattendedWindow window;
  test::FakeFiles files;
  WritableRunDirectory system;
  // The log is written from the update's thread and read by the test, so both take this lock.
  std::mutex logMutex;
  std::vector<std::string> log;
  // Makes just the first line throw. If every line did, the report of the failure could not be
  // recorded either.
  bool thrown = false;
  UpdateContext context{.programVersion = "2.1.0",
                        .installed = false,
                        .http = {},
                        .messages = messages,
                        .window = window,
                        .site = {"/nonexistent-run-directory", kDataFolder, system, files,
                                 [&](const std::string& line) {
                                   std::lock_guard lock(logMutex);
                                   // Stored before the throw, so the line that set off the failure
                                   // is still there to be checked as log[0].
                                   log.push_back(line);
                                   if (!thrown) {
                                     thrown = true;
                                     // Unwinding releases the lock held above; otherwise the next
                                     // line logged would wait on it for ever.
                                     throw std::runtime_error("the log is full");
                                   }
                                 }}};
  CheckForUpdate(Record("2.2.0"), context);
  std::lock_guard lock(logMutex);
  // The exact count shows that the update ended with its report and wrote nothing after it. It
  // must also stop the test on a mismatch, because the two entries are indexed next.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], Gbk("更新包下载失败"));
  EXPECT_EQ(log[1], Gbk("更新出错，已放弃，程序照常运行：the log is full"));
}

// A download cut short by a kill leaves its partial file; the next start
// removes it, whatever the update source says now.
TEST(UpdateStart, APartialDownloadLeftByAKillIsRemoved) {
  // A real folder, as the leftover file is written to the disk and looked for there, unlike the
  // state file, which lives in FakeFiles.
  test::ScratchFolder scratch;
  ASSERT_TRUE(WriteWholeFile(scratch.File(".velkarin-update-download"), "half an archive"));
  Checked c;
  WritableRunDirectory system;
  UpdateContext context{.programVersion = "2.1.0",
                        .installed = false,
                        .http = {},
                        .messages = c.messages,
                        .window = c.window,
                        .site = {scratch.Path(), kDataFolder, system, c.files,
                                 [&c](const std::string& line) { c.log.push_back(line); }}};
  // The first argument is empty, so there is nothing on offer from the update source, and the
  // leftover is removed all the same.
  UpdateAtStart({}, 0, context, [](const std::string&) {});
  EXPECT_FALSE(std::filesystem::exists(scratch.File(".velkarin-update-download")));
  // Comparing the whole log shows that the removal is reported and that this start has nothing
  // else to say.
  EXPECT_EQ(c.log, std::vector<std::string>{Gbk("已删除上次未下载完的更新包")});
}

// A record passes if the present second lies before its expiry and its serial is not below the
// highest one accepted so far. Acceptance raises the stored serial to the record's; refusal leaves
// it alone.
TEST(UpdateRecordAcceptance, ExpiredRecordsAndLowerSerialsAreRefusedAndTheHighestSerialIsKept) {
  // 2031-01-01T00:00:00Z, the records' expiry.
  constexpr std::int64_t kExpiry = 1924992000;
  // The expiry second itself already counts as expired: kExpiry - 1 passes and kExpiry does not.
  // An equal serial passes, or an unchanged record would be refused the second time it is seen.
  // The expired rows offer serial 3 against a stored 1, so the 1 kept afterwards shows that a
  // refused record does not move the mark.
  const struct {
    const char* what;
    std::int64_t stored;  // highest serial accepted before; -1: no state file
    std::int64_t serial;
    std::int64_t now;
    bool accepted;
    std::int64_t kept;    // highest serial afterwards
    std::string line;     // the log's, when refused
  } cases[] = {
      {"first record", -1, 3, kExpiry - 1, true, 3, ""},
      {"same serial again", 3, 3, kExpiry - 1, true, 3, ""},
      {"higher serial", 3, 9, kExpiry - 1, true, 9, ""},
      {"lower serial: a replay", 5, 3, kExpiry - 1, false, 5,
       Gbk("更新信息的序号 3 低于已接受的序号 5，可能是重放的旧记录，已忽略")},
      {"expires this second", 1, 3, kExpiry, false, 1, Gbk("更新信息已过期（2031-01-01T00:00:00Z），已忽略")},
      {"expired long ago", 1, 3, kExpiry + 86400 * 400, false, 1,
       Gbk("更新信息已过期（2031-01-01T00:00:00Z），已忽略")},
  };
  for (const auto& k : cases) {
    Checked c;
    WritableRunDirectory system;
    // A stored value of -1 plants no file, which is how a first start looks.
    if (k.stored >= 0) c.files.files[kStatePath] = R"({"highestSerial": )" + std::to_string(k.stored) + "}";
    LatestVersionRecord record = Record("2.2.0");
    record.serial = k.serial;
    EXPECT_EQ(AcceptRecord(record, k.now, Site(c, system)), k.accepted) << k.what;
    // Read back through the state file, because the next start has nothing else to go by.
    EXPECT_EQ(ReadUpdateState(c.files, kDataFolder).highestSerial, k.kept) << k.what;
    EXPECT_EQ(c.log, k.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.line}) << k.what;
  }
}

TEST(UpdateRecordAcceptance, TheHighestSerialSurvivesTheArchiveBeingRemembered) {
  Checked c;
  WritableRunDirectory system;
  // Puts serial 3 into the state; a present time of 0 lies far before the expiry.
  ASSERT_TRUE(AcceptRecord(Record("2.2.0"), 0, Site(c, system)));
  // The state is read, changed in one field and written back whole. Writing a new state with just
  // the digest would drop the highest serial, and older records would pass again.
  UpdateState state = ReadUpdateState(c.files, kDataFolder);
  state.appliedSha256 = std::string(64, 'c');
  ASSERT_TRUE(WriteUpdateState(c.files, kDataFolder, state));
  const UpdateState back = ReadUpdateState(c.files, kDataFolder);
  EXPECT_EQ(back.highestSerial, 3);
  EXPECT_EQ(back.appliedSha256, std::string(64, 'c'));
}

// Plain http is accepted for the machine itself and refused elsewhere, private networks included;
// https is accepted for remote hosts too. The host has to match as a whole, because a name that
// merely begins like a loopback address or like localhost can belong to any domain. Letter case
// does not matter, malformed loopback numbers are refused, and another scheme is refused even for
// the loopback address.
TEST(UpdateSourceAddress, HttpsOrALoopbackAddressOnly) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://updates.example.com/latest.json", true},
      {"https://203.0.113.5:8443/latest.json", true},
      {"http://127.0.0.1:8090/update/latest.json", true},
      {"http://127.1.2.3/latest.json", true},
      {"http://localhost:8090/latest.json", true},
      {"http://LOCALHOST/latest.json", true},
      {"http://[::1]:8090/latest.json", true},
      {"http://updates.example.com/latest.json", false},
      {"http://10.0.0.1/latest.json", false},
      {"http://127.0.0.1.example.com/latest.json", false},
      {"http://localhost.example.com/latest.json", false},
      {"http://127.0.0.256/latest.json", false},
      {"http://127.0.0/latest.json", false},
      {"http://128.0.0.1/latest.json", false},
      {"ftp://127.0.0.1/latest.json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAllowedUpdateSource(c.url), c.allowed) << c.url;
}

// The address is judged before the fetch function is called, so not even a request goes out to a
// refused source.
TEST(UpdateRecordFetch, APlainHttpSourceElsewhereIsNeverAsked) {
  std::vector<std::string> log;
  bool asked = false;
  EXPECT_FALSE(FetchUpdateRecord("http://updates.example.com/latest.json", "", 1,
                                 [&asked](const std::string&) {
                                   asked = true;
                                   return std::string("{}");
                                 },
                                 [&log](const std::string& line) { log.push_back(line); }));
  // The empty result alone would not prove this, since the answer "{}" would be turned down as
  // well.
  EXPECT_FALSE(asked);
  EXPECT_EQ(log, std::vector<std::string>{Gbk("更新服务器地址必须使用 https（本机回环地址除外），本次不检查更新：") +
                                          "http://updates.example.com/latest.json"});
}

TEST(UpdateRecordFetch, NoAddressNoAnswerAndASlowAnswerAllMeanNoRecord) {
  std::vector<std::string> log;
  const UpdateLog note = [&log](const std::string& line) { log.push_back(line); };
  // A proper key, made anew for each run, so that the refusals below come from the answer and not
  // from an unusable key.
  const std::string key = services::PublicKeyBase64(services::NewPrivateKeyPem());

  // An empty address means that no check is wanted: it gives no record and, unlike the failures
  // below, no log line.
  EXPECT_FALSE(FetchUpdateRecord("", key, 1, [](const std::string&) { return std::string("x"); }, note));
  EXPECT_TRUE(log.empty());

  // An empty answer is how the fetch function reports that nothing was received.
  EXPECT_FALSE(FetchUpdateRecord("http://127.0.0.1:1/x", key, 1, [](const std::string&) { return std::string(); }, note));
  EXPECT_EQ(log.back(), Gbk("无法连接更新服务器，本次不检查更新"));

  // An answer that names no format counts as format 1 and is refused for that before its contents
  // are considered.
  EXPECT_FALSE(FetchUpdateRecord("http://127.0.0.1:1/x", key, 1, [](const std::string&) { return std::string("{}"); }, note));
  EXPECT_EQ(log.back(), Gbk("更新信息的格式为 format 1，本程序只接受 format 2，已忽略"));

  // The right format gets past that step, and the answer then fails because it has neither fields
  // nor a signature.
  EXPECT_FALSE(FetchUpdateRecord("http://127.0.0.1:1/x", key, 1,
                                 [](const std::string&) { return std::string("{\"format\": 2}"); }, note));
  EXPECT_EQ(log.back(), Gbk("更新信息无效或签名不符，已忽略"));

  // An answer that comes only after the bound: start-up has gone on by then.
  auto release = std::make_shared<std::promise<void>>();
  // Shared, because the fetch function captures it by copy and may itself be copied, which a plain
  // future does not allow. The copy also stays usable if the function is still waiting after the
  // call has returned.
  std::shared_future<void> released = release->get_future().share();
  // The third argument is the bound in seconds, here 1. The call has to come back while the fetch
  // function is still waiting; if it waited for the answer, the test would hang here, since the
  // release comes afterwards.
  EXPECT_FALSE(FetchUpdateRecord("http://127.0.0.1:1/x", key, 1,
                                 [released](const std::string&) {
                                   released.wait();
                                   return std::string("{}");
                                 },
                                 note));
  EXPECT_EQ(log.back(), Gbk("更新服务器未在 1 秒内应答，本次不检查更新"));
  // Frees the fetch function, which has been waiting since the call gave up on it.
  release->set_value();
}

TEST(UpdateRecordFetch, AVerifiedAnswerGivesItsRecord) {
  // The one private key both signs the document and yields the public key handed to the fetch, so
  // the signature can be verified.
  const std::string pem = services::NewPrivateKeyPem();
  const std::string sha256(64, 'c');
  // The signature covers these values joined by line feeds in exactly this order, with none after
  // the notice. One byte of difference from what the reader puts together again makes the
  // signature fail.
  const std::string signedText =
      "velkarin-update\n2\n4\n2031-01-01T00:00:00Z\n2.2.0\nabc\n" + sha256 + "\n公告";
  // Repeats the signed values as JSON. Whoever changes one of them here, such as the serial 4,
  // must change it in signedText as well.
  const std::string document = std::string("{\"format\":2,\"serial\":4,\"expires\":\"2031-01-01T00:00:00Z\",") +
                               "\"latestVersion\":\"2.2.0\",\"archiveName\":\"abc\"," +
                               "\"downloadUrl\":\"http://127.0.0.1:1/abc.zip\",\"sha256\":\"" + sha256 +
                               "\",\"notice\":\"公告\",\"signature\":\"" + services::SignBase64(pem, signedText) + "\"}";
  std::vector<std::string> log;
  const auto record = FetchUpdateRecord("http://127.0.0.1:1/x", services::PublicKeyBase64(pem), 5,
                                        [&document](const std::string&) { return document; },
                                        [&log](const std::string& line) { log.push_back(line); });
  // Stops the test if there is no record, since the lines below dereference it.
  ASSERT_TRUE(record.has_value());
  // The notice comes back in UTF-8, as it stood in the document, without conversion to GBK.
  EXPECT_EQ(record->notice, "公告");
  EXPECT_EQ(record->serial, 4);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace vk
