#pragma once
// Helpers for tests of the plate list's jobs over the fakes: rows with the
// results a check leaves, running a job to its end, the log's last line.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_ports.h"
#include "lists/list_layouts.h"
#include "lists_test_support.h"
#include "text/encoding.h"

namespace vk::test {

struct ResultRow {
  const char* plate;  // UTF-8
  const char* note;
  bool ticked;
  int value;
  Colour back;  // of the plate cell; kWhite: none
};

inline void FillPlates(ListModel& plates, const std::vector<ResultRow>& rows) {
  for (const ResultRow& r : rows) {
    const RowId id = plates.Append(PlateRow(Gbk(r.plate), Gbk(r.note), r.ticked, r.value));
    if (r.back != kWhite) plates.SetCellColour(id, kPlateNumberColumn, kBlack, r.back, true);
  }
}

// Calls start, which starts one job on the plate list, and waits until the
// job has ended: the list's work strip was set at least twice and is taken
// away (a job that asks first shows it only after the answer, in between).
inline void RunPlateJob(FakeApp& fake, const std::function<void()>& start) {
  std::size_t shown;
  {
    std::lock_guard l(fake.window->m);
    shown = fake.window->listWork[WindowList::Plates].size();
  }
  start();
  std::unique_lock l(fake.window->m);
  ASSERT_TRUE(fake.window->buttonsChanged.wait_for(
      l, std::chrono::seconds(30), [&] {
        const std::vector<std::string>& work = fake.window->listWork[WindowList::Plates];
        return work.size() >= shown + 2 && work.back().empty();
      }));
}

// The log's last line (UTF-8) as the command wrote it, without its time and its line end.
inline std::string LastLogLine(FakeApp& fake) {
  std::lock_guard l(fake.log->m);
  if (fake.log->appended.empty()) return {};
  std::string line = GbkToUtf8(fake.log->appended.back());
  line = line.substr(line.find(">>> ") + 4);
  return line.substr(0, line.find("\r\n"));
}

}  // namespace vk::test
