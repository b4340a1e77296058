// Unpacking the release and replacing the program: only safe entries come
// out, and a replacement either completes or leaves the run directory as it
// was, the running program under its own name.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

#include "fakes/scratch_folder.h"
#include "platform/posix/files.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_update_system.h"
#include "text/encoding.h"
#include "update/archive_extraction.h"
#include "update/replace_and_restart.h"
#include "update/update_crypto.h"
#include "update/update_state.h"
#include "update_archive.h"

namespace vk {
namespace {

namespace fs = std::filesystem;
using services::ArchiveEntry;

std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
  return names;
}

bool IsExecutable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
}

TEST(UpdateExtraction, EntryNamesThatLeaveTheFolderAreUnsafe) {
  const struct {
    std::string_view name;
    bool safe;
  } cases[] = {
      {"velkarin", true},       {"lib/plugin.so", true}, {"a..b", true},        {"docs/", true},
      {"../x", false},          {"a/../../x", false},    {"a/..", false},       {"/etc/passwd", false},
      {"C:/x", false},          {"C:x", false},          {"a\\..\\x", false},   {"", false},
      // The system reads a name up to its first NUL: "..\0x" is "..".
      {std::string_view("..\0x", 4), false}, {std::string_view("a/..\0/b", 7), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST(UpdateExtraction, OnlyRegularFilesAndFoldersComeOutKeepingTheExecutableBit) {
  test::ScratchFolder scratch;
  const std::string zip = scratch.File("release.zip");
  const std::string out = scratch.File("out/files");
  fs::create_directories(out);
  ASSERT_TRUE(services::WriteArchive(zip, {
      {"prog", "#!/bin/sh\n", 0100755},
      {"lib/", "", 0040755},
      {"lib/data.txt", "data", 0100644},
      {"../escaped.txt", "x", 0100644},
      {"/tmp/velkarin-absolute-escape.txt", "x", 0100644},
      {"link", "/etc", 0120777},
  }));
  const ExtractionResult result = ExtractArchive(zip, out, 1 << 20);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.files, (std::vector<std::string>{"prog", "lib/data.txt"}));
  EXPECT_EQ(result.skipped.size(), 3u);
  EXPECT_EQ(FilesBelow(scratch.File("out")), (std::set<std::string>{"files/", "files/prog", "files/lib/", "files/lib/data.txt"}));
  EXPECT_FALSE(fs::exists("/tmp/velkarin-absolute-escape.txt"));
  EXPECT_TRUE(IsExecutable(out + "/prog"));
  EXPECT_FALSE(IsExecutable(out + "/lib/data.txt"));
  std::string data;
  ASSERT_TRUE(ReadWholeFile(out + "/lib/data.txt", data));
  EXPECT_EQ(data, "data");
}

TEST(UpdateExtraction, DamagedOrOversizedArchivesFail) {
  test::ScratchFolder scratch;
  const std::string zip = scratch.File("release.zip");
  ASSERT_TRUE(services::WriteArchive(zip, {{"prog", std::string(4096, 'x'), 0100755}}));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(zip, bytes));

  fs::create_directories(scratch.File("a"));
  EXPECT_FALSE(ExtractArchive(zip, scratch.File("a"), 1000).ok) << "over the size limit";

  std::string flipped = bytes;
  flipped[40] ^= 0x55;  // inside the compressed data: the CRC no longer matches
  ASSERT_TRUE(WriteWholeFile(scratch.File("flipped.zip"), flipped));
  fs::create_directories(scratch.File("b"));
  EXPECT_FALSE(ExtractArchive(scratch.File("flipped.zip"), scratch.File("b"), 1 << 20).ok);

  ASSERT_TRUE(WriteWholeFile(scratch.File("page.zip"), "<html>Service Unavailable</html>"));
  fs::create_directories(scratch.File("c"));
  EXPECT_FALSE(ExtractArchive(scratch.File("page.zip"), scratch.File("c"), 1 << 20).ok);
}

// The real file operations, with the running program's path, the start of
// the new program and the end of the process played, and one step made to fail.
class ScriptedSystem : public PosixUpdateSystem {
 public:
  std::string program;
  std::string failRenameTo;     // the first rename to a path ending so fails
  bool failLink = false;
  bool throwAtLink = false;     // a fault nobody expected, in the middle of the steps
  bool failStart = false;
  bool failPrivateFolder = false;
  std::vector<std::string> started;
  int endedWith = -1;
  int instanceReleases = 0, instanceRetakes = 0;
  // The marker's hand-over and the start, in the order they came.
  std::vector<std::string> handOver;

  std::string ExecutablePath() override { return program; }
  bool Rename(const std::string& from, const std::string& to) override {
    if (!failRenameTo.empty() && to.ends_with(failRenameTo)) {
      failRenameTo.clear();
      return false;
    }
    return PosixUpdateSystem::Rename(from, to);
  }
  bool Link(const std::string& existing, const std::string& newName) override {
    if (throwAtLink) throw std::runtime_error("unexpected");
    return !failLink && PosixUpdateSystem::Link(existing, newName);
  }
  bool MakePrivateDirectory(const std::string& path) override {
    return !failPrivateFolder && PosixUpdateSystem::MakePrivateDirectory(path);
  }
  bool StartProgram(const std::string& path, const std::vector<std::string>& arguments) override {
    handOver.push_back(failStart ? "start fails" : "start");
    if (failStart || !arguments.empty()) return false;
    started.push_back(path);
    return true;
  }
  void LetGoOfInstance() override {
    ++instanceReleases;
    handOver.push_back("let go");
  }
  void TakeBackInstance() override {
    ++instanceRetakes;
    handOver.push_back("take back");
  }
  void EndProcess(int code) override {
    endedWith = code;
    handOver.push_back("end");
  }
};

// Whole files as the program writes them, with one path that cannot be written.
class RefusingFiles : public PosixFiles {
 public:
  std::string refused;
  bool WriteWholeFile(const std::string& path, const std::string& contents, FileAccess access) override {
    return path != refused && PosixFiles::WriteWholeFile(path, contents, access);
  }
};

class UpdateReplacement : public ::testing::Test {
 public:  // the cases' arrangements reach in
  void SetUp() override {
    run = scratch.File("run");
    data = scratch.File("data");
    fs::create_directories(run);
    fs::create_directories(data);
    system.program = run + "/velkarin";
    ASSERT_TRUE(WriteWholeFile(system.program, "old program"));
    ASSERT_TRUE(WriteWholeFile(run + "/readme.txt", "old notes"));
    record.latestVersion = "2.2.0";
    record.archiveName = "abc";
  }

  void PutArchive(const std::vector<ArchiveEntry>& entries) {
    ASSERT_TRUE(services::WriteArchive(run + "/abc.zip", entries));
    record.sha256 = Sha256OfFile(run + "/abc.zip");
  }

  bool Replace() {
    return ReplaceAndRestart(record, {run, data, system, files, [this](const std::string& line) { log.push_back(line); }});
  }

  std::string Contents(const std::string& name) {
    std::string text;
    ReadWholeFile(run + "/" + name, text);
    return text;
  }

  std::string AppliedSha256() { return ReadUpdateState(files, data).appliedSha256; }
  std::string RefusedSha256() { return ReadUpdateState(files, data).refusedSha256; }

  // Everything as SetUp left it, for the next case of a table.
  void Reset() {
    fs::remove_all(run);
    fs::remove_all(data);
    log.clear();
    system = ScriptedSystem{};
    files.refused.clear();
    SetUp();
  }

  // The run directory exactly as before, the old program not left, and why in the log.
  void ExpectNothingChanged() {
    EXPECT_EQ(FilesBelow(run), (std::set<std::string>{"velkarin", "readme.txt"}));
    EXPECT_EQ(Contents("velkarin"), "old program");
    EXPECT_EQ(Contents("readme.txt"), "old notes");
    EXPECT_TRUE(system.started.empty());
    EXPECT_EQ(system.endedWith, -1);
    EXPECT_EQ(system.instanceReleases, system.instanceRetakes);
    EXPECT_EQ(AppliedSha256(), "");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(Gbk("更新未完成")), std::string::npos) << GbkToUtf8(log.back());
  }

  test::ScratchFolder scratch;
  std::string run, data;
  ScriptedSystem system;
  RefusingFiles files;
  LatestVersionRecord record;
  std::vector<std::string> log;
};

TEST_F(UpdateReplacement, TheNewProgramMovesInUnderItsVersionedNameAndIsStarted) {
  PutArchive({{"abc", "new program", 0100755}, {"readme.txt", "new notes", 0100644}, {"lib/x.so", "x", 0100644}});
  EXPECT_TRUE(Replace());
  EXPECT_EQ(FilesBelow(run), (std::set<std::string>{"abc[2.2.0]", "readme.txt", "lib/", "lib/x.so"}));
  EXPECT_EQ(Contents("abc[2.2.0]"), "new program");
  EXPECT_TRUE(IsExecutable(run + "/abc[2.2.0]"));
  EXPECT_EQ(Contents("readme.txt"), "new notes");
  EXPECT_EQ(system.started, std::vector<std::string>{run + "/abc[2.2.0]"});
  EXPECT_EQ(system.endedWith, 0);
  EXPECT_EQ(system.instanceReleases, 1);
  EXPECT_EQ(AppliedSha256(), record.sha256);  // never applied twice
}

// The new program checks the marker as it starts: the old one lets go of it
// before, and takes it back only when the start failed.
TEST_F(UpdateReplacement, TheMarkerIsLetGoBeforeTheNewProgramStartsAndTakenBackWhenItDoesNot) {
  for (const bool startFails : {false, true}) {
    SCOPED_TRACE(startFails ? "the start fails" : "the start works");
    fs::remove_all(run);
    fs::remove_all(data);
    system = ScriptedSystem{};
    SetUp();
    system.failStart = startFails;
    PutArchive({{"abc", "new program", 0100755}});
    EXPECT_EQ(Replace(), !startFails);
    const std::vector<std::string> expected =
        startFails ? std::vector<std::string>{"let go", "start fails", "take back"}
                   : std::vector<std::string>{"let go", "start", "end"};
    EXPECT_EQ(system.handOver, expected);
  }
}

// A program that already bears the new name (an earlier update to this
// version whose program reports another) has it replaced in one rename.
TEST_F(UpdateReplacement, AProgramThatBearsTheNewNameIsReplacedInPlace) {
  for (const bool startFails : {false, true}) {
    SCOPED_TRACE(startFails ? "the start fails" : "the start works");
    fs::remove_all(run);
    fs::remove_all(data);
    log.clear();
    system = ScriptedSystem{};
    SetUp();
    fs::rename(run + "/velkarin", run + "/abc[2.2.0]");
    system.program = run + "/abc[2.2.0]";
    system.failStart = startFails;
    PutArchive({{"abc", "new program", 0100755}});
    EXPECT_EQ(Replace(), !startFails);
    EXPECT_EQ(FilesBelow(run), (std::set<std::string>{"abc[2.2.0]", "readme.txt"}));
    EXPECT_EQ(Contents("abc[2.2.0]"), startFails ? "old program" : "new program");
    EXPECT_EQ(AppliedSha256(), startFails ? "" : record.sha256);
  }
}

// A failure of the system on the way (a step, the journal, the record of the
// archive applied) is not the release's fault: the next start tries again.
// A release refused for what it holds is remembered by its SHA-256, so it is
// not downloaded again at every start.
TEST_F(UpdateReplacement, AFailedStepPutsEverythingBack) {
  const struct {
    const char* what;
    std::function<void(UpdateReplacement&)> arrange;
    bool refusedForContent = false;
  } cases[] = {
      {"digest differs", [](UpdateReplacement& t) { t.record.sha256 = std::string(64, '0'); }},
      {"journal cannot be written", [](UpdateReplacement& t) { t.files.refused = t.run + "/.velkarin-update-journal"; }},
      {"the archive cannot be recorded as applied", [](UpdateReplacement& t) { t.files.refused = t.data + "/update-state.json"; }},
      {"no private folder", [](UpdateReplacement& t) { t.system.failPrivateFolder = true; }},
      {"keeping a replaced file aside fails", [](UpdateReplacement& t) { t.system.failRenameTo = "/kept/readme.txt"; }},
      {"replacing a file fails", [](UpdateReplacement& t) { t.system.failRenameTo = t.run + "/readme.txt"; }},
      {"a file in a new folder fails", [](UpdateReplacement& t) { t.system.failRenameTo = t.run + "/lib/x.so"; }},
      {"the old program's second name fails", [](UpdateReplacement& t) { t.system.failLink = true; }},
      {"a fault thrown in the middle of the steps", [](UpdateReplacement& t) { t.system.throwAtLink = true; }},
      {"versioned name fails", [](UpdateReplacement& t) { t.system.failRenameTo = t.run + "/abc[2.2.0]"; }},
      {"start fails", [](UpdateReplacement& t) { t.system.failStart = true; }},
      {"archive without the program", [](UpdateReplacement& t) {
         t.PutArchive({{"readme.txt", "new notes", 0100644}});
       }, true},
      {"link in the archive", [](UpdateReplacement& t) {
         t.PutArchive({{"abc", "new program", 0100755}, {"lib", "/etc", 0120777}});
       }, true},
      {"entry leaving the folder", [](UpdateReplacement& t) {
         t.PutArchive({{"abc", "new program", 0100755}, {"../../escaped.txt", "x", 0100644}});
       }, true},
      {"an error page instead of the archive", [](UpdateReplacement& t) {
         WriteWholeFile(t.run + "/abc.zip", "<html>502</html>");
         t.record.sha256 = Sha256OfFile(t.run + "/abc.zip");
       }, true},
      // Files the update itself uses: the release must not bring its own.
      {"a journal in the archive", [](UpdateReplacement& t) {
         t.PutArchive({{"abc", "new program", 0100755}, {".velkarin-update-journal", "{}", 0100644}});
       }, true},
      {"an oldVelkarin in the archive", [](UpdateReplacement& t) {
         t.PutArchive({{"abc", "new program", 0100755}, {"oldVelkarin", "x", 0100755}});
       }, true},
      {"the running program's name in the archive", [](UpdateReplacement& t) {
         t.PutArchive({{"abc", "new program", 0100755}, {"velkarin", "x", 0100755}});
       }, true},
      {"the versioned name in the archive", [](UpdateReplacement& t) {
         t.PutArchive({{"abc", "new program", 0100755}, {"abc[2.2.0]", "x", 0100755}});
       }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    PutArchive({{"abc", "new program", 0100755}, {"readme.txt", "new notes", 0100644}, {"lib/x.so", "x", 0100644}});
    c.arrange(*this);

    EXPECT_FALSE(Replace());
    ExpectNothingChanged();
    EXPECT_FALSE(fs::exists(scratch.File("escaped.txt")));
    EXPECT_EQ(RefusedSha256(), c.refusedForContent ? record.sha256 : "");
  }
}

// Zip tools on Chinese Windows write names in GBK without the UTF-8 flag;
// they come out under their UTF-8 names. A flagged name is UTF-8, and so is
// an unflagged one that is no GBK.
TEST_F(UpdateReplacement, EntryNamesInGbkOrUtf8ComeOutUnderTheirUtf8Names) {
  PutArchive({{"abc", "new program", 0100755},
              {Gbk("说明.txt"), "notes in GBK", 0100644},
              {Gbk("资料/清单.txt"), "list", 0100644},
              {"标志/旗.txt", "flagged", 0100644, true},
              {"\xE2\x82\xAC.txt", "euro sign, no GBK pair", 0100644}});
  EXPECT_TRUE(Replace());
  EXPECT_EQ(FilesBelow(run), (std::set<std::string>{"abc[2.2.0]", "readme.txt", "说明.txt", "资料/", "资料/清单.txt",
                                                    "标志/", "标志/旗.txt", "€.txt"}));
  EXPECT_EQ(Contents("说明.txt"), "notes in GBK");
  EXPECT_EQ(Contents("资料/清单.txt"), "list");
  EXPECT_EQ(Contents("标志/旗.txt"), "flagged");
  EXPECT_EQ(AppliedSha256(), record.sha256);
}

// A name that is neither, or a flagged name that is not UTF-8, cannot be
// given a file name: the release is refused before anything moves, and
// remembered.
TEST_F(UpdateReplacement, AnEntryNameOfNoKnownEncodingRefusesTheRelease) {
  const struct {
    const char* what;
    ArchiveEntry entry;
  } cases[] = {
      {"neither GBK nor UTF-8", {"\xFF\xFE.txt", "x", 0100644}},
      {"GBK under the UTF-8 flag", {Gbk("说明.txt"), "x", 0100644, true}},
      {"a GBK lead byte at the end", {"notes\x81", "x", 0100644}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    PutArchive({{"abc", "new program", 0100755}, c.entry});
    EXPECT_FALSE(Replace());
    ExpectNothingChanged();
    EXPECT_EQ(RefusedSha256(), record.sha256);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& line) { return line.find(Gbk("更新包中的文件名无法识别")) == 0; }),
              log.end());
  }
}

// Entries written as "./name" (what "zip -r x.zip ." and tar-minded tools
// make) are the names without it.
TEST_F(UpdateReplacement, EntriesBeginningWithDotSlashComeOutInPlace) {
  PutArchive({{"./", "", 0040755},
              {"./abc", "new program", 0100755},
              {"./readme.txt", "new notes", 0100644},
              {"./lib/./x.so", "x", 0100644}});
  EXPECT_TRUE(Replace());
  EXPECT_EQ(FilesBelow(run), (std::set<std::string>{"abc[2.2.0]", "readme.txt", "lib/", "lib/x.so"}));
  EXPECT_EQ(Contents("abc[2.2.0]"), "new program");
  EXPECT_EQ(Contents("readme.txt"), "new notes");
  EXPECT_EQ(Contents("lib/x.so"), "x");
}

// Where the program keeps the user's things (the data folder beside it, the
// settings file, the saved lists, what updates remember) no release may
// write: such an archive is refused before anything moves.
TEST_F(UpdateReplacement, AnArchiveReachingForTheUsersThingsIsRefused) {
  const struct {
    const char* what;
    ArchiveEntry entry;
    std::string dataFolderName = "data";
  } cases[] = {
      {"a file named data", {"data", "x", 0100644}},
      {"a folder data", {"data/", "", 0040755}},
      {"a file inside data", {"data/precious.txt", "x", 0100644}},
      {"Data in other letters", {"Data/precious.txt", "x", 0100644}},
      {"the data folder under another name", {"mydata/precious.txt", "x", 0100644}, "mydata"},
      {"the settings file", {"settings.json", "{}", 0100644}},
      {"the saved lists", {"velkarin.db", "x", 0100644}},
      {"the saved lists' write-ahead log", {"velkarin.db-wal", "x", 0100644}},
      {"what updates remember", {"update-state.json", "{}", 0100644}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    data = run + "/" + c.dataFolderName;
    fs::create_directories(data);
    ASSERT_TRUE(WriteWholeFile(data + "/precious.txt", "the user's"));
    PutArchive({{"abc", "new program", 0100755}, c.entry});
    EXPECT_FALSE(Replace());
    EXPECT_EQ(FilesBelow(run), (std::set<std::string>{"velkarin", "readme.txt", c.dataFolderName + "/",
                                                      c.dataFolderName + "/precious.txt",
                                                      c.dataFolderName + "/update-state.json"}));
    EXPECT_EQ(Contents(c.dataFolderName + "/precious.txt"), "the user's");
    EXPECT_EQ(Contents("velkarin"), "old program");
    EXPECT_TRUE(system.started.empty());
    EXPECT_EQ(AppliedSha256(), "");
    EXPECT_EQ(RefusedSha256(), record.sha256);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(Gbk("更新未完成")), std::string::npos) << GbkToUtf8(log.back());
    data = scratch.File("data");
  }
}

// A file the release replaces, kept aside, and an oldVelkarin left from
// long ago, come back as they were when the update fails at its last step.
TEST_F(UpdateReplacement, FilesKeptAsideComeBackWhenTheStartFails) {
  ASSERT_TRUE(WriteWholeFile(run + "/oldVelkarin", "left from long ago"));
  fs::create_directories(run + "/lib");
  ASSERT_TRUE(WriteWholeFile(run + "/lib/x.so", "old x"));
  PutArchive({{"abc", "new program", 0100755}, {"lib/x.so", "new x", 0100644}});
  system.failStart = true;
  EXPECT_FALSE(Replace());
  EXPECT_EQ(FilesBelow(run), (std::set<std::string>{"velkarin", "readme.txt", "oldVelkarin", "lib/", "lib/x.so"}));
  EXPECT_EQ(Contents("oldVelkarin"), "left from long ago");
  EXPECT_EQ(Contents("lib/x.so"), "old x");
}

}  // namespace
}  // namespace vk
