#pragma once
// Background work: every job runs on a thread of its own that nobody waits for.

#include <functional>
#include <string>

namespace vk {

using WorkerRoutine = std::function<void(int number, const std::string& text1, const std::string& text2,
                                         const std::string& text3, const std::string& text4)>;

// Runs routine on a new detached thread with copies of the arguments, so the
// caller may drop its own at once; pauses 1 ms and returns.
void StartWorker(WorkerRoutine routine, int number = 0, std::string text1 = {}, std::string text2 = {},
                 std::string text3 = {}, std::string text4 = {});

// The same for a routine without arguments.
void StartThread(std::function<void()> routine);

}  // namespace vk
