#pragma once
// Background work: every job runs on a thread of its own that nobody waits for.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vk {

// The steps that close a job (buttons enabled again, a list reservation given
// back). They run exactly once however the job ends: where the job itself
// calls Run (so a notice can come after them), or else when the job returns,
// throws, or its thread never starts. Without that, one failed job would
// leave its buttons disabled and its list reserved until the program ends.
class JobEnding {
 public:
  explicit JobEnding(std::function<void()> steps) : steps_(std::move(steps)) {}
  JobEnding(const JobEnding&) = delete;
  JobEnding& operator=(const JobEnding&) = delete;
  ~JobEnding() { Run(); }

  void Run();  // the steps, the first time only; never throws

 private:
  std::once_flag once_;
  std::function<void()> steps_;
};

using JobRoutine = std::function<void(JobEnding& ending)>;

// Runs routine on a new detached thread, then its ending (unless the routine
// ran it already); pauses 1 ms and returns. When no thread can be started the
// ending runs here, on the caller's thread.
void StartJob(JobRoutine routine, std::function<void()> endingSteps);

using WorkerRoutine = std::function<void(int number, const std::string& text1, const std::string& text2,
                                         const std::string& text3, const std::string& text4)>;

// Runs routine on a new detached thread with copies of the arguments, so the
// caller may drop its own at once; pauses 1 ms and returns.
void StartWorker(WorkerRoutine routine, int number = 0, std::string text1 = {}, std::string text2 = {},
                 std::string text3 = {}, std::string text4 = {});

// The same for a routine without arguments.
void StartThread(std::function<void()> routine);

// How a job's thread is started: true when it runs. Tests put a launcher that
// refuses in its place, to see a job whose thread cannot start.
using ThreadLauncher = std::function<bool(std::function<void()> body)>;
ThreadLauncher ReplaceThreadLauncher(ThreadLauncher launcher);  // returns the one it replaced

}  // namespace vk
