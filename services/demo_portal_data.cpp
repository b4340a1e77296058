/*
 * Builds invented portal answers by hashing the seed and the query into one number, which starts a
 * std::mt19937_64 local to the call. Nothing is kept between calls, so the same arguments on the
 * same day rebuild the same list. The overdue plates rely on that: they generate the released
 * segments again in order to land inside them.
 */
#include "demo_portal_data.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace vk::services {

const std::vector<PortalChoice> kDemoOffices = {
    {"440100", "广州市公安局交通警察支队车辆管理所", "粤A"},
    {"440300", "深圳市公安局交通警察局车辆管理所", "粤B"},
    {"440600", "佛山市公安局交通警察支队车辆管理所", "粤E"},
    {"441900", "东莞市公安局交通警察支队车辆管理所", "粤S"},
};
const std::vector<PortalChoice> kDemoPlateKinds = {
    {"02", "小型汽车", ""},
    {"01", "大型汽车", ""},
    {"52", "小型新能源汽车", ""},
    {"51", "大型新能源汽车", ""},
};

namespace {

constexpr const char* kLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";  // plates use neither I nor O

// FNV-1a: the same query gives the same numbers on every machine.
std::uint64_t Mix(std::uint64_t seed, const std::string& key) {
  std::uint64_t hash = 1469598103934665603ull ^ seed;
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// The 24 is the length of kLetters, so the two must change together.
char Letter(std::mt19937_64& random) { return kLetters[random() % 24]; }

// An unknown code gets a fallback prefix. Callers split off the last byte as the office letter, so
// every prefix must end in one ASCII letter.
std::string OfficePrefix(const std::string& glbm) {
  for (const PortalChoice& office : kDemoOffices)
    if (glbm == office.code) return office.prefix;
  return "粤Z";
}

// Leaves day untouched on failure. ok() turns down dates such as 2023-02-30; text after the day is
// ignored.
bool ReadDate(const std::string& text, std::chrono::sys_days& day) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return false;
  const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
  if (!date.ok()) return false;
  day = std::chrono::sys_days(date);
  return true;
}

std::string DateText(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
  return text;
}

}  // namespace

std::string DemoDate(int days) {
  // The day is a UTC day, since system_clock is floored without a time zone.
  return DateText(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) + std::chrono::days(days));
}

std::vector<DemoSegment> DemoSegments(std::uint64_t seed, int count, const std::string& glbm, const std::string& hpzl,
                                      const std::string& startTime, const std::string& endTime) {
  std::mt19937_64 random(Mix(seed, "segments|" + glbm + "|" + hpzl + "|" + startTime + "|" + endTime));
  std::chrono::sys_days first{}, last{};
  // first <= last keeps the modulus for the date at 1 or more.
  const bool dated = ReadDate(startTime, first) && ReadDate(endTime, last) && first <= last;
  const std::string fixedDate = startTime.empty() ? DemoDate(0) : startTime;
  std::vector<DemoSegment> segments;
  for (int i = 0; i < count; ++i) {
    // A template of the office's letter, three digits, a letter and 0 counts
    // 100 plates; with the province in front they are the office's plates.
    const char head = OfficePrefix(glbm).back(), mid = Letter(random);
    // A draw of 23 gives start 1230, so the text runs from 123 to (1230 + 99) / 10 = 132. The
    // largest start, 8990, ends at 908, still three digits.
    const int start = static_cast<int>(100 + random() % 800) * 10;
    char text[32];
    std::snprintf(text, sizeof text, "%c%03d%c0 ~ %c%03d%c9", head, start / 10, mid, head, (start + 99) / 10, mid);
    std::string date = fixedDate;
    // The + 1 makes the last day reachable: dates 30 days apart give 31 choices.
    if (dated) date = DateText(first + std::chrono::days(random() % ((last - first).count() + 1)));
    segments.push_back({text, date});
  }
  return segments;
}

std::vector<std::string> DemoOverduePlates(std::uint64_t seed, int count, int segmentCount, const std::string& glbm,
                                           const std::string& hpzl) {
  std::mt19937_64 random(Mix(seed, "overdue|" + glbm + "|" + hpzl));
  const std::string prefix = OfficePrefix(glbm);
  const std::string province = prefix.substr(0, prefix.size() - 1);  // the office letter is the last byte
  // count is not hashed, so a smaller segmentCount yields the beginning of the same list.
  const std::vector<DemoSegment> released =
      DemoSegments(seed, segmentCount, glbm, hpzl, DemoDate(-30), DemoDate(0));
  std::vector<std::string> plates;
  for (int i = 0; i < count; ++i) {
    // Without segments these turns fall through to a random plate, which also avoids a modulus by
    // zero.
    if (i % 3 == 0 && !released.empty()) {
      // A candidate of a released segment "D123A0 ~ D132A9": D, 123 + n / 10, A, n % 10.
      const std::string& text = released[random() % released.size()].subhd;
      const int n = static_cast<int>(random() % 100);
      char candidate[16];
      // With n = 57 the example gives 123 + 5, A and 7, so D128A7.
      std::snprintf(candidate, sizeof candidate, "%c%03d%c%d", text[0], std::stoi(text.substr(1, 3)) + n / 10, text[4],
                    n % 10);
      plates.push_back(province + candidate);
      continue;
    }
    std::string tail;
    const int letterAt = static_cast<int>(random() % 8);  // 0 … 4: one letter there; else digits only
    for (int k = 0; k < 5; ++k) tail += k == letterAt ? Letter(random) : static_cast<char>('0' + random() % 10);
    plates.push_back(prefix + tail);
  }
  return plates;
}

}  // namespace vk::services
