#include "app/worker.h"

#include <chrono>
#include <thread>
#include <utility>

namespace vk {

namespace {

bool LaunchDetachedThread(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (...) {
    return false;  // no thread to be had (resources, limits)
  }
}

std::mutex launcherMutex;
ThreadLauncher& Launcher() {
  static ThreadLauncher launcher = LaunchDetachedThread;
  return launcher;
}

}  // namespace

void JobEnding::Run() {
  std::call_once(once_, [this] {
    // A failing ending step must not keep the others from the caller nor
    // leave the thread through an exception, which would end the program.
    try {
      if (steps_) steps_();
    } catch (...) {
    }
    steps_ = nullptr;
  });
}

ThreadLauncher ReplaceThreadLauncher(ThreadLauncher launcher) {
  std::lock_guard lock(launcherMutex);
  return std::exchange(Launcher(), std::move(launcher));
}

void StartJob(JobRoutine routine, std::function<void()> endingSteps) {
  auto ending = std::make_shared<JobEnding>(std::move(endingSteps));
  bool started = false;
  try {
    ThreadLauncher launch;
    {
      std::lock_guard lock(launcherMutex);
      launch = Launcher();
    }
    started = launch([routine = std::move(routine), ending] {
      // Nothing may escape a worker: an exception leaving a thread ends the
      // whole program. A job that fails this way stops, and its ending runs.
      try {
        routine(*ending);
      } catch (...) {
      }
      ending->Run();
    });
  } catch (...) {
    started = false;
  }
  if (!started) ending->Run();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StartWorker(WorkerRoutine routine, int number, std::string text1, std::string text2, std::string text3,
                 std::string text4) {
  StartJob(
      [routine = std::move(routine), number, t1 = std::move(text1), t2 = std::move(text2), t3 = std::move(text3),
       t4 = std::move(text4)](JobEnding&) { routine(number, t1, t2, t3, t4); },
      {});
}

void StartThread(std::function<void()> routine) {
  StartJob([routine = std::move(routine)](JobEnding&) { routine(); }, {});
}

}  // namespace vk
