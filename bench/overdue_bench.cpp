// overdue_bench: IsOverdue as a check run meets it. Fills the overdue list
// with 100,000 entries page by page (20 at a time, as a collection does),
// then asks for 10,000 plates (half of them overdue, in the three shapes a
// check asks: with the province character, without it, and plates that are
// in no entry), through the list's index and, for the first 1,000 of them,
// entry by entry, comparing the answers.
// Prints one line per figure.
//
// Usage: overdue_bench

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "collect/overdue_list.h"
#include "text/encoding.h"

namespace {

using namespace vk;

constexpr std::size_t kEntries = 100000;
constexpr std::size_t kPlates = 10000;
constexpr std::size_t kPageSize = 20;
constexpr std::size_t kScanned = 1000;

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string Tail(std::mt19937_64& random) {
  std::string tail = "B";
  for (int k = 0; k < 5; ++k) tail += static_cast<char>('0' + random() % 10);
  return tail;
}

}  // namespace

int main() {
  std::mt19937_64 random(7);
  const std::string province = Gbk("粤");
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < kEntries; ++i) entries.push_back(province + Tail(random));

  std::vector<std::string> plates;
  for (std::size_t i = 0; i < kPlates; ++i) {
    const std::string& entry = entries[random() % kEntries];
    switch (i % 4) {
      case 0: plates.push_back(entry); break;                 // exact
      case 1: plates.push_back(entry.substr(2)); break;       // without the province
      default: plates.push_back("C" + Tail(random).substr(1)); // in no entry
    }
  }

  OverdueList list;
  const double fill = Milliseconds([&] {
    for (std::size_t at = 0; at < kEntries; at += kPageSize)
      list.Append(std::vector<std::string>(entries.begin() + at, entries.begin() + std::min(at + kPageSize, kEntries)));
  });
  std::size_t found = 0;
  const double indexed = Milliseconds([&] {
    for (const std::string& plate : plates) found += list.IsOverdue(plate) ? 1 : 0;
  });
  // Entry by entry is slow: the first 1,000 plates only, and their answers compared.
  std::size_t foundByScan = 0, differ = 0;
  const double scanned = Milliseconds([&] {
    for (std::size_t i = 0; i < kScanned; ++i) {
      const bool overdue = ContainsOverduePlate(entries, plates[i]);
      foundByScan += overdue ? 1 : 0;
      differ += overdue != list.IsOverdue(plates[i]) ? 1 : 0;
    }
  });

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("fill %zu entries in pages of %zu: %.1f ms (peak memory of the process %.0f MiB)\n", kEntries,
              kPageSize, fill, usage.ru_maxrss / 1024.0);
  std::printf("IsOverdue of %zu plates against %zu entries: %.2f ms (%.3f us per plate), %zu overdue\n", kPlates,
              kEntries, indexed, indexed * 1000 / kPlates, found);
  std::printf("entry by entry, the first %zu plates: %.0f ms (%.1f us per plate), %zu overdue, %zu answers differ\n",
              kScanned, scanned, scanned * 1000 / kScanned, foundByScan, differ);
  return differ == 0 ? 0 : 1;
}
