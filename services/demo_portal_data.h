#pragma once
// What the demo portal answers: segments and overdue plates generated from a
// seed and the query, the same every time for the same query; the offices and
// plate kinds of its form.

#include <cstdint>
#include <string>
#include <vector>

namespace vk::services {

struct PortalChoice {
  const char* code;
  const char* name;    // UTF-8
  const char* prefix;  // province character and office letter (offices only)
};
extern const std::vector<PortalChoice> kDemoOffices;
extern const std::vector<PortalChoice> kDemoPlateKinds;

struct DemoSegment {
  std::string subhd;  // "D123A0 ~ D132A9"
  std::string tfrq;   // "yyyy-MM-dd"
};

// count segments released for the office and kind between the two dates, each
// starting with the office's letter
// ("yyyy-MM-dd"; when they cannot be read, every date is startTime or, without
// one, today).
std::vector<DemoSegment> DemoSegments(std::uint64_t seed, int count, const std::string& glbm, const std::string& hpzl,
                                      const std::string& startTime, const std::string& endTime);
// count overdue plates (UTF-8, with the province character) of the office and
// kind. Every third one lies in one of the segmentCount segments released
// between the release page's default dates (DemoDate(-30) to DemoDate(0)), so
// a demo that keeps those dates meets overdue plates among its candidates.
std::vector<std::string> DemoOverduePlates(std::uint64_t seed, int count, int segmentCount, const std::string& glbm,
                                           const std::string& hpzl);

// "yyyy-MM-dd" of today shifted by days.
std::string DemoDate(int days);

}  // namespace vk::services
