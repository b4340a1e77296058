// An update cut short at any point (the process killed with SIGKILL, as a
// logout or a crash would end it) is completed or taken back at the next
// start from its journal, with the real file operations in a scratch run
// directory: the program is there under its own name before and after.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "fakes/scratch_folder.h"
#include "platform/posix/files.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_update_system.h"
#include "text/encoding.h"
#include "update/journal_rules.h"
#include "update/replace_and_restart.h"
#include "update/update_crypto.h"
#include "update/update_journal.h"
#include "update/update_state.h"
#include "update_archive.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

// Every change a replacement or a recovery makes, in order, written with
// paths relative to the run directory (the data folder's as "data/...") and
// the private folder's random name as "work". The process kills itself right
// after the change numbered dieAfter (0: never).
struct Changes {
  std::string scratch, run;
  std::vector<std::string> made;
  std::size_t dieAfter = 0;
  bool startFails = false;  // the new program cannot be started

  std::string Relative(const std::string& path) const {
    std::string name = path;
    if (name.starts_with(run + "/")) name = name.substr(run.size() + 1);
    else if (name.starts_with(scratch + "/")) name = name.substr(scratch.size() + 1);
    if (IsWorkFolderName(name.substr(0, name.find('/')))) name = "work" + name.substr(std::string(kWorkFolderPrefix).size() + 6);
    return name;
  }
  void Note(const std::string& change) {
    made.push_back(change);
    if (made.size() == dieAfter) ::raise(SIGKILL);
  }
};

// The real operations; starting a program and ending the process are noted.
// The running program is the old one when its name is there at the start,
// else the new one (whichever the user could start).
class NotingSystem : public PosixUpdateSystem {
 public:
  explicit NotingSystem(Changes& changes)
      : changes_(changes),
        program_(fs::exists(changes.run + "/velkarin") ? changes.run + "/velkarin" : changes.run + "/abc[2.2.0]") {}
  std::string ExecutablePath() override { return program_; }
  bool MakePrivateDirectory(const std::string& path) override {
    return Noted(PosixUpdateSystem::MakePrivateDirectory(path), "private folder " + Rel(path));
  }
  bool MakeDirectory(const std::string& path) override {
    return Noted(PosixUpdateSystem::MakeDirectory(path), "folder " + Rel(path));
  }
  bool Rename(const std::string& from, const std::string& to) override {
    return Noted(PosixUpdateSystem::Rename(from, to), "rename " + Rel(from) + " -> " + Rel(to));
  }
  bool Link(const std::string& existing, const std::string& newName) override {
    return Noted(PosixUpdateSystem::Link(existing, newName), "link " + Rel(existing) + " -> " + Rel(newName));
  }
  bool RemoveFile(const std::string& path) override {
    return Noted(PosixUpdateSystem::RemoveFile(path), "remove " + Rel(path));
  }
  bool RemoveTree(const std::string& path) override {
    return Noted(PosixUpdateSystem::RemoveTree(path), "remove " + Rel(path));
  }
  bool StartProgram(const std::string& program, const std::vector<std::string>&) override {
    return Noted(!changes_.startFails, "start " + Rel(program));
  }
  void LetGoOfInstance() override {}
  void TakeBackInstance() override {}
  void EndProcess(int code) override { changes_.made.push_back("end " + std::to_string(code)); }

 private:
  std::string Rel(const std::string& path) const { return changes_.Relative(path); }
  bool Noted(bool result, const std::string& change) {
    changes_.Note(change);
    return result;
  }
  Changes& changes_;
  const std::string program_;
};

class NotingFiles : public PosixFiles {
 public:
  explicit NotingFiles(Changes& changes) : changes_(changes) {}
  bool WriteWholeFile(const std::string& path, const std::string& contents, FileAccess access) override {
    const bool written = PosixFiles::WriteWholeFile(path, contents, access);
    changes_.Note("write " + changes_.Relative(path));
    return written;
  }

 private:
  Changes& changes_;
};

std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> names;
  // Lexically: a link is named as the link, not as where it leads.
  for (const auto& e : fs::recursive_directory_iterator(folder))
    names.insert(e.path().lexically_relative(folder).string() + (e.is_directory() && !e.is_symlink() ? "/" : ""));
  return names;
}

std::string Contents(const std::string& path) {
  std::string text;
  ReadWholeFile(path, text);
  return text;
}

enum class Outcome { Old, New };

// The old release (its program and notes) in a scratch run directory, the
// downloaded archive of the new one beside them, and an empty data folder.
class UpdateCutShort : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  void Reset() {
    fs::remove_all(run);
    fs::remove_all(data);
    fs::create_directories(run);
    fs::create_directories(data);
    ASSERT_TRUE(WriteWholeFile(run + "/velkarin", "old program"));
    ASSERT_TRUE(WriteWholeFile(run + "/readme.txt", "old notes"));
    ASSERT_TRUE(services::WriteArchive(run + "/abc.zip", {{"abc", "new program", 0100755},
                                                          {"readme.txt", "new notes", 0100644},
                                                          {"lib/x.so", "x", 0100644}}));
    record = {"2.2.0", "abc", "http://127.0.0.1:1/abc.zip", Sha256OfFile(run + "/abc.zip"), "", 1,
              "2031-01-01T00:00:00Z"};
  }

  Changes NewChanges(std::size_t dieAfter = 0, bool startFails = false) {
    return {scratch.Path(), run, {}, dieAfter, startFails};
  }

  // Runs what (the replacement or the recovery) in a child process that is
  // killed after its change numbered dieAfter; true when it died so.
  bool RunAndDie(std::size_t dieAfter, const std::function<void(const UpdateSite&)>& what, bool startFails = false) {
    const pid_t child = ::fork();
    if (child == 0) {
      Changes changes = NewChanges(dieAfter, startFails);
      NotingSystem system(changes);
      NotingFiles files(changes);
      what({run, data, system, files, [](const std::string&) {}});
      ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  bool ReplaceAndDie(std::size_t dieAfter, bool startFails = false) {
    return RunAndDie(dieAfter, [this](const UpdateSite& site) { ReplaceAndRestart(record, site); }, startFails);
  }
  bool RecoverAndDie(std::size_t dieAfter) {
    return RunAndDie(dieAfter, [](const UpdateSite& site) { RecoverInterruptedUpdate(site); });
  }

  // Either release, whole, under its own name.
  bool AProgramIsThere() {
    return Contents(run + "/velkarin") == "old program" || Contents(run + "/abc[2.2.0]") == "new program";
  }

  void ExpectRelease(Outcome outcome) {
    if (outcome == Outcome::Old) {
      EXPECT_EQ(FilesBelow(run), (std::set<std::string>{"velkarin", "readme.txt"}));
      EXPECT_EQ(Contents(run + "/velkarin"), "old program");
      EXPECT_EQ(Contents(run + "/readme.txt"), "old notes");
    } else {
      EXPECT_EQ(FilesBelow(run), (std::set<std::string>{"abc[2.2.0]", "readme.txt", "lib/", "lib/x.so"}));
      EXPECT_EQ(Contents(run + "/abc[2.2.0]"), "new program");
      EXPECT_EQ(Contents(run + "/readme.txt"), "new notes");
    }
    PosixFiles files;
    EXPECT_EQ(ReadUpdateState(files, data).appliedSha256, outcome == Outcome::New ? record.sha256 : "");
  }

  test::ScratchFolder scratch;
  std::string run = scratch.File("run");
  std::string data = scratch.File("data");
  LatestVersionRecord record;
};

// Every change of a replacement, in order, and which release the next start
// finds after the process was killed right after it. The commit is the
// rename that brings the new program in.
struct Point {
  const char* change;
  Outcome outcome;
};
const Point kPoints[] = {
    {"write .velkarin-update-journal", Outcome::Old},  // names the private folder
    {"private folder work", Outcome::Old},
    {"folder work/files", Outcome::Old},
    {"folder work/kept", Outcome::Old},
    // the release is unpacked and checked here
    {"write .velkarin-update-journal", Outcome::Old},  // now with every step
    {"write data/update-state.json", Outcome::Old},    // the archive remembered as applied, before anything moves
    {"rename readme.txt -> work/kept/readme.txt", Outcome::Old},
    {"rename work/files/readme.txt -> readme.txt", Outcome::Old},
    {"folder lib", Outcome::Old},
    {"rename work/files/lib/x.so -> lib/x.so", Outcome::Old},
    {"link velkarin -> oldVelkarin", Outcome::Old},
    {"rename work/files/abc -> abc[2.2.0]", Outcome::New},  // the commit
    {"remove abc.zip", Outcome::New},
    {"start abc[2.2.0]", Outcome::New},
    {"remove velkarin", Outcome::New},
    {"remove oldVelkarin", Outcome::New},
    {"remove work", Outcome::New},
    {"remove abc.zip", Outcome::New},
    {"remove .velkarin-update-journal", Outcome::New},
};

TEST_F(UpdateCutShort, TheTableNamesEveryChangeOfAReplacementInOrder) {
  Changes changes = NewChanges();
  NotingSystem system(changes);
  NotingFiles files(changes);
  ASSERT_TRUE(ReplaceAndRestart(record, {run, data, system, files, [](const std::string&) {}}));
  std::vector<std::string> expected;
  for (const Point& p : kPoints) expected.push_back(p.change);
  expected.push_back("end 0");
  EXPECT_EQ(changes.made, expected);
  ExpectRelease(Outcome::New);
}

TEST_F(UpdateCutShort, TheNextStartCompletesOrTakesBackAnUpdateKilledAtAnyPoint) {
  for (std::size_t i = 0; i < std::size(kPoints); ++i) {
    SCOPED_TRACE(std::string("killed after ") + std::to_string(i + 1) + ": " + kPoints[i].change);
    Reset();
    ASSERT_TRUE(ReplaceAndDie(i + 1));
    EXPECT_TRUE(AProgramIsThere());
    const bool oldThere = fs::exists(run + "/velkarin");
    const bool journalThere = fs::exists(run + "/.velkarin-update-journal");

    Changes changes = NewChanges();
    NotingSystem system(changes);
    NotingFiles files(changes);
    std::vector<std::string> log;
    const bool handedOver =
        RecoverInterruptedUpdate({run, data, system, files, [&log](const std::string& line) { log.push_back(line); }});
    ExpectRelease(kPoints[i].outcome);
    // The old program, started again, hands over to the new one it finds in
    // place; the new one just goes on.
    const bool oldStarted = kPoints[i].outcome == Outcome::New && oldThere;
    EXPECT_EQ(handedOver, oldStarted);
    EXPECT_EQ(std::count(changes.made.begin(), changes.made.end(), "start abc[2.2.0]"), oldStarted ? 1 : 0);
    // The new program finds the journal of the old one that started it and
    // is still finishing (or was killed finishing): the update did complete,
    // and that is no news for the log.
    if (!journalThere || (kPoints[i].outcome == Outcome::New && !oldThere)) {
      EXPECT_TRUE(log.empty());
    } else {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0], kPoints[i].outcome == Outcome::New ? Gbk("上次被中断的更新已完成：abc[2.2.0]")
                                                           : Gbk("上次更新被中断，已撤回，程序保持原版本"));
    }

    // Nothing is left to recover.
    Changes again = NewChanges();
    NotingSystem quiet(again);
    NotingFiles quietFiles(again);
    EXPECT_FALSE(RecoverInterruptedUpdate({run, data, quiet, quietFiles, [](const std::string&) {}}));
    EXPECT_TRUE(again.made.empty());
  }
}

// The recovery itself may be cut short too, at any of its changes: the start
// after it finishes the job the same way. The replacement is killed where
// the recovery has the most to take back or to complete.
TEST_F(UpdateCutShort, ARecoveryCutShortIsFinishedByTheNextStart) {
  const std::size_t firstKills[] = {1, 6, 7, 11, 12, 15};  // numbers of kPoints' changes
  for (const std::size_t killed : firstKills) {
    const std::size_t i = killed - 1;
    for (std::size_t j = 1;; ++j) {
      SCOPED_TRACE(std::string("replacement killed after ") + kPoints[i].change + ", recovery after its change " +
                   std::to_string(j));
      Reset();
      ASSERT_TRUE(ReplaceAndDie(i + 1));
      if (!RecoverAndDie(j)) break;  // it got through all its changes
      EXPECT_TRUE(AProgramIsThere());
      Changes changes = NewChanges();
      NotingSystem system(changes);
      NotingFiles files(changes);
      RecoverInterruptedUpdate({run, data, system, files, [](const std::string&) {}});
      ExpectRelease(kPoints[i].outcome);
    }
  }
}

// A journal the program did not write (planted, or damaged by hand) must not
// make the next start move or remove anything: one whose private folder is
// not a name the program makes, whose archive is not the release's, or whose
// steps reach anything but the release's own files is moved aside whole.
// The user's data lies in the run directory's data folder here.
class PlantedJournal : public UpdateCutShort {
 protected:
  void Plant(const std::string& json) {
    ASSERT_TRUE(WriteWholeFile(run + "/.velkarin-update-journal", json));
    fs::create_directories(run + "/data");
    ASSERT_TRUE(WriteWholeFile(run + "/data/precious.txt", "the user's"));
    fs::create_directories(scratch.File("outside"));
    ASSERT_TRUE(WriteWholeFile(scratch.File("outside/precious.txt"), "outside"));
    fs::create_symlink(scratch.File("outside"), run + "/link");
  }
  std::set<std::string> Planted() {
    return {"velkarin", "readme.txt", "abc.zip", "data/", "data/precious.txt", "link", ".velkarin-update-journal.refused"};
  }
};

std::string JournalWith(const std::string& work, const std::string& archive, const std::string& steps,
                        bool discarding = true) {
  return R"({"program": "velkarin", "newProgram": "abc[2.2.0]", "work": ")" + work + R"(", "archive": ")" +
         archive + R"(", "sha256": ")" + std::string(64, 'a') + R"(", "discarding": )" + (discarding ? "true" : "false") + R"(, "steps": [)" +
         steps + "]}";
}

TEST_F(PlantedJournal, AJournalBreakingAnyRuleIsMovedAsideAndNothingIsTouched) {
  const struct {
    const char* what;
    std::string journal;
  } cases[] = {
      {"the run folder as private folder", JournalWith(".", "abc.zip", "")},
      {"a private folder through a link", JournalWith("link/.", "abc.zip", "")},
      {"a private folder below a link", JournalWith("link/.velkarin-update-AbC123", "abc.zip", "")},
      {"a private folder of another name", JournalWith("data", "abc.zip", "")},
      {"a private folder name one letter too long", JournalWith(".velkarin-update-AbC1234", "abc.zip", "")},
      {"the user's file as archive", JournalWith(".velkarin-update-AbC123", "data/precious.txt", "")},
      {"an archive of another release", JournalWith(".velkarin-update-AbC123", "other.zip", "")},
      {"a step bringing a file into data",
       JournalWith(".velkarin-update-AbC123", "abc.zip", R"(["move", ".velkarin-update-AbC123/files/x", "data/precious.txt"])")},
      {"a step keeping data aside",
       JournalWith(".velkarin-update-AbC123", "abc.zip", R"(["move", "data", ".velkarin-update-AbC123/kept/data"])")},
      {"a step through a link",
       JournalWith(".velkarin-update-AbC123", "abc.zip", R"(["move", ".velkarin-update-AbC123/files/x", "link/precious.txt"])")},
      {"a step with a dot part",
       JournalWith(".velkarin-update-AbC123", "abc.zip", R"(["move", ".velkarin-update-AbC123/files/x", "./readme.txt"])")},
      {"a step with an empty part",
       JournalWith(".velkarin-update-AbC123", "abc.zip", R"(["move", ".velkarin-update-AbC123/files/x", "lib//x"])")},
      {"a move from one of the user's files to another",
       JournalWith(".velkarin-update-AbC123", "abc.zip", R"(["move", "readme.txt", "velkarin"])")},
      {"a second name for another file",
       JournalWith(".velkarin-update-AbC123", "abc.zip", R"(["link", "readme.txt", "oldVelkarin"])")},
      {"not JSON", "{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Plant(c.journal);
    Changes changes = NewChanges();
    NotingSystem system(changes);
    NotingFiles files(changes);
    std::vector<std::string> log;
    EXPECT_FALSE(RecoverInterruptedUpdate({run, run + "/data", system, files,
                                           [&log](const std::string& line) { log.push_back(line); }}));
    EXPECT_EQ(FilesBelow(run), Planted());
    EXPECT_EQ(Contents(run + "/.velkarin-update-journal.refused"), c.journal);
    EXPECT_EQ(Contents(run + "/data/precious.txt"), "the user's");
    EXPECT_EQ(Contents(scratch.File("outside/precious.txt")), "outside");
    EXPECT_EQ(changes.made, std::vector<std::string>{"rename .velkarin-update-journal -> .velkarin-update-journal.refused"});
    EXPECT_EQ(log, std::vector<std::string>{Gbk("更新记录文件不合规则，已移到一旁：.velkarin-update-journal.refused")});
  }
}

// A journal that keeps the rules but whose private folder is a link to
// somewhere else: the link goes, what it points to stays.
TEST_F(PlantedJournal, RemovalNeverFollowsALink) {
  Plant(JournalWith(".velkarin-update-AbC123", "abc.zip", ""));
  fs::create_symlink(scratch.File("outside"), run + "/.velkarin-update-AbC123");
  Changes changes = NewChanges();
  NotingSystem system(changes);
  NotingFiles files(changes);
  EXPECT_FALSE(RecoverInterruptedUpdate({run, run + "/data", system, files, [](const std::string&) {}}));
  EXPECT_EQ(FilesBelow(run), (std::set<std::string>{"velkarin", "readme.txt", "data/", "data/precious.txt", "link"}));
  EXPECT_EQ(Contents(scratch.File("outside/precious.txt")), "outside");
}

// When the new program cannot be started, the replacement is taken back:
// every change after that failed start, in order, and which release the next
// start finds after the process was killed right after it. Before the
// journal says the update is being taken back, the files still show it
// committed and the next start completes it; from then on it is taken back,
// even while the new program is still in place.
const Point kRollbackPoints[] = {
    {"start abc[2.2.0]", Outcome::New},  // fails
    {"write .velkarin-update-journal", Outcome::Old},  // now marked as being taken back
    {"rename abc[2.2.0] -> work/files/abc", Outcome::Old},
    {"remove oldVelkarin", Outcome::Old},
    {"rename lib/x.so -> work/files/lib/x.so", Outcome::Old},
    {"remove lib", Outcome::Old},
    {"rename readme.txt -> work/files/readme.txt", Outcome::Old},
    {"rename work/kept/readme.txt -> readme.txt", Outcome::Old},
    {"write data/update-state.json", Outcome::Old},  // the release is not offered again
    {"remove work", Outcome::Old},
    {"remove abc.zip", Outcome::Old},
    {"remove .velkarin-update-journal", Outcome::Old},
};

// The replacement's changes up to its commit and the archive's removal, the
// same whether the start then works or not.
std::vector<std::string> ChangesBeforeTheStart() {
  std::vector<std::string> changes;
  for (const Point& p : kPoints) {
    if (std::string(p.change).starts_with("start ")) break;
    changes.push_back(p.change);
  }
  return changes;
}

TEST_F(UpdateCutShort, TheTableNamesEveryChangeOfARollbackAfterAFailedStart) {
  Changes changes = NewChanges(0, true);
  NotingSystem system(changes);
  NotingFiles files(changes);
  EXPECT_FALSE(ReplaceAndRestart(record, {run, data, system, files, [](const std::string&) {}}));
  std::vector<std::string> expected = ChangesBeforeTheStart();
  for (const Point& p : kRollbackPoints) expected.push_back(p.change);
  EXPECT_EQ(changes.made, expected);
  ExpectRelease(Outcome::Old);
}

TEST_F(UpdateCutShort, ARollbackKilledAtAnyPointIsFinishedByTheNextStart) {
  const std::size_t before = ChangesBeforeTheStart().size();
  for (std::size_t i = 0; i < std::size(kRollbackPoints); ++i) {
    SCOPED_TRACE(std::string("killed after ") + kRollbackPoints[i].change + " (change " +
                 std::to_string(i + 1) + " from the failed start)");
    Reset();
    ASSERT_TRUE(ReplaceAndDie(before + i + 1, /*startFails=*/true));
    EXPECT_TRUE(AProgramIsThere());

    Changes changes = NewChanges();
    NotingSystem system(changes);
    NotingFiles files(changes);
    RecoverInterruptedUpdate({run, data, system, files, [](const std::string&) {}});
    ExpectRelease(kRollbackPoints[i].outcome);
    EXPECT_FALSE(fs::exists(run + "/.velkarin-update-journal"));
  }
}

}  // namespace
}  // namespace vk
