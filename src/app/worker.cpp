#include "app/worker.h"

#include <chrono>
#include <thread>

namespace vk {

void StartWorker(WorkerRoutine routine, int number, std::string text1, std::string text2, std::string text3,
                 std::string text4) {
  std::thread([routine = std::move(routine), number, t1 = std::move(text1), t2 = std::move(text2),
               t3 = std::move(text3), t4 = std::move(text4)] { routine(number, t1, t2, t3, t4); })
      .detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StartThread(std::function<void()> routine) {
  StartWorker([routine = std::move(routine)](int, const std::string&, const std::string&, const std::string&,
                                             const std::string&) { routine(); });
}

}  // namespace vk
