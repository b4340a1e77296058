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
    if (name.starts_with(kWorkFolderPrefix) && name != kJournalName) name = "work" + name.substr(std::string(kWorkFolderPrefix).size() + 6);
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
  for (const auto& e : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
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
    {"write data/update-state.json", Outcome::New},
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
    if (!journalThere) {
      EXPECT_TRUE(log.empty());  // the update had come to its end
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
  const std::size_t firstKills[] = {1, 6, 10, 11, 14};  // numbers of kPoints' changes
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
