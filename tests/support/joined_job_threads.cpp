// Every job thread a test program starts is joined before the program ends.
//
// The program detaches its job threads and never waits for them. A test
// process, though, ends right after its last check, often while a job that
// has just run its ending is still leaving its thread: the thread-exit
// handlers are then freeing the per-thread state OpenSSL keeps for libcurl.
// LeakSanitizer, scanning at that moment, finds that state neither freed nor
// reachable and reports it as a leak, now and then. So the test programs
// start job threads through a launcher that keeps them joinable, joins the
// finished ones as new ones start (so a long run does not pile up thread
// stacks) and waits for all of them at the end.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "app/worker.h"

namespace {

// Longest wait at the end for jobs still running; a job still busy then is
// reported and left detached rather than holding the program forever.
constexpr auto kLastJobsBound = std::chrono::seconds(120);

class JoinedJobThreads : public ::testing::Environment {
 public:
  void SetUp() override {
    previous_ = vk::ReplaceThreadLauncher([this](std::function<void()> body) { return Launch(std::move(body)); });
  }

  void TearDown() override {
    std::unique_lock lock(mutex_);
    const bool allEnded = ended_.wait_for(lock, kLastJobsBound, [this] { return running_ == 0; });
    if (!allEnded) {
      std::fprintf(stderr, "joined_job_threads: %d job thread(s) still running at the end, left detached\n",
                   running_);
    }
    std::list<Job> jobs = std::move(jobs_);
    lock.unlock();
    vk::ReplaceThreadLauncher(previous_);
    for (Job& job : jobs) {
      if (*job.done) {
        job.thread.join();
      } else {
        job.thread.detach();
      }
    }
  }

 private:
  struct Job {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  bool Launch(std::function<void()> body) {
    JoinFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    try {
      jobs_.push_back(Job{std::thread([this, done, body = std::move(body)] {
                            body();
                            std::lock_guard endLock(mutex_);
                            done->store(true);
                            --running_;
                            ended_.notify_all();
                          }),
                          done});
    } catch (...) {
      return false;  // no thread to be had, as the program's own launcher says
    }
    ++running_;
    return true;
  }

  // Joins the threads whose body has returned; a job thread that starts
  // another job never finds itself among them, as its body is still running.
  void JoinFinished() {
    std::list<Job> finished;
    {
      std::lock_guard lock(mutex_);
      for (auto it = jobs_.begin(); it != jobs_.end();) {
        auto next = std::next(it);
        if (*it->done) finished.splice(finished.end(), jobs_, it);
        it = next;
      }
    }
    for (Job& job : finished) job.thread.join();
  }

  vk::ThreadLauncher previous_;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::list<Job> jobs_;
  int running_ = 0;
};

// Registered before main() runs the tests; Google Test owns and deletes it.
[[maybe_unused]] ::testing::Environment* const kJoinedJobThreads =
    ::testing::AddGlobalTestEnvironment(new JoinedJobThreads);

}  // namespace
