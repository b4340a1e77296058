#pragma once
// Thread launchers a test puts in place of the real one (app/worker.h): one
// that holds each job until the test lets it run, so a test can look at what
// a job shows while it works, however fast the job would be.

#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/worker.h"

namespace vk::test {

// Swaps in a thread launcher for one test and puts the previous one back.
struct LauncherSwap {
  explicit LauncherSwap(ThreadLauncher replacement) : previous(ReplaceThreadLauncher(std::move(replacement))) {}
  ~LauncherSwap() { ReplaceThreadLauncher(std::move(previous)); }
  ThreadLauncher previous;
};

// Keeps every job it is given instead of starting it.
class HeldJobs {
 public:
  HeldJobs()
      : swap_([this](std::function<void()> body) {
          std::lock_guard l(m_);
          held_.push_back(std::move(body));
          return true;
        }) {}

  std::size_t Count() {
    std::lock_guard l(m_);
    return held_.size();
  }
  // Runs the held job number index on a thread of its own and waits for it.
  void RunToEnd(std::size_t index) {
    std::function<void()> body;
    {
      std::lock_guard l(m_);
      body = std::exchange(held_.at(index), nullptr);
    }
    std::thread(std::move(body)).join();
  }

 private:
  std::mutex m_;
  std::vector<std::function<void()>> held_;
  LauncherSwap swap_;
};

}  // namespace vk::test
