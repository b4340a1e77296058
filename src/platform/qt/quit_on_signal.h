#pragma once
// SIGTERM and SIGINT (the desktop logging out, a service manager, Ctrl+C in
// a terminal) end the program the way closing its window does, without the
// question: the event loop ends and the usual teardown runs, so the browser's
// sign-in is written out instead of lost.

namespace vk {

// Call once, after the QApplication exists.
void QuitApplicationOnTermination();

}  // namespace vk
