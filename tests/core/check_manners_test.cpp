// The rules behind a check's manners with a real service, each on its own:
// how long a slow-down answer makes the run wait, what an answer's header
// block says, and the answer time a plate row keeps beside its other fields.

#include <gtest/gtest.h>

#include "check/slow_down.h"
#include "lists/list_layouts.h"
#include "lists/list_model.h"
#include "lists/plate_result.h"
#include "text/encoding.h"
#include "text/local_time_count.h"
#include "web/answer_headers.h"

namespace vk {
namespace {

TEST(SlowDownRule, RetryAfterCappedElseADoublingWaitUpToAMinute) {
  const struct {
    int inARow;
    std::int64_t retryAfter;
    std::int64_t wait;
  } cases[] = {{1, -1, 1}, {2, -1, 2}, {3, -1, 4}, {6, -1, 32}, {7, -1, 60}, {40, -1, 60},
               {1, 0, 0},  {3, 5, 5},  {1, 600, 600}, {1, 3600, 600}};
  for (const auto& c : cases)
    EXPECT_EQ(SlowDownWaitSeconds(c.inARow, c.retryAfter), c.wait) << c.inARow << " " << c.retryAfter;
}

TEST(AnswerHeaders, StatusAndRetryAfterInSecondsOrAsAnHttpDate) {
  // 1445412480 is Wed, 21 Oct 2015 07:28:00 GMT.
  constexpr std::int64_t kNow = 1445412480;
  const struct {
    const char* block;
    int status;
    std::int64_t retryAfter;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", 200, -1},
      {"HTTP/1.1 429 Too Many Requests\r\nRetry-After: 120\r\n\r\n", 429, 120},
      {"HTTP/1.1 503 Service Unavailable\r\nretry-after:   7 \r\n\r\n", 503, 7},
      {"HTTP/1.1 503 x\r\nRetry-After: Wed, 21 Oct 2015 07:29:30 GMT\r\n\r\n", 503, 90},
      {"HTTP/1.1 503 x\r\nRetry-After: Wed, 21 Oct 2015 07:00:00 GMT\r\n\r\n", 503, 0},  // past: at once
      {"HTTP/1.1 503 x\r\nRetry-After: soon\r\n\r\n", 503, -1},
      {"HTTP/1.1 503 x\r\nX-Retry-After: 5\r\n\r\n", 503, -1},
      {"HTTP/1.0 404 Not Found\r\n\r\n", 404, -1},
      {"", 0, -1},
      {"garbage", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(AnswerStatus(c.block), c.status);
    EXPECT_EQ(RetryAfterSeconds(c.block, kNow), c.retryAfter);
  }
}

TEST(AnswerTime, ALocalTimeCountsAndReadsBackAndARowKeepsItBesideItsOtherFields) {
  const LocalTime time{2026, 12, 15, 10, 34, 19};
  const std::int64_t count = LocalTimeCount(time);
  EXPECT_EQ(count, 1797330859);  // 2026-12-15 10:34:19 counted as if it were UTC
  const LocalTime back = LocalTimeOfCount(count);
  EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second),
            std::tie(time.year, time.month, time.day, time.hour, time.minute, time.second));
  EXPECT_EQ(LocalTimeCount(LocalTime{}), 0);

  // The time shares the row's words with the value, the tick and the
  // colouring: setting each leaves the others alone.
  ListModel plates(kPlateListLayout);
  ListRow row;
  row.texts[kPlateNumberColumn] = Gbk("粤B12345");
  const RowId id = plates.Append(row);
  plates.SetChecked(id, true);
  plates.SetAnswerTime(id, 0xFFFFFFFF);
  plates.SetValue(id, -1);
  plates.SetCellColour(id, kPlateNumberColumn, kBlack, kGreen, true);
  ListRow read = *plates.Row(id);
  EXPECT_EQ(read.answerTime, 0xFFFFFFFF);
  EXPECT_EQ(read.value, -1);
  EXPECT_TRUE(read.checked);
  EXPECT_EQ(read.colours[kPlateNumberColumn]->back, kGreen);
  plates.SetAnswerTime(id, count);
  plates.SetValue(id, kAvailable);
  plates.SetChecked(id, false);
  read = *plates.Row(id);
  EXPECT_EQ(read.answerTime, count);
  EXPECT_EQ(read.value, kAvailable);
  EXPECT_FALSE(read.checked);
  EXPECT_EQ(read.colours[kPlateNumberColumn]->back, kGreen);
  EXPECT_EQ(GbkToUtf8(AnswerTimeText(read)), "查询时间：2026-12-15 10:34:19");
  // A new run's reset takes the results and their times away.
  plates.ClearCellColours();
  EXPECT_EQ(plates.Row(id)->answerTime, 0);
  EXPECT_EQ(AnswerTimeText(*plates.Row(id)), "");
}

}  // namespace
}  // namespace vk
