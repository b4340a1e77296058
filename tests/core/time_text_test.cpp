/*
 * Checks how a local time becomes GBK text: the style sets the separators, the part selects the
 * fields, and a flag chooses between the 24-hour and 12-hour clock. Expected texts with Chinese
 * units are written in UTF-8 and converted before comparing. Unknown styles and parts fall back to
 * 0, but an impossible time gives the empty text.
 */
#include <gtest/gtest.h>

#include "text/encoding.h"
#include "text/time_text.h"

namespace vk {
namespace {

// Hour 14 tells the two clocks apart, and the one-digit month and minute show the zero padding.
const LocalTime kAfternoon{2019, 5, 23, 14, 3, 27};

struct TimeCase {
  int style;
  int part;
  bool twentyFour;
  const char* expectedUtf8;
};

TEST(TimeText, StylesAndPartsGiveTheirPictures) {
  const TimeCase cases[] = {
      {0, 0, true, "2019年05月23日 14时03分27秒"},
      {0, 1, true, "2019年05月23日"},
      {0, 2, true, "05月23日"},
      {0, 3, true, "14时03分27秒"},
      {0, 4, true, "14时03分"},
      {0, 5, true, "03分27秒"},
      {1, 0, true, "2019-05-23 14:03:27"},
      {1, 1, true, "2019-05-23"},
      {1, 3, true, "14:03:27"},
      {1, 3, false, "02:03:27"},
      {2, 0, true, "2019/05/23 14/03/27"},
      {2, 4, false, "02/03"},
      {3, 0, true, "20190523140327"},
      {3, 2, true, "0523"},
      {3, 5, true, "0327"},
      {7, 1, true, "2019年05月23日"},   // unknown style counts as 0
      {-1, 0, true, "2019年05月23日 14时03分27秒"},
      {1, 9, true, "2019-05-23 14:03:27"},  // unknown part counts as 0
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(FormatTimeText(kAfternoon, c.style, c.part, c.twentyFour), Gbk(c.expectedUtf8))
        << "style " << c.style << " part " << c.part << " 24h " << c.twentyFour;
  }
}

TEST(TimeText, TwelveHourClockAroundMidnightAndNoon) {
  // Hours 0 and 12 both print as 12, and 23 prints as 11.
  struct { int hour; const char* expected; } cases[] = {{0, "12:00:00"}, {12, "12:00:00"}, {23, "11:00:00"}, {1, "01:00:00"}};
  for (const auto& c : cases) {
    LocalTime t{2020, 1, 1, c.hour, 0, 0};
    EXPECT_EQ(FormatTimeText(t, 1, 3, false), c.expected) << c.hour;
  }
  EXPECT_EQ(FormatTimeText(LocalTime{2020, 1, 1, 0, 0, 0}, 1, 3, true), "00:00:00");
}

TEST(TimeText, ImpossibleTimesGiveTheEmptyText) {
  // Each entry breaks one rule; 2019 is no leap year, so its 29 February fails where that of 2020
  // passes below.
  const LocalTime bad[] = {{2019, 2, 29, 1, 0, 0}, {2019, 13, 1, 0, 0, 0}, {2019, 1, 1, 24, 0, 0},
                           {0, 1, 1, 0, 0, 0},     {2019, 4, 31, 0, 0, 0}, {2019, 1, 1, 0, 60, 0}};
  for (const LocalTime& t : bad) EXPECT_EQ(FormatTimeText(t, 1, 0, true), "");
  EXPECT_EQ(FormatTimeText(LocalTime{2020, 2, 29, 0, 0, 0}, 1, 1, true), "2020-02-29");
}

}  // namespace
}  // namespace vk
