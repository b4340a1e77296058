#include "app/worker.h"

#include <chrono>
#include <thread>

namespace vk {

void StartWorker(WorkerRoutine routine, int number, std::string text1, std::string text2, std::string text3,
                 std::string text4) {
  // Nothing may escape a worker: an exception leaving a thread ends the
  // whole program, and one from starting the thread would reach the caller's
  // window event. A job that fails this way simply does not run or stops.
  try {
    std::thread([routine = std::move(routine), number, t1 = std::move(text1), t2 = std::move(text2),
                 t3 = std::move(text3), t4 = std::move(text4)] {
      try {
        routine(number, t1, t2, t3, t4);
      } catch (...) {
      }
    }).detach();
  } catch (...) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StartThread(std::function<void()> routine) {
  StartWorker([routine = std::move(routine)](int, const std::string&, const std::string&, const std::string&,
                                             const std::string&) { routine(); });
}

}  // namespace vk
