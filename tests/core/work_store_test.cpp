/*
 * Checks how saved lists survive in their SQLite file, both in normal use and when the file or its
 * folder fails. The round trips fill a ListModel, let a StoreWriter follow it and save it through
 * a store opened for writing, then load that file into a second ListModel and compare the rows.
 * Other tests start from a damaged, foreign, locked, full or read-only place and check the
 * outcome, the notes and the bytes left on disk. A folder admits one writer at a time, so a store
 * has to be released before its folder is opened for writing again.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>

#include "app/saved_lists.h"
#include "app/store_writer.h"
#include "fakes/scratch_folder.h"
#include "fakes/small_file_system.h"
#include "lists/list_layouts.h"
#include "platform/sqlite/work_store_opening.h"
#include "text/encoding.h"

namespace vk {
namespace {

// Only the plate cell gets a colour, and only when back is given; the text on it is then black.
// Without back the row has no colour entry from here.
ListRow PlateRow(const std::string& plate, const std::string& note, bool checked, int value,
                 std::optional<Colour> back = std::nullopt) {
  ListRow row;
  row.texts[kPlateNumberColumn] = plate;
  row.texts[kNoteColumn] = note;
  row.checked = checked;
  row.value = value;
  if (back) row.colours[kPlateNumberColumn] = CellColour{kBlack, *back};
  return row;
}

// Copies the rows with their ids blanked, because a reloaded list may number its rows differently
// and the comparisons are about content. The list itself is not changed.
std::vector<ListRow> RowsOf(const ListModel& list) {
  std::vector<ListRow> rows;
  list.ForEachRow([&](const ListRow& row) {
    rows.push_back(row);
    rows.back().id = kNoRow;
  });
  return rows;
}

// The store of folder opened for writing; fails the test when it cannot be.
std::unique_ptr<SqliteWorkStore> OpenForWriting(const std::string& folder) {
  WorkStoreOpening opening = OpenWorkStore(folder, StoreUse::Write);
  EXPECT_EQ(opening.outcome, WorkStoreOpening::Outcome::Opened);
  // The streamed part is evaluated only when the expectation fails, which means there is a note,
  // so front() is never called on an empty vector.
  EXPECT_TRUE(opening.notes.empty()) << opening.notes.front();
  // Ownership passes to the caller. The expectations above do not stop the helper, so after a
  // failed opening the pointer may be null.
  return std::move(opening.store);
}

struct RoundTrip {
  const char* name;
  std::vector<ListRow> rows;
  // What happens to the list after its first save, while it is followed.
  std::function<void(ListModel&)> change;
};

// Rows of every kind: results and colours a check leaves, ticks, Chinese
// notes, a text too long to sit inside a row, an empty one, line breaks.
std::vector<ListRow> MixedRows() {
  // The order matters to the cases in ListsComeBackAsTheyWereLeft, which address rows by index:
  // row 1 is the only one with kTaken, and row 4 has neither a note nor a colour.
  return {PlateRow(Gbk("粤B12345"), Gbk("2019-05-23"), true, kAvailable, kGreen),
          PlateRow(Gbk("京A88888"), Gbk("已占用，备注很长很长很长的一行文字"), false, kTaken, kRed),
          PlateRow(Gbk("沪C00001"), "", true, kNoAnswer, kBlue),
          PlateRow(Gbk("苏D1"), Gbk("Err.失败：超时\r\n第二行\t制表"), false, kNoAnswer, kGrey),
          PlateRow("A12345", "", false, kNoAnswer)};
}

TEST(WorkStore, ListsComeBackAsTheyWereLeft) {
  // An empty change means that nothing happens between the first save and Stop.
  const RoundTrip cases[] = {
      {"every column, tick, colour and result", MixedRows(), {}},
      {"an empty list", {}, {}},
      {"rows changed one by one after the first save", MixedRows(),
       [](ListModel& list) {
         // Row 4 had no answer and no colour, so value and colour both have to reach a row that is
         // already stored.
         list.SetValue(list.IdAt(4), kTaken);
         list.SetCellColour(list.IdAt(4), kPlateNumberColumn, kBlack, kRed, true);
         list.SetText(list.IdAt(0), kNoteColumn, Gbk("新备注"));
         list.SetChecked(list.IdAt(1), true);
       }},
      {"rows removed after the first save", MixedRows(),
       [](ListModel& list) { list.RewriteRows([](ListRow& row) { return row.value != kTaken; }); }},
      {"every row removed after the first save", MixedRows(), [](ListModel& list) { list.RemoveAllRows(); }},
      {"colours cleared and rows appended after the first save", MixedRows(),
       [](ListModel& list) {
         // Five stored rows change and a sixth is added behind them, so the update has to cover
         // old positions and a new one.
         list.ClearCellColours();
         list.SetAllValues(kNoAnswer);
         list.Append(PlateRow(Gbk("浙E99999"), Gbk("后来的"), true, kNoAnswer));
       }},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchFolder folder;
    ListModel before(kPlateListLayout);
    ListModel segments(kSegmentListLayout);
    before.AppendSavedRows(c.rows);
    // A second list with another layout goes through the same writer, to show that the two do not
    // mix in the file.
    segments.Append(ListRow{kNoRow, {Gbk("粤B1234*"), Gbk("2020-01-01")}, true, 0, {}});
    {
      StoreWriter writer;
      writer.Follow(SavedList::Plates, before);
      writer.Follow(SavedList::Segments, segments);
      // The rows were put in before Follow and the new file holds none of them, so both lists are
      // asked for whole.
      writer.SaveWholeList(SavedList::Plates);
      writer.SaveWholeList(SavedList::Segments);
      writer.SetChoice("include", "8,68");
      writer.Start(OpenForWriting(folder.Path()));
      // Puts the first save on disk before the change. Without this wait both could land in one
      // write, and the update of stored rows would go untested.
      writer.Flush();
      if (c.change) c.change(before);
      // Stop has to write what is still pending, since nothing flushes after the change. The end
      // of the block then destroys the writer, which owned the store, and frees the folder for the
      // opening below.
      writer.Stop();
      EXPECT_EQ(writer.FailedRounds(), 0);
    }
    std::unique_ptr<SqliteWorkStore> store = OpenForWriting(folder.Path());
    ListModel after(kPlateListLayout);
    ListModel segmentsAfter(kSegmentListLayout);
    ASSERT_TRUE(LoadSavedList(*store, SavedList::Plates, after));
    ASSERT_TRUE(LoadSavedList(*store, SavedList::Segments, segmentsAfter));
    EXPECT_EQ(RowsOf(after), RowsOf(before));
    EXPECT_EQ(RowsOf(segmentsAfter), RowsOf(segments)) << "the segment list is kept apart from the plates";
    // Choices are kept as name and text beside the lists and must come back exactly, with nothing
    // added.
    EXPECT_EQ(store->ReadChoices(), (std::map<std::string, std::string>{{"include", "8,68"}}));
  }
}

TEST(WorkStore, AWriteRoundReadingWhileRowsGoAwayIsDoneAgainWhole) {
  // The writer reads a batch at a time; rows removed between its batches
  // must not leave a list that mixes the old and the new state.
  test::ScratchFolder folder;
  ListModel list(kPlateListLayout);
  std::vector<ListRow> rows;
  // Three batches' worth of rows, so that one write round needs several reads and leaves gaps for
  // the removals to fall into.
  for (int i = 0; i < 3 * static_cast<int>(StoreWriter::kBatchRows); ++i)
    rows.push_back(PlateRow("P" + std::to_string(i), "", i % 2 == 0, kNoAnswer));
  list.AppendRows(rows);
  {
    StoreWriter writer;
    writer.Follow(SavedList::Plates, list);
    writer.SaveWholeList(SavedList::Plates);
    writer.Start(OpenForWriting(folder.Path()));
    // Nothing waits for the writer here, so a removal may come before, between or after its
    // batches. The result must be the same for each timing.
    for (int round = 0; round < 20; ++round) list.RewriteRows([](ListRow& row) { return row.texts[1].size() % 7 != 0 || row.checked; });
    // Leaves only ticked rows. Those are the even-numbered ones, half of the rows at the start,
    // and ticks are never changed here.
    list.RewriteRows([](ListRow& row) { return row.checked; });
    writer.Stop();
  }
  std::unique_ptr<SqliteWorkStore> store = OpenForWriting(folder.Path());
  ListModel after(kPlateListLayout);
  ASSERT_TRUE(LoadSavedList(*store, SavedList::Plates, after));
  EXPECT_EQ(RowsOf(after), RowsOf(list));
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A file that does not exist reads as an empty string, so a comparison with the expected bytes
// fails instead of throwing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The assertions leave only this helper, not the test that called it. They mark the test as failed
// all the same.
void MakeDatabase(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(WorkStore, AFileThatCannotBeUsedIsMovedAsideAndANewStoreStarts) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
  };
  // Three kinds of unusable file: bytes that are no database at all, a sound database with foreign
  // tables, and one whose user_version of 99 lies far above the 2 this store uses.
  const Case cases[] = {
      {"damaged", [](const std::string& path) { WriteFile(path, std::string(4096, 'x')); }},
      {"another program's database",
       [](const std::string& path) { MakeDatabase(path, "CREATE TABLE accounts (name TEXT);"); }},
      {"from a newer version",
       [](const std::string& path) {
         MakeDatabase(path, "CREATE TABLE rows (x); PRAGMA application_id = 1447775310; PRAGMA user_version = 99;");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchFolder folder;
    const std::string path = WorkStorePath(folder.Path());
    c.make(path);
    // Kept before the opening, to prove later that the file was renamed and not rewritten.
    const std::string original = ReadFile(path);
    WorkStoreOpening opening = OpenWorkStore(folder.Path(), StoreUse::Write);
    ASSERT_EQ(opening.outcome, WorkStoreOpening::Outcome::Opened);
    ASSERT_EQ(opening.notes.size(), 1u);
    std::string aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      if (entry.path().filename().string().starts_with("velkarin.db.damaged-")) aside = entry.path().string();
    ASSERT_FALSE(aside.empty());
    // The length shows that a time stamp and nothing else follows the name: ".damaged-" has 9
    // characters and "yyyyMMdd-HHmmss" has 15, so the new path is 24 longer.
    EXPECT_EQ(aside.size(), path.size() + std::string(".damaged-yyyyMMdd-HHmmss").size()) << aside;
    EXPECT_NE(opening.notes[0].find(aside), std::string::npos) << "the log says where: " << opening.notes[0];
    EXPECT_EQ(ReadFile(aside), original) << "nothing of it is lost";
    // Starts at 1 so that a CountRows that succeeds without setting the count cannot pass for an
    // empty store.
    std::size_t count = 1;
    EXPECT_TRUE(opening.store->CountRows(SavedList::Plates, count));
    EXPECT_EQ(count, 0u);
    ListModel list(kPlateListLayout);
    EXPECT_TRUE(LoadSavedList(*opening.store, SavedList::Plates, list));
  }
}

TEST(WorkStore, TheSecondWriterIsRefusedAndAnUnwritableFolderKeepsNothing) {
  test::ScratchFolder folder;
  // This opening holds the write lock for as long as its store lives, so it must stay in scope
  // while the second one is tried.
  WorkStoreOpening first = OpenWorkStore(folder.Path(), StoreUse::Write);
  ASSERT_EQ(first.outcome, WorkStoreOpening::Outcome::Opened);
  WorkStoreOpening second = OpenWorkStore(folder.Path(), StoreUse::Write);
  EXPECT_EQ(second.outcome, WorkStoreOpening::Outcome::InUse);
  EXPECT_FALSE(second.store);
  ASSERT_EQ(second.notes.size(), 1u);
  EXPECT_EQ(OpenWorkStore(folder.Path(), StoreUse::Read).outcome, WorkStoreOpening::Outcome::Opened)
      << "reading needs no lock";
  // Destroying the store is what releases the lock; no other call is needed.
  first.store.reset();
  EXPECT_EQ(OpenWorkStore(folder.Path(), StoreUse::Write).outcome, WorkStoreOpening::Outcome::Opened)
      << "the lock goes with the store";

  // A plain file stands where a folder is needed, so the data folder cannot be created. Unlike
  // permission bits, this also stops a test that runs as root.
  WriteFile(folder.File("plain-file"), "x");
  WorkStoreOpening unwritable = OpenWorkStore(folder.File("plain-file/data"), StoreUse::Write);
  EXPECT_EQ(unwritable.outcome, WorkStoreOpening::Outcome::Unwritable);
  EXPECT_EQ(unwritable.notes.size(), 1u);
  // A reader that finds no folder gets Missing, which differs from a store that exists but cannot
  // be used.
  EXPECT_EQ(OpenWorkStore(folder.File("none"), StoreUse::Read).outcome, WorkStoreOpening::Outcome::Missing);
}

// Plates are numbered from first on, so consecutive ranges join without duplicates: (0, 1000)
// followed by (1000, 30000) gives 31000 different plates. Row 6, for example, is 粤B100006, ticked
// and available, as 6 divides by both 3 and 2.
std::vector<ListRow> NumberedRows(int first, int count) {
  std::vector<ListRow> rows;
  for (int i = first; i < first + count; ++i)
    rows.push_back(PlateRow(Gbk("粤B") + std::to_string(100000 + i), Gbk("一条不太短的备注，好让磁盘早些写满"), i % 3 == 0,
                            i % 2 == 0 ? kAvailable : kNoAnswer));
  return rows;
}

// The store's file moved aside in folder (not its journal files); empty when none is.
std::string MovedAsideFile(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The journal files carry the same ".damaged-" mark and a directory is listed in no fixed
    // order, so they have to be skipped by their endings.
    if (name.find(".damaged-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm"))
      return entry.path().string();
  }
  return {};
}

// Overwrites every page of the store's file after the first: the file still
// opens (its header and schema are on page 1), its rows cannot be read.
void DamagePastFirstPage(const std::string& path) {
  std::string bytes = ReadFile(path);
  // A file this short would have too little behind its first page to damage, and the test would
  // prove nothing.
  ASSERT_GT(bytes.size(), 3 * 4096u);
  std::fill(bytes.begin() + 4096, bytes.end(), 'x');
  WriteFile(path, bytes);
}

// Found when the rows are read (at the window's start, by check --saved) or
// written: the file is put aside whole and a new store goes on.
TEST(WorkStore, AStoreDamagedPastItsFirstPageIsPutAsideWhenItsRowsAreUsed) {
  test::ScratchFolder folder;
  const std::string path = WorkStorePath(folder.Path());
  {
    // The block closes the store before its file is overwritten. SQLite moves a write-ahead
    // journal into the database when the last connection closes, so the rows are then in the file
    // that gets damaged.
    std::unique_ptr<SqliteWorkStore> store = OpenForWriting(folder.Path());
    ASSERT_TRUE(store->BeginWrite());
    std::size_t position = 0;
    // Rows are stored by position, 0 to 1999 here, and put between BeginWrite and CommitWrite.
    for (const ListRow& row : NumberedRows(0, 2000)) ASSERT_TRUE(store->PutRow(SavedList::Plates, position++, row));
    ASSERT_TRUE(store->CommitWrite());
  }
  DamagePastFirstPage(path);
  const std::string damaged = ReadFile(path);
  // This opening still succeeds without a note, because the first page is intact. The damage shows
  // only when the rows are read.
  std::unique_ptr<SqliteWorkStore> store = OpenForWriting(folder.Path());
  ListModel list(kPlateListLayout);
  ASSERT_FALSE(LoadSavedList(*store, SavedList::Plates, list));
  EXPECT_EQ(store->LastFault(), StoreFault::Damaged) << store->LastFaultText();
  std::string note;
  // The same store object carries on with a fresh file afterwards, so the caller needs no second
  // opening.
  ASSERT_TRUE(store->ReplaceDamaged(note));
  EXPECT_NE(note.find(".damaged-"), std::string::npos) << note;
  const std::string aside = MovedAsideFile(folder.Path());
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(ReadFile(aside), damaged) << "nothing of it is lost";
  std::size_t count = 1;
  EXPECT_TRUE(store->CountRows(SavedList::Plates, count));
  EXPECT_EQ(count, 0u);
  // The && keeps the order and stops at the first step that fails, so a row is put only inside a
  // write that has begun.
  EXPECT_TRUE(store->BeginWrite() && store->PutRow(SavedList::Plates, 0, NumberedRows(0, 1)[0]) && store->CommitWrite())
      << "the new store takes rows";
}

// The window's writer on a disk that fills up in the middle of a round: the
// round fails, the file stays where it is, the log hears why once, and once
// there is room again the next round writes every row.
TEST(WorkStore, AFullDiskLeavesTheStoreInPlaceAndEveryRowLandsOnceThereIsRoom) {
  // 8 << 20 is 8388608 bytes, or 8 MiB. Where such a file system cannot be mounted the test is
  // skipped, not failed.
  test::SmallFileSystem disk(8 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  ListModel list(kPlateListLayout);
  list.AppendRows(NumberedRows(0, 1000));
  // Guards the reports, which the callback fills while the writer is at work, against being read
  // here at the same moment.
  std::mutex reportsLock;
  std::vector<std::string> reports;
  {
    StoreWriter writer;
    writer.Follow(SavedList::Plates, list);
    writer.SaveWholeList(SavedList::Plates);
    writer.SetReport([&](const std::string& line) {
      std::lock_guard lock(reportsLock);
      reports.push_back(line);
    });
    writer.Start(OpenForWriting(disk.Path()));
    writer.Flush();
    // The first 1000 rows must be stored before the disk fills, so that the failure meets a store
    // that already holds a good state.
    ASSERT_EQ(writer.FailedRounds(), 0);
    ASSERT_TRUE(disk.Fill(64 * 1024));
    list.AppendRows(NumberedRows(1000, 30000));  // megabytes: the round runs out of room half way
    writer.Flush();
    EXPECT_GT(writer.FailedRounds(), 0);
    {
      // The lock is held for this block only. The callback takes the same lock, so holding it
      // across a Flush could leave both sides waiting for each other.
      std::lock_guard lock(reportsLock);
      ASSERT_FALSE(reports.empty());
      EXPECT_TRUE(reports.front().starts_with("磁盘空间不足")) << reports.front();
    }
    EXPECT_TRUE(std::filesystem::exists(WorkStorePath(disk.Path())));
    // A full disk is no damage, so the file must not be renamed.
    EXPECT_EQ(MovedAsideFile(disk.Path()), "");
    disk.Unfill();
    writer.Flush();  // the retry, a second after the failure
    writer.Stop();
  }
  {
    std::lock_guard lock(reportsLock);
    // Two lines in all: one for the failure and one for the recovery, however many rounds failed
    // in between.
    EXPECT_EQ(reports.size(), 2u) << "the same failure is told once";
    EXPECT_EQ(reports.back(), "保存的列表已重新写入");
  }
  std::unique_ptr<SqliteWorkStore> store = OpenForWriting(disk.Path());
  ListModel after(kPlateListLayout);
  ASSERT_TRUE(LoadSavedList(*store, SavedList::Plates, after));
  // The 1000 rows from before the failure and the 30000 from the failed round are all there.
  EXPECT_EQ(after.RowCount(), 31000u);
  EXPECT_EQ(RowsOf(after), RowsOf(list));
}

// A data folder that takes no writes: the store is neither written nor moved
// aside, and it can still be read (the window shows the list, list show
// prints it).
TEST(WorkStore, AReadOnlyDataFolderIsReadAndNeverMovedAside) {
  test::SmallFileSystem disk(1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  ListModel list(kPlateListLayout);
  list.AppendRows(NumberedRows(0, 50));
  {
    StoreWriter writer;
    writer.Follow(SavedList::Plates, list);
    writer.SaveWholeList(SavedList::Plates);
    writer.Start(OpenForWriting(disk.Path()));
    // Writes the rows, and the end of the block closes the store before the folder is made
    // read-only.
    writer.Stop();
  }
  ASSERT_TRUE(disk.SetReadOnly(true));
  WorkStoreOpening writing = OpenWorkStore(disk.Path(), StoreUse::Write);
  EXPECT_EQ(writing.outcome, WorkStoreOpening::Outcome::Unwritable);
  // The fault separates a read-only folder from other reasons for Unwritable, such as the plain
  // file in the way used earlier.
  EXPECT_EQ(writing.fault, StoreFault::ReadOnly);
  ASSERT_EQ(writing.notes.size(), 1u);
  EXPECT_TRUE(writing.notes[0].starts_with("数据目录只读")) << writing.notes[0];
  WorkStoreOpening reading = OpenWorkStore(disk.Path(), StoreUse::Read);
  ASSERT_EQ(reading.outcome, WorkStoreOpening::Outcome::Opened) << reading.notes.front();
  ListModel after(kPlateListLayout);
  ASSERT_TRUE(LoadSavedList(*reading.store, SavedList::Plates, after));
  EXPECT_EQ(RowsOf(after), RowsOf(list));
  EXPECT_EQ(MovedAsideFile(disk.Path()), "");
}

// OpenWorkStore(folder, Write) in a child process, after arrange (which may
// change what the child may do) worked: the outcome and the notes, one a
// line; "cannot arrange" when arrange did not work.
std::string OpenInChild(const std::string& folder, const std::function<bool()>& arrange) {
  // A child is used because arrange changes the process itself, by a mount namespace or a file
  // size limit, and the later tests must not inherit that.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    // Stands unless arrange succeeds, so the caller can tell a machine that does not allow the
    // set-up from a wrong outcome.
    std::string report = "cannot arrange";
    if (arrange()) {
      const WorkStoreOpening opening = OpenWorkStore(folder, StoreUse::Write);
      report = opening.outcome == WorkStoreOpening::Outcome::Opened       ? "Opened"
               : opening.outcome == WorkStoreOpening::Outcome::Unreadable ? "Unreadable"
                                                                          : "another outcome";
      for (const std::string& note : opening.notes) report += "\n" + note;
    }
    // The report goes through a pipe because the child shares no memory with the test. The child
    // then leaves by _exit, which runs no exit handlers and does not print the parent's buffered
    // output again.
    const ssize_t written = ::write(pipeFds[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[4096];
  // Reading ends when every write end is closed, which is why the parent closed its own copy
  // first. It also comes before waitpid, so a child with a long report cannot block on a full
  // pipe.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return report;
}

// The file at path made a mount point of its own (bound onto itself) in a
// mount namespace of this process: it can be read and written, never renamed.
bool PinInPlace(const std::string& path) {
  // A mount namespace alone needs privileges. The second attempt adds a user namespace, which
  // grants them to an ordinary user where the system allows it.
  if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // The mounts are made private first so that the bind does not spread to the rest of the system.
  // Linux refuses to rename a mount point, which is the failure wanted here.
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// No file of this process may grow past 0 bytes: a new store cannot be written.
bool NoFileMayGrow() {
  ::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the process.
  // The limit covers regular files only, so the report still gets through the pipe.
  const rlimit none{0, 0};
  return ::setrlimit(RLIMIT_FSIZE, &none) == 0;
}

TEST(WorkStore, ADamagedStoreThatCannotBeMovedAsideOrReplacedKeepsNothingAndLosesNothing) {
  // Each case names its set-up, the words the notes must contain and whether the damaged file ends
  // up under a new name. A pinned file stays where it is; without room for a new file the old one
  // has already been moved.
  const struct {
    const char* name;
    std::function<bool(const std::string& path)> arrange;
    const char* says;
    bool movedAside;
  } cases[] = {
      {"the file cannot be renamed", PinInPlace, "也无法改名移开", false},
      {"no new file can be written", [](const std::string&) { return NoFileMayGrow(); }, "新的列表文件也无法建立", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchFolder folder;
    const std::string path = WorkStorePath(folder.Path());
    const std::string damaged(4096, 'x');
    WriteFile(path, damaged);
    const std::string report = OpenInChild(folder.Path(), [&] { return c.arrange(path); });
    ASSERT_NE(report, "cannot arrange") << "this machine gives no mount namespace or no file size limit";
    // The first line of the report is the outcome and the notes follow it.
    EXPECT_TRUE(report.starts_with("Unreadable\n")) << report;
    EXPECT_NE(report.find(c.says), std::string::npos) << report;
    EXPECT_NE(report.find("什么也不保存"), std::string::npos) << report;
    // Looked up from the parent, whose view of the folder the child's mounts do not touch.
    const std::string aside = MovedAsideFile(folder.Path());
    EXPECT_EQ(!aside.empty(), c.movedAside) << aside;
    // The bytes are looked for where the case says they should be: under the new name or still
    // under the old one.
    EXPECT_EQ(ReadFile(c.movedAside ? aside : path), damaged) << "nothing of it is lost";
    if (c.movedAside) EXPECT_NE(report.find(aside), std::string::npos) << "the log says where: " << report;
  }
}

TEST(WorkStore, TheCommandLineReadingADamagedStoreIsToldSoAndLeavesItAlone) {
  test::ScratchFolder folder;
  const std::string path = WorkStorePath(folder.Path());
  WriteFile(path, std::string(4096, 'x'));
  // The same bytes are moved aside when opened for writing; a reader only reports them.
  WorkStoreOpening opening = OpenWorkStore(folder.Path(), StoreUse::Read);
  EXPECT_EQ(opening.outcome, WorkStoreOpening::Outcome::Unreadable);
  EXPECT_FALSE(opening.store);
  ASSERT_EQ(opening.notes.size(), 1u);
  EXPECT_NE(opening.notes[0].find("保存的列表已损坏"), std::string::npos) << opening.notes[0];
  EXPECT_NE(opening.notes[0].find(path), std::string::npos) << opening.notes[0];
  // Neither the content nor the name may have changed, and the next line looks for a renamed copy.
  EXPECT_EQ(ReadFile(path), std::string(4096, 'x'));
  EXPECT_EQ(MovedAsideFile(folder.Path()), "");
}

TEST(WorkStore, TheJournalFilesOfADamagedStoreGoAsideWithIt) {
  test::ScratchFolder folder;
  const std::string path = WorkStorePath(folder.Path());
  WriteFile(path, std::string(4096, 'x'));
  // SQLite finds a journal by the database's name plus "-wal". One left behind would therefore be
  // taken for the new store's own.
  WriteFile(path + "-wal", "the journal's bytes");
  WriteFile(path + "-shm", std::string(32768, 's'));
  WorkStoreOpening opening = OpenWorkStore(folder.Path(), StoreUse::Write);
  ASSERT_EQ(opening.outcome, WorkStoreOpening::Outcome::Opened);
  const std::string aside = MovedAsideFile(folder.Path());
  ASSERT_FALSE(aside.empty());
  // The journal keeps its ending behind the new name, so the moved files still belong together by
  // name.
  EXPECT_EQ(ReadFile(aside + "-wal"), "the journal's bytes");
  EXPECT_TRUE(std::filesystem::exists(aside + "-shm"));
  // The new store has no part of the old journal.
  EXPECT_NE(ReadFile(path + "-wal"), "the journal's bytes");
  std::size_t count = 1;
  EXPECT_TRUE(opening.store->CountRows(SavedList::Plates, count));
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace vk
