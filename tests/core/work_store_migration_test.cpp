// A store written by the version before result times (schema version 1)
// opens in this one: every row and result as it was, no result with a time,
// the file brought to version 2 when opened for writing and readable as it
// is when opened only for reading; results kept since carry their times.
//
// tests/fixtures/store-v1/velkarin.db was made by that version's own
// velkarin-cli: `list add` of 粤B12345, 粤B11111, 粤B33333 and 粤B77777, a
// `check --saved` against the query stand-in (粤B11111 answered 已占用,
// 粤B33333 dropped, 粤B77777 in the --overdue file), then `list add` of
// 京A00001.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "app/saved_lists.h"
#include "app/store_writer.h"
#include "fakes/scratch_folder.h"
#include "lists/list_layouts.h"
#include "lists/plate_result.h"
#include "platform/sqlite/work_store_opening.h"
#include "text/encoding.h"

namespace vk {
namespace {

const std::string kFixture = std::string(VELKARIN_TEST_FIXTURES) + "/store-v1/velkarin.db";

int UserVersion(const std::string& path) {
  sqlite3* db = nullptr;
  int version = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return version;
}

struct Expected {
  const char* plate;
  const char* note;
  PlateResult result;
};
const Expected kRows[] = {
    {"粤B12345", "由外部导入", PlateResult::Available}, {"粤B11111", "由外部导入", PlateResult::Taken},
    {"粤B33333", "Err.失败", PlateResult::Failed},      {"粤B77777", "由外部导入", PlateResult::Overdue},
    {"京A00001", "由外部导入", PlateResult::Unchecked},
};

void ExpectTheFixturesRows(const ListModel& plates) {
  ASSERT_EQ(plates.RowCount(), std::size(kRows));
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(kRows[i].plate);
    const ListRow row = *plates.RowAt(i);
    EXPECT_EQ(GbkToUtf8(row.texts[kPlateNumberColumn]), kRows[i].plate);
    EXPECT_EQ(GbkToUtf8(row.texts[kNoteColumn]), kRows[i].note);
    EXPECT_EQ(PlateResultOf(row), kRows[i].result);
    EXPECT_EQ(row.answerTime, 0) << "a result kept before times has none";
  }
}

TEST(WorkStoreMigration, AVersionOneFileOpensWithEveryRowAndResultAndNoTimes) {
  ASSERT_EQ(UserVersion(kFixture), 1) << kFixture;
  test::ScratchFolder folder;
  const std::string path = WorkStorePath(folder.Path());
  std::filesystem::copy_file(kFixture, path);

  {
    SCOPED_TRACE("opened for reading only (velkarin-cli list show): as it is");
    WorkStoreOpening reading = OpenWorkStore(folder.Path(), StoreUse::Read);
    ASSERT_EQ(reading.outcome, WorkStoreOpening::Outcome::Opened);
    ListModel plates(kPlateListLayout);
    ASSERT_TRUE(LoadSavedList(*reading.store, SavedList::Plates, plates));
    ExpectTheFixturesRows(plates);
    EXPECT_EQ(UserVersion(path), 1);
  }

  ListModel plates(kPlateListLayout);
  {
    SCOPED_TRACE("opened for writing (the window, check --saved): brought to version 2");
    WorkStoreOpening writing = OpenWorkStore(folder.Path(), StoreUse::Write);
    ASSERT_EQ(writing.outcome, WorkStoreOpening::Outcome::Opened);
    EXPECT_TRUE(writing.notes.empty()) << "not moved aside as damaged: " << writing.notes.front();
    EXPECT_EQ(UserVersion(path), 2);
    ASSERT_TRUE(LoadSavedList(*writing.store, SavedList::Plates, plates));
    ExpectTheFixturesRows(plates);

    // A result that comes now keeps its time in the store.
    StoreWriter writer;
    writer.Follow(SavedList::Plates, plates);
    writer.Start(std::move(writing.store));
    plates.SetValue(plates.IdAt(4), kAvailable);
    plates.SetCellColour(plates.IdAt(4), kPlateNumberColumn, kBlack, kGreen, true);
    plates.SetAnswerTime(plates.IdAt(4), 1797330859);
    writer.Stop();
    EXPECT_EQ(writer.FailedRounds(), 0);
  }
  WorkStoreOpening again = OpenWorkStore(folder.Path(), StoreUse::Write);
  ASSERT_EQ(again.outcome, WorkStoreOpening::Outcome::Opened);
  ListModel after(kPlateListLayout);
  ASSERT_TRUE(LoadSavedList(*again.store, SavedList::Plates, after));
  ASSERT_EQ(after.RowCount(), 5u);
  EXPECT_EQ(GbkToUtf8(AnswerTimeText(*after.RowAt(4))), "查询时间：2026-12-15 10:34:19");
  EXPECT_EQ(PlateResultOf(*after.RowAt(4)), PlateResult::Available);
  EXPECT_EQ(after.RowAt(0)->answerTime, 0);
}

}  // namespace
}  // namespace vk
