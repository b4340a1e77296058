// The check run's driver and workers against a query service in memory:
// order, at most two in flight, outcomes, stop, per-run counting, rows
// deleted during a run, and the window command around it.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

#include "app/commands/check_command.h"
#include "check/check_lock.h"
#include "app/reference_lists.h"
#include "check/check_run.h"
#include "check/query_service_address.h"
#include "core/lists_test_support.h"
#include "fakes/fake_ports.h"
#include "fakes/fake_query_service.h"
#include "text/encoding.h"

namespace vk {
namespace {

using test::FakeQueryService;
using test::PlateRow;
// The longest a test waits for something that should happen promptly. Waits given this bound end
// as soon as their condition holds, so it costs time only when a test is about to fail.
constexpr auto kBound = std::chrono::seconds(30);

// The labels as the newest run last showed them.
struct Labels {
  // Workers and the driver may write the labels while the test reads them, so each access takes
  // this lock.
  std::mutex m;
  // "-" is no count, so a label that was never written can be told from one that shows "0".
  std::string remaining = "-", available = "-";
};

// What a run works on, held by shared pointers: the callbacks handed to a run copy these pointers
// and not the fixture's address, so a worker that answers late still writes to live objects.
struct Fixture {
  std::shared_ptr<ListModel> plates = std::make_shared<ListModel>(kPlateListLayout);
  std::shared_ptr<CheckRunState> state = std::make_shared<CheckRunState>();
  std::shared_ptr<Labels> labels = std::make_shared<Labels>();
  // Read by the run without a lock, so a test fills it before the run is driven.
  std::shared_ptr<std::vector<std::string>> overdue = std::make_shared<std::vector<std::string>>();

  std::vector<RowId> AddPlates(int count) {
    std::vector<RowId> ids;
    for (int i = 0; i < count; ++i) {
      char text[16];
      // Two GBK bytes for the province, "B" and five digits make an 8-byte plate, B00003 for the
      // fourth row. Each row gets a plate of its own, so the service's list of asked plates tells
      // exactly which rows were sent.
      std::snprintf(text, sizeof text, "B%05d", i);
      ids.push_back(plates->Append(PlateRow(Gbk("粤") + text)));
    }
    return ids;
  }
  std::string Plate(RowId id) { return plates->Text(id, kPlateNumberColumn); }

  // Starts a run wired to the fixture's list, overdue plates and labels, but does not drive it:
  // the test calls Drive itself, on its own thread or through DriveAsync. Several runs begun on
  // one fixture share the labels, which is what lets a test see a stale run writing over a newer
  // one. Tests that need other callbacks fill in an environment themselves.
  std::shared_ptr<CheckRun> Begin(const std::shared_ptr<FakeQueryService>& service) {
    CheckRunEnvironment env;
    env.plates = plates;
    env.query = [service](const std::string& form) { return service->Answer(form); };
    env.isOverdue = [list = overdue](const std::string& plate) {
      return std::find(list->begin(), list->end(), plate) != list->end();
    };
    env.account = [] { return QueryAccount{"acct", "tok"}; };
    env.lineIndex = [] { return 0; };
    env.showRemaining = [l = labels](int n) { std::lock_guard g(l->m); l->remaining = std::to_string(n); };
    env.showAvailable = [l = labels](int n) { std::lock_guard g(l->m); l->available = std::to_string(n); };
    return state->BeginRun(std::move(env));
  }
  // Both labels are read under one lock, but the run writes them one at a time, so the pair is
  // compared at moments when no worker is about to write.
  std::pair<std::string, std::string> Shown() {
    std::lock_guard g(labels->m);
    return {labels->remaining, labels->available};
  }
};

// Drives the run on another thread so that the test can hold, pass or stop it meanwhile. Keep the
// returned future in a variable: the destructor of a future from std::async waits for its task, so
// dropping it would block right there until Drive returns.
std::future<void> DriveAsync(const std::shared_ptr<CheckRun>& run) {
  return std::async(std::launch::async, [run] { run->Drive(); });
}

// Background of the plate cell. A row that is gone and a cell without a colour both give nullopt.
std::optional<Colour> PlateBack(const ListModel& plates, RowId id) {
  const std::optional<ListRow> row = plates.Row(id);
  if (!row || !row->colours[kPlateNumberColumn]) return std::nullopt;
  return row->colours[kPlateNumberColumn]->back;
}

// With all answers held, exactly two rows can be out. Letting one answer through at a time then
// makes the order of the remaining rows observable.
TEST(CheckRun, HandsRowsOutInListOrderNeverMoreThanTwoInFlight) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(8);
  auto service = std::make_shared<FakeQueryService>();
  service->Hold();
  auto run = f.Begin(service);
  auto driven = DriveAsync(run);

  ASSERT_TRUE(service->WaitForAsked(2));
  std::vector<std::string> firstTwo = service->Asked();
  // The first two rows go out on two threads that race to the service, so only the set of plates
  // is fixed, not which arrives first.
  std::sort(firstTwo.begin(), firstTwo.end());
  EXPECT_EQ(firstTwo, (std::vector<std::string>{f.Plate(ids[0]), f.Plate(ids[1])}));
  // Each answer frees one slot, and the next row of the list takes it.
  for (std::size_t next = 2; next < ids.size(); ++next) {
    // One answer frees one slot, so just one new request can arrive and its place in Asked is
    // certain: after the first pass, index 2 must be the third row.
    service->Pass(1);
    ASSERT_TRUE(service->WaitForAsked(next + 1));
    EXPECT_EQ(service->Asked()[next], f.Plate(ids[next]));
  }
  service->Open();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(service->MostInFlight(), 2);
  // Checked without WaitUntilIdle: a run that was not stopped returns from Drive only after its
  // last worker has finished.
  EXPECT_EQ(run->ActiveWorkers(), 0);
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("0"), std::string("8")));
}

TEST(CheckRun, EachAnswerLeavesItsRowInItsFinalState) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(7);
  // An earlier run's results: every row must start this run unanswered and uncoloured.
  for (RowId id : ids) {
    // Stale values that would show through if the run did not clear them. The imported note is
    // different: the run must keep it unless it has an error text to put there.
    f.plates->SetValue(id, kAvailable);
    f.plates->SetText(id, kNoteColumn, Gbk("由外部导入"));
    f.plates->SetCellColour(id, kPlateNumberColumn, kBlack, kGreen, true);
  }
  auto service = std::make_shared<FakeQueryService>();
  // Rows 0 and 5 have no entry: row 0 gets the service's usual "ok", and row 5 is overdue. The
  // explicit length 7 keeps the zero byte and the tail, since a plain literal would be cut to "ok"
  // before it reached the classifier.
  service->answers = {{f.Plate(ids[1]), Gbk("已占用")}, {f.Plate(ids[2]), ""},
                      {f.Plate(ids[3]), "OK"},          {f.Plate(ids[4]), "ok\r\n"},
                      {f.Plate(ids[6]), std::string("ok\0tail", 7)}};
  f.overdue->push_back(f.Plate(ids[5]));
  auto run = f.Begin(service);
  run->Drive();
  ASSERT_TRUE(run->WaitUntilIdle(kBound));

  const struct {
    int value;
    std::string note;
    Colour back;
  } expected[] = {
      {kAvailable, Gbk("由外部导入"), kGreen},
      {kTaken, Gbk("由外部导入"), kRed},
      {kNoAnswer, Gbk("Err.失败"), kGrey},
      {kNoAnswer, "OK", kGrey},
      {kNoAnswer, "ok\r\n", kGrey},
      {kNoAnswer, Gbk("由外部导入"), kBlue},  // overdue: never asked
      {kAvailable, Gbk("由外部导入"), kGreen},
  };
  // A useless answer goes into the note word for word, line break included, while an empty one
  // becomes the fixed failure text. Both leave the row grey with no value.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(i);
    const ListRow row = *f.plates->Row(ids[i]);
    EXPECT_EQ(row.value, expected[i].value);
    EXPECT_EQ(row.texts[kNoteColumn], expected[i].note);
    EXPECT_EQ(PlateBack(*f.plates, ids[i]), expected[i].back);
  }
  const std::vector<std::string> asked = service->Asked();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), f.Plate(ids[5])), 0);
  // Seven rows less the overdue one. That row still counts as done, which is why the remaining
  // count below is 0 and not 1; the two available rows are 0 and 6.
  EXPECT_EQ(asked.size(), 6u);
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("0"), std::string("2")));
  EXPECT_EQ(run->Remaining(), 0);
  EXPECT_EQ(run->Available(), 2);
}

TEST(CheckRun, AFailureThatSaysWhyKeepsTheReasonInTheNote) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(1);
  // Only the list and the query are set, so a run has to work with its other callbacks left empty.
  CheckRunEnvironment env;
  env.plates = f.plates;
  // An empty body with a reason beside it: the note becomes the failure text, a full-width colon
  // and the reason.
  env.query = [](const std::string&) { return QueryReply("", Gbk("转到了别处")); };
  auto run = f.state->BeginRun(std::move(env));
  run->Drive();
  ASSERT_TRUE(run->WaitUntilIdle(kBound));
  EXPECT_EQ(f.plates->Text(ids[0], kNoteColumn), Gbk("Err.失败：转到了别处"));
  EXPECT_EQ(f.plates->Row(ids[0])->value, kNoAnswer);
}

// Stopping has two stages: the driver gives up at once, while requests already sent run to their
// end and still write their rows and counts.
TEST(CheckRun, StopWithTwoInFlightEndsTheDriverWhileTheTwoFinishTheirRows) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(6);
  auto service = std::make_shared<FakeQueryService>();
  service->Hold();
  auto run = f.Begin(service);
  auto driven = DriveAsync(run);
  // Waiting for both requests to be in flight fixes which rows were started. A stop before that
  // could leave one or none out.
  ASSERT_TRUE(service->WaitForInFlight(2));

  f.state->StopNewestRun();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);  // the two are still held
  EXPECT_FALSE(run->IsRunning());
  // No answer has arrived yet, so all 6 rows still count as remaining.
  EXPECT_EQ(f.Shown().first, "6");

  service->Open();
  ASSERT_TRUE(run->WaitUntilIdle(kBound));
  EXPECT_EQ(service->Asked().size(), 2u);
  EXPECT_EQ(PlateBack(*f.plates, ids[0]), kGreen);
  EXPECT_EQ(PlateBack(*f.plates, ids[1]), kGreen);
  // Rows 2 to 5 were never handed out, so they carry no colour at all, not even the grey of a
  // started row.
  for (std::size_t i = 2; i < ids.size(); ++i) EXPECT_EQ(PlateBack(*f.plates, ids[i]), std::nullopt);
  // 6 rows less the 2 that finished after the stop leaves 4.
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("4"), std::string("2")));
}

// Two runs overlap on one list: the first is stopped with two answers still held, the second
// checks every row, and only then do the first run's answers arrive.
TEST(CheckRun, LateWorkersOfAStoppedRunNeverTouchTheNextRunsCountersOrRows) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(5);
  auto slow = std::make_shared<FakeQueryService>();
  slow->Hold();
  auto first = f.Begin(slow);
  auto driven = DriveAsync(first);
  ASSERT_TRUE(slow->WaitForInFlight(2));
  f.state->StopNewestRun();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);

  auto quick = std::make_shared<FakeQueryService>();
  // An answer unlike the first run's "ok", so the value and colour of a row show which run wrote
  // last.
  quick->fallback = Gbk("已占用");
  auto second = f.Begin(quick);
  second->Drive();
  ASSERT_TRUE(second->WaitUntilIdle(kBound));
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("0"), std::string("0")));

  slow->Open();  // the first run's two answers ("ok") arrive now
  ASSERT_TRUE(first->WaitUntilIdle(kBound));
  // The stopped run still keeps its own books: 5 rows less its 2 late answers leaves 3, both of
  // them available. Had it written to the shared labels, they would now read "3" and "2".
  EXPECT_EQ(first->Remaining(), 3);
  EXPECT_EQ(first->Available(), 2);
  EXPECT_EQ(second->Remaining(), 0);
  EXPECT_EQ(second->Available(), 0);
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("0"), std::string("0")));
  // The rows keep the newest run's answers, not the stopped run's late "ok".
  for (RowId id : ids) {
    EXPECT_EQ(f.plates->Row(id)->value, kTaken) << f.Plate(id);
    EXPECT_EQ(PlateBack(*f.plates, id), kRed) << f.Plate(id);
  }
}

TEST(CheckRun, ARowDeletedDuringTheRunGetsNoResultAndNoOtherRowGetsIts) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(4);
  auto service = std::make_shared<FakeQueryService>();
  // Both deleted rows would answer with a text that belongs in a note, so a result written to the
  // wrong row would show up in the notes of the two that stay.
  service->answers = {{f.Plate(ids[0]), "service says no"}, {f.Plate(ids[2]), "service says no"}};
  service->Hold();
  auto run = f.Begin(service);
  auto driven = DriveAsync(run);
  ASSERT_TRUE(service->WaitForInFlight(2));  // rows 0 and 1

  // The plates are read now because the rows can no longer be looked up once they are deleted.
  const std::string gone0 = f.Plate(ids[0]), gone2 = f.Plate(ids[2]);
  // The callback returns true for rows to keep. Row 0 is deleted while its request is out and row
  // 2 before its turn. Rows 1 and 3 move up to positions 0 and 1, so a run that remembered
  // positions instead of ids would write to the wrong rows.
  f.plates->RewriteRows([&](ListRow& row) { return row.id != ids[0] && row.id != ids[2]; });
  service->Open();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);
  ASSERT_TRUE(run->WaitUntilIdle(kBound));

  const std::vector<std::string> asked = service->Asked();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), gone2), 0);  // never started
  EXPECT_EQ(test::ColumnTexts(*f.plates, kNoteColumn), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(PlateBack(*f.plates, ids[1]), kGreen);
  EXPECT_EQ(PlateBack(*f.plates, ids[3]), kGreen);
  EXPECT_EQ(f.plates->RowCount(), 2u);
  // Deleted rows are counted off as well; otherwise the run would end with 2 rows remaining for
  // good.
  EXPECT_EQ(run->Remaining(), 0);
}

TEST(CheckRun, AnEmptyListEndsAtOnceShowingZeros) {
  Fixture f;
  auto service = std::make_shared<FakeQueryService>();
  auto run = f.Begin(service);
  // Checked before Drive: beginning a run already shows its starting counts, so labels from an
  // earlier run do not linger.
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("0"), std::string("0")));
  run->Drive();
  EXPECT_TRUE(service->Asked().empty());
  EXPECT_EQ(run->ActiveWorkers(), 0);
}

TEST(CheckRun, ARowWhoseThreadCannotStartIsStillAskedAndCounted) {
  Fixture f;
  f.AddPlates(3);
  auto service = std::make_shared<FakeQueryService>();
  CheckRunEnvironment env;
  env.plates = f.plates;
  env.query = [service](const std::string& form) { return service->Answer(form); };
  // Returning false without calling the function stands for a thread that could not be started.
  // The driver then has to do that row's work itself, and all 3 rows are asked before Drive
  // returns.
  env.startThread = [](std::function<void()>) { return false; };
  auto run = f.state->BeginRun(std::move(env));
  run->Drive();
  EXPECT_EQ(service->Asked().size(), 3u);
  EXPECT_EQ(run->Remaining(), 0);
  EXPECT_EQ(run->ActiveWorkers(), 0);
}

// Every row asked on the driver's own thread, one after the other, so a test
// knows exactly how many answers came before the driver looked again.
void AskOneAtATime(CheckRunEnvironment& env) {
  env.startThread = [](std::function<void()>) { return false; };
}

// The watch speaks on the fifth equal useless answer and then counts afresh. Over 17 rows that is
// after answers 5, 10 and 15, and the last two are too few for a fourth question. Declining the
// first question leaves 17 - 5 = 12 rows remaining.
TEST(CheckRun, AServiceAnsweringEveryPlateTheSameWrongWayPausesTheRunAndAsks) {
  struct Case {
    const char* what;
    bool goOn;
    std::size_t asked;
    int questions;
  };
  const Case cases[] = {
      {"stop: nothing is asked after the fifth answer", false, 5, 1},
      {"go on: the whole list, asked again every five answers", true, 17, 3},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.AddPlates(17);
    auto service = std::make_shared<FakeQueryService>();
    service->fallback = Gbk("Token错误");
    CheckRunEnvironment env;
    env.plates = f.plates;
    env.query = [service](const std::string& form) { return service->Answer(form); };
    AskOneAtATime(env);
    auto questions = std::make_shared<std::vector<std::string>>();
    auto log = std::make_shared<std::vector<std::string>>();
    // Stands in for the question box: it notes the answer text it was shown and gives the same
    // reply each time.
    env.confirmContinue = [questions, goOn = c.goOn](const std::string& answer) {
      questions->push_back(answer);
      return goOn;
    };
    env.log = [log](const std::string& line) { log->push_back(line); };
    auto run = f.state->BeginRun(std::move(env));
    run->Drive();
    EXPECT_EQ(service->Asked().size(), c.asked) << c.what;
    EXPECT_EQ(questions->size(), std::size_t(c.questions)) << c.what;
    for (const std::string& answer : *questions) EXPECT_EQ(answer, Gbk("Token错误")) << c.what;
    ASSERT_FALSE(log->empty()) << c.what;
    // The pause is logged before anything else in this environment, and each "go on" adds one
    // resume line; a run that was stopped has none.
    EXPECT_EQ(log->front(), CheckPauseLine(Gbk("Token错误"))) << c.what;
    EXPECT_EQ(std::count(log->begin(), log->end(), CheckResumeLine()), c.goOn ? c.questions : 0) << c.what;
    const CheckTally tally = run->Tally();
    EXPECT_EQ(tally.stopped, !c.goOn) << c.what;
    // An answer that is neither of the two known ones counts as failed, so here every asked row
    // does.
    EXPECT_EQ(tally.failed, int(c.asked)) << c.what;
    EXPECT_EQ(tally.remaining, 17 - int(c.asked)) << c.what;
  }
}

// The good answers at rows 4 and 9 cut the useless ones into streaks of 4, 4 and 2, so none
// reaches five although 10 of the 12 rows fail.
TEST(CheckRun, AnAnswerThatIsNotTheSameEveryTimeNeverPauses) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(12);
  auto service = std::make_shared<FakeQueryService>();
  service->fallback = Gbk("Token错误");
  service->answers = {{f.Plate(ids[4]), "ok"}, {f.Plate(ids[9]), Gbk("已占用")}};
  CheckRunEnvironment env;
  env.plates = f.plates;
  env.query = [service](const std::string& form) { return service->Answer(form); };
  AskOneAtATime(env);
  int questions = 0;
  // Replies "stop", so a question asked by mistake would also show as fewer than 12 plates asked.
  env.confirmContinue = [&questions](const std::string&) { return ++questions, false; };
  auto run = f.state->BeginRun(std::move(env));
  run->Drive();
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(service->Asked().size(), 12u);
  const CheckTally tally = run->Tally();
  EXPECT_EQ(tally.available, 1);
  EXPECT_EQ(tally.taken, 1);
  EXPECT_EQ(tally.failed, 10);
  EXPECT_FALSE(tally.stopped);
}

// Records whether the check lock could be had while the list was being
// changed. Asked from another thread: the one changing the list may hold it.
class CheckLockProbe : public ListObserver {
 public:
  void ListChanged(const ListChange&) override {
    // get() waits for the other thread's answer before the callback returns, so the lock is tried
    // while the list change is still going on, not some time after it.
    const bool free = std::async(std::launch::async, [] {
                        if (!CheckLock().try_lock()) return false;
                        CheckLock().unlock();
                        return true;
                      }).get();
    if (!free) ++heldWhileWriting;
    ++changes;
  }
  int heldWhileWriting = 0, changes = 0;
};

// The list's lock is taken after the check lock nowhere: a list observer (the
// window's view) may ask the run for its counts without a deadlock.
TEST(CheckRun, TheCheckLockIsNotHeldWhileTheListIsWritten) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(5);
  auto service = std::make_shared<FakeQueryService>();
  // Together with the plain "ok" of row 0 and the overdue row 4, this takes the run through each
  // kind of result: available, taken, empty answer, unknown text and overdue.
  service->answers = {{f.Plate(ids[1]), Gbk("已占用")}, {f.Plate(ids[2]), ""}, {f.Plate(ids[3]), "busy"}};
  f.overdue->push_back(f.Plate(ids[4]));
  CheckLockProbe probe;
  f.plates->AddObserver(&probe);
  CheckRunEnvironment env;
  env.plates = f.plates;
  env.query = [service](const std::string& form) { return service->Answer(form); };
  env.isOverdue = [list = f.overdue](const std::string& plate) {
    return std::find(list->begin(), list->end(), plate) != list->end();
  };
  // With one thread doing all the writing, the probe's plain counters need no lock of their own.
  AskOneAtATime(env);
  auto run = f.state->BeginRun(std::move(env));
  run->Drive();
  // The probe is a local that is destroyed before the fixture's list, so the list must let go of
  // it first.
  f.plates->RemoveObserver(&probe);
  // 5 rows with 2 writes each, turning grey and taking the result, make at least 10 changes.
  // Without this check a probe that was never called would pass the next line.
  EXPECT_GE(probe.changes, 10) << "grey and a result for each row";
  EXPECT_EQ(probe.heldWhileWriting, 0);
}

// Deletes each row a moment after it turns grey, on another thread, as a user
// clicking "删除" on the row that just started would.
class DeleteWhenGrey : public ListObserver {
 public:
  explicit DeleteWhenGrey(std::shared_ptr<ListModel> plates) : plates_(std::move(plates)) {
    deleter_ = std::thread([this] { Run(); });
  }
  // Sets the flag under the lock so the thread cannot miss it between its test and its wait, then
  // joins. Take the observer off the list before this runs, or the list would call into a
  // destroyed object.
  ~DeleteWhenGrey() override {
    {
      std::lock_guard l(m_);
      done_ = true;
    }
    cv_.notify_all();
    deleter_.join();
  }
  // Under the list's lock: only note the row.
  void ListChanged(const ListChange& change) override {
    // Lets through any change of a single row, not only the turn to grey, and leaves out changes
    // that touch several rows.
    if (change.kind != ListChange::Kind::Changed || change.count != 1) return;
    {
      std::lock_guard l(m_);
      positions_.push_back(change.first);
    }
    cv_.notify_all();
  }

 private:
  void Run() {
    std::unique_lock l(m_);
    for (;;) {
      cv_.wait(l, [this] { return done_ || !positions_.empty(); });
      // done_ alone does not end the loop: positions still queued are worked off first.
      if (positions_.empty()) return;
      const std::size_t position = positions_.front();
      positions_.erase(positions_.begin());
      // The list calls ListChanged with its own lock held, and that takes m_. Calling the list
      // with m_ held would take the two locks in the opposite order, and both threads could wait
      // for each other.
      l.unlock();
      // The position is turned into an id just before the deletion, because the id stays with its
      // row while other deletions shift positions.
      const RowId id = plates_->IdAt(position);
      plates_->RewriteRows([id](ListRow& row) { return row.id != id; });
      l.lock();
    }
  }
  std::shared_ptr<ListModel> plates_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::size_t> positions_;
  bool done_ = false;
  // Declared last and started in the constructor body, so the mutex, condition and queue exist
  // before the thread uses them.
  std::thread deleter_;
};

TEST(CheckRun, ARowDeletedRightAfterItTurnsGreyIsNeverAskedWithoutItsPlate) {
  Fixture f;
  // The deletion has to land between a row turning grey and its plate being read for the request.
  // Many rows give that race many chances.
  f.AddPlates(300);
  auto service = std::make_shared<FakeQueryService>();
  auto run = f.Begin(service);
  {
    // The inner block ends the deleter, and joins its thread, before the asked plates are looked
    // at.
    DeleteWhenGrey deleter(f.plates);
    f.plates->AddObserver(&deleter);
    run->Drive();
    ASSERT_TRUE(run->WaitUntilIdle(kBound));
    f.plates->RemoveObserver(&deleter);
  }
  for (const std::string& plate : service->Asked()) EXPECT_FALSE(plate.empty());
}

struct ProgressRecord {
  std::mutex m;
  std::condition_variable changed;
  std::vector<CheckProgress> shown;
  // False if fewer than count reports came within the bound. It counts reports from the start of
  // the run, not from the time of the call.
  bool WaitFor(std::size_t count) {
    std::unique_lock l(m);
    return changed.wait_for(l, kBound, [&] { return shown.size() >= count; });
  }
};

// The test owns the clock, so the three reports are exact: one at the start, one when the clock is
// moved on a minute, one at the end.
TEST(CheckRun, ProgressShowsAtTheStartAtMostTwiceASecondAndAtTheEnd) {
  Fixture f;
  f.AddPlates(4);
  auto service = std::make_shared<FakeQueryService>();
  service->Hold();
  // Atomic because the driver reads it on its thread while the test moves it on.
  auto clockMs = std::make_shared<std::atomic<std::int64_t>>(5'000);
  auto record = std::make_shared<ProgressRecord>();
  CheckRunEnvironment env;
  env.plates = f.plates;
  env.query = [service](const std::string& form) { return service->Answer(form); };
  env.clockMs = [clockMs] { return clockMs->load(); };
  env.showProgress = [record](const CheckProgress& p) {
    {
      std::lock_guard l(record->m);
      record->shown.push_back(p);
    }
    record->changed.notify_all();
  };
  auto run = f.state->BeginRun(std::move(env));
  auto driven = DriveAsync(run);
  ASSERT_TRUE(service->WaitForInFlight(2));
  service->Pass(1);
  // The third request proves that the driver has moved on after the first answer, so it had the
  // chance to report again and, with no time gone by, did not.
  ASSERT_TRUE(service->WaitForAsked(3));
  {
    std::lock_guard l(record->m);
    ASSERT_EQ(record->shown.size(), 1u) << "the clock stands still: nothing more is due";
    EXPECT_EQ(record->shown[0].done, 0);
    EXPECT_EQ(record->shown[0].total, 4);
  }
  *clockMs += 60'000;  // a minute on: one row done
  // Both slots are busy and no further answer is coming, so this report must come from the driver
  // looking at the clock while it waits.
  ASSERT_TRUE(record->WaitFor(2));
  {
    std::lock_guard l(record->m);
    EXPECT_EQ(record->shown[1].done, 1);
    EXPECT_NEAR(record->shown[1].platesPerMinute, 1.0, 0.01);
    // 1 row in 60 s is 1 a minute, and the 3 rows left take 3 * 60 = 180 s.
    EXPECT_EQ(record->shown[1].secondsLeft, 180);
  }
  service->Open();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);
  std::lock_guard l(record->m);
  // The clock has not moved since the second report, so the last one is shown because the run
  // ended, not because it was due.
  ASSERT_EQ(record->shown.size(), 3u);
  EXPECT_EQ(record->shown[2].done, 4);
  EXPECT_EQ(record->shown[2].secondsLeft, 0);
}

// The window's command: buttons, labels, the closing notice, overdue plates from the overdue list.
// A query service nobody answers at: every request fails at once.
void SetUnreachableService(App& app, const std::string& url = "http://127.0.0.1:9/query") {
  // Address, account and token must all be set, or StartCheckRun stops at its message about what
  // is missing.
  app.UpdateSettings([&url](Settings& s) {
    s.queryServiceUrl = url;
    s.queryAccountName = "demo";
  });
  app.SetQueryAccessToken("tok");
}

TEST(CheckCommand, ARunGivesTheButtonsBackAndEndsWithItsNotice) {
  test::FakeApp fake;
  App& app = *fake.app;
  for (const char* plate : {"粤B12345", "粤B54321"}) app.Plates().Append(PlateRow(Gbk(plate)));
  SetUnreachableService(app);
  app.Overdue().Append({Gbk("粤B54321")});

  StartCheckRun(fake.app);
  // The run goes on after StartCheckRun returns. The closing notice is the signal that the
  // buttons, labels and log can be checked.
  ASSERT_TRUE(fake.messages->WaitForMessages(1));
  EXPECT_EQ(fake.messages->shown[0].text, Gbk("查询结束！"));
  EXPECT_EQ(fake.messages->shown[0].title, Gbk("温馨提示："));
  EXPECT_EQ(fake.messages->shown[0].icon, kIconInformation);
  {
    std::lock_guard l(fake.window->m);
    EXPECT_FALSE(fake.window->buttonsDisabled[WindowButton::StartCheck]);
    EXPECT_TRUE(fake.window->buttonsDisabled[WindowButton::StopCheck]);
    EXPECT_EQ(fake.window->labels[WindowLabel::Remaining], "0");
    EXPECT_EQ(fake.window->labels[WindowLabel::Available], "0");
  }
  // The first plate was sent and failed. The second is on the overdue list, so it turns blue
  // without a request and its note stays empty.
  EXPECT_EQ(test::ColumnTexts(app.Plates(), kNoteColumn), (std::vector<std::string>{Gbk("Err.失败"), ""}));
  EXPECT_EQ(PlateBack(app.Plates(), app.Plates().IdAt(1)), kBlue);
  EXPECT_EQ(fake.log->LogText().find(Gbk("号牌列表是空的")), std::string::npos);
  const std::string log = fake.log->LogText();
  EXPECT_NE(log.find(Gbk("开始查询：2个号牌，线路0，查询服务 127.0.0.1:9")), std::string::npos) << GbkToUtf8(log);
  EXPECT_NE(log.find(Gbk("查询结束：可用0，占用0，逾期1，失败1，用时0秒")), std::string::npos) << GbkToUtf8(log);
  EXPECT_EQ(log.find(Gbk("已停止")), std::string::npos) << GbkToUtf8(log);
  std::lock_guard l(fake.window->m);
  ASSERT_FALSE(fake.window->progressShown.empty());
  // The pairs are rows done and rows in total, so the window goes from 0 of 2 to 2 of 2.
  EXPECT_EQ(fake.window->progressShown.front(), std::make_pair(0, 2));
  EXPECT_EQ(fake.window->progressShown.back(), std::make_pair(2, 2));
  // The run's outcome in place of its rate, which means nothing once it is over.
  EXPECT_EQ(fake.window->labels[WindowLabel::CheckRate], Gbk("查询结束：可用0，占用0，逾期1，失败1，用时0秒"));
}

TEST(CheckCommand, WithoutAddressAccountOrTokenNothingStartsAndOneMessageOffersTheSettings) {
  struct Case {
    const char* what;
    std::string url, account, token;
    // A piece of the message to look for, not its whole text.
    const char* missing;
    int answer;
    bool tokenNotKept = false;  // the credential store could not keep the last one typed
  };
  const Case cases[] = {
      {"nothing set, the user opens 设置", "", "", "", "还没有设置查询服务地址、查询账号、访问令牌", kAnswerYes},
      {"no token, the user declines", "http://127.0.0.1:9/query", "demo", "", "还没有设置访问令牌。", kAnswerNo},
      {"no account", "http://127.0.0.1:9/query", "", "tok", "还没有设置查询账号。", kAnswerNo},
      {"the token was not kept", "http://127.0.0.1:9/query", "demo", "",
       "无法开始查询：凭据存储不可用，访问令牌没有保存，请在“设置”中重新填写。", kAnswerYes, true},
      {"no account, the token was not kept", "http://127.0.0.1:9/query", "", "",
       "还没有设置查询账号；凭据存储不可用，访问令牌没有保存", kAnswerNo, true},
  };
  for (const Case& c : cases) {
    test::FakeApp fake;
    fake.app->Plates().Append(PlateRow(Gbk("粤B12345")));
    fake.app->UpdateSettings([&c](Settings& s) {
      s.queryServiceUrl = c.url;
      s.queryAccountName = c.account;
      s.queryTokenNotKept = c.tokenNotKept;
    });
    fake.app->SetQueryAccessToken(c.token);
    fake.messages->answer = c.answer;
    // Counts how often the settings were opened. The callback returns true, as if confirmed,
    // without changing a setting.
    int opened = 0;
    // 设置 closed with 确定 but nothing filled in: still nothing starts.
    EXPECT_FALSE(StartCheckRun(fake.app, [&opened] { return ++opened > 0; })) << c.what;
    // Exactly one message even after the settings were opened in vain: the user is not asked a
    // second time.
    ASSERT_EQ(fake.messages->shown.size(), 1u) << c.what;
    const test::ShownMessage& shown = fake.messages->shown[0];
    EXPECT_NE(shown.text.find(Gbk(c.missing)), std::string::npos) << c.what << ": " << GbkToUtf8(shown.text);
    if (c.tokenNotKept) {  // the token is named for what happened to it, not as never set
      for (const char* plain : {"设置访问令牌", "、访问令牌"})
        EXPECT_EQ(shown.text.find(Gbk(plain)), std::string::npos) << c.what << ": " << GbkToUtf8(shown.text);
    }
    EXPECT_NE(shown.text.find(Gbk("现在打开“设置”吗？")), std::string::npos) << c.what;
    EXPECT_EQ(shown.buttons, kButtonsYesNo) << c.what;
    EXPECT_EQ(shown.title, Gbk("温馨提示：")) << c.what;
    EXPECT_EQ(opened, c.answer == kAnswerYes ? 1 : 0) << c.what;
    EXPECT_EQ(fake.app->CheckRuns().NewestRun(), nullptr) << c.what;
    // The settings are checked before the window is touched, so a refused start has no button to
    // give back.
    EXPECT_TRUE(fake.window->buttonChanges.empty()) << c.what;
    EXPECT_EQ(fake.log->LogText().find(Gbk("开始查询")), std::string::npos) << c.what;
  }
}

// What the pre-flight message named, filled in in "设置" and confirmed with
// 确定, starts the run the user asked for without another click.
TEST(CheckCommand, FillingInWhatWasMissingAndPressingOkStartsTheRun) {
  test::FakeApp fake;
  SetUnreachableService(*fake.app);
  fake.app->SetQueryAccessToken("");
  // Puts the app in the state after a failed save: address and account are there, the token is
  // gone and marked as not kept.
  fake.app->UpdateSettings([](Settings& s) { s.queryTokenNotKept = true; });
  fake.messages->answer = kAnswerYes;
  // Plays the settings window: the token is stored before it reports success, so the second look
  // at the settings finds nothing missing.
  auto fillIn = [&fake] {
    fake.app->SetQueryAccessToken("tok");
    return true;  // 确定
  };
  EXPECT_TRUE(StartCheckRun(fake.app, fillIn));
  ASSERT_TRUE(fake.messages->WaitForMessages(2));  // the pre-flight message, then the run's end
  EXPECT_EQ(fake.messages->shown[1].text, Gbk("查询结束！"));
  EXPECT_NE(fake.log->LogText().find(Gbk("开始查询：")), std::string::npos) << GbkToUtf8(fake.log->LogText());
}

TEST(CheckCommand, AnEmptyListIsToldInTheLogAndTheRunStillEndsWithItsNotice) {
  test::FakeApp fake;
  SetUnreachableService(*fake.app);
  StartCheckRun(fake.app);
  ASSERT_TRUE(fake.messages->WaitForMessages(1));
  EXPECT_EQ(fake.messages->shown[0].text, Gbk("查询结束！"));
  EXPECT_NE(fake.log->LogText().find(Gbk("开始查询：号牌列表是空的")), std::string::npos) << GbkToUtf8(fake.log->LogText());
}

// The warning stands as long as the setting does: said once in a run of the
// program, whether the loader or "开始查询" says it first.
TEST(CheckCommand, APlainHttpServiceOnAnotherMachineIsWarnedAboutOncePerRun) {
  test::FakeApp fake;
  SetUnreachableService(*fake.app, "http://192.0.2.7:8088/query");
  LoadReferenceLists(fake.app);
  // Each press waits for its own closing notice, so the two runs do not overlap and the log is
  // complete when it is read.
  for (std::size_t press = 1; press <= 2; ++press) {
    StartCheckRun(fake.app);  // an empty list: nothing is sent
    ASSERT_TRUE(fake.messages->WaitForMessages(press));
  }
  const std::string log = fake.log->LogText();
  const std::string warning = PlainHttpWarning("http://192.0.2.7:8088/query");
  // An empty text is found at any position, so without this check the search below would prove
  // nothing.
  ASSERT_FALSE(warning.empty());
  const std::size_t first = log.find(warning);
  EXPECT_NE(first, std::string::npos) << GbkToUtf8(log);
  // Searching from one character past the first hit finds any second copy of the warning, whoever
  // logged it.
  EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << GbkToUtf8(log);
}

TEST(CheckCommand, StopDisablesItsButtonAndStopsTheNewestRun) {
  test::FakeApp fake;
  App& app = *fake.app;
  auto service = std::make_shared<FakeQueryService>();
  service->Hold();
  for (int i = 0; i < 4; ++i) app.Plates().Append(PlateRow(Gbk("粤B1234") + std::to_string(i)));
  // The real window's environment with only the query replaced, so labels and buttons take the
  // same path as in a run started by the user, while the test decides when answers come.
  CheckRunEnvironment env = WindowCheckEnvironment(fake.app);
  env.query = [service](const std::string& form) { return service->Answer(form); };
  auto run = app.CheckRuns().BeginRun(std::move(env));
  auto driven = DriveAsync(run);
  ASSERT_TRUE(service->WaitForInFlight(2));

  StopCheckRun(app);
  EXPECT_TRUE(fake.window->WaitForButton(WindowButton::StopCheck, true));
  // The driver ends while both answers are still held; the labels are checked only after those
  // have come in.
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);
  service->Open();
  ASSERT_TRUE(run->WaitUntilIdle(kBound));
  std::lock_guard l(fake.window->m);
  // 4 plates less the 2 that were in flight at the stop leaves 2, and both of those answered "ok".
  EXPECT_EQ(fake.window->labels[WindowLabel::Remaining], "2");
  EXPECT_EQ(fake.window->labels[WindowLabel::Available], "2");
}

}  // namespace
}  // namespace vk
