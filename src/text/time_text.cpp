/*
 * Turns a local time into GBK text by filling in a picture such as yyyy-MM-dd. FormatTimeText
 * refuses an invalid time, picks a date picture, a time picture or both from one row of a table,
 * and has ApplyPicture expand each before joining them. The validity check has to come first,
 * because the expansion relies on its ranges.
 */
#include "text/time_text.h"

#include <cstdio>

#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

// The month is checked before it indexes the table. February stands there with 29 days and loses
// one outside leap years: 2000 keeps 29 as a multiple of 400, 1900 gets 28. A second of 60 is
// refused.
bool IsValidLocalTime(const LocalTime& t) {
  static const int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12) return false;
  bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  int days = kDaysInMonth[t.month - 1] - (t.month == 2 && !leap ? 1 : 0);
  return t.day >= 1 && t.day <= days && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
         t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

namespace {

struct Pictures {
  const char* date;
  const char* time;
  const char* monthDay;
  const char* hourMinute;
  const char* minuteSecond;
};

// UTF-8 here; turned into GBK once, on first use.
const Pictures kPicturesUtf8[4] = {
    {"yyyy年MM月dd日 ", "hh时mm分ss秒", "MM月dd日", "hh时mm分", "mm分ss秒"},
    {"yyyy-MM-dd ", "hh:mm:ss", "MM-dd", "hh:mm", "mm:ss"},
    {"yyyy/MM/dd ", "hh/mm/ss", "MM/dd", "hh/mm", "mm/ss"},
    {"yyyyMMdd", "hhmmss", "MMdd", "hhmm", "mmss"},
};

std::string TwoDigits(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// Expands the picture letters; every other character, double-byte ones whole,
// is copied unchanged so a trail byte can never be taken for a letter.
std::string ApplyPicture(const std::string& picture, const LocalTime& t) {
  std::string out;
  std::size_t i = 0;
  // compare clips at the picture's end, so a token longer than what is left does not match. Case
  // counts: MM is the month, mm the minute.
  auto startsWith = [&](const char* token) { return picture.compare(i, std::char_traits<char>::length(token), token) == 0; };
  while (i < picture.size()) {
    if (static_cast<unsigned char>(picture[i]) >= 0x81 && i + 1 < picture.size()) {
      out.append(picture, i, 2);
      i += 2;
    } else if (startsWith("yyyy")) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "%04d", t.year);
      out += buffer;
      i += 4;
    } else if (startsWith("MM")) {
      out += TwoDigits(t.month), i += 2;
    } else if (startsWith("dd")) {
      out += TwoDigits(t.day), i += 2;
    } else if (startsWith("HH")) {
      out += TwoDigits(t.hour), i += 2;
    } else if (startsWith("hh")) {
      // Hours 0 and 12 both give 12; 13 gives 1, written 01.
      int twelve = t.hour % 12 == 0 ? 12 : t.hour % 12;
      out += TwoDigits(twelve), i += 2;
    } else if (startsWith("mm")) {
      out += TwoDigits(t.minute), i += 2;
    } else if (startsWith("ss")) {
      out += TwoDigits(t.second), i += 2;
    } else {
      out += picture[i++];
    }
  }
  return out;
}

}  // namespace

std::string FormatTimeText(const LocalTime& time, int style, int part, bool twentyFourHourClock) {
  if (!IsValidLocalTime(time)) return {};
  if (style < 0 || style > 3) style = 0;
  if (part < 0 || part > 5) part = 0;
  const Pictures& p = kPicturesUtf8[style];

  std::string dateHalf;
  std::string timeHalf;
  switch (part) {
    case 0: dateHalf = Gbk(p.date), timeHalf = Gbk(p.time); break;
    // The date pictures of styles 0 to 2 end in a space that parts date from time; a date alone
    // sheds it.
    case 1: dateHalf = TrimText(Gbk(p.date)); break;
    case 2: dateHalf = Gbk(p.monthDay); break;
    case 3: timeHalf = Gbk(p.time); break;
    case 4: timeHalf = Gbk(p.hourMinute); break;
    case 5: timeHalf = Gbk(p.minuteSecond); break;
  }
  // ApplyPicture writes HH as 00 to 23, so changing the letters is all the 24-hour clock needs.
  if (twentyFourHourClock) timeHalf = ReplaceText(timeHalf, "hh", "HH");

  // A half that the part leaves out is empty and stays so; the shortest pictures have four bytes.
  std::string dateText = dateHalf.size() >= 3 ? ApplyPicture(dateHalf, time) : std::string();
  std::string timeText = timeHalf.size() >= 3 ? ApplyPicture(timeHalf, time) : std::string();
  return dateText + timeText;
}

}  // namespace vk
