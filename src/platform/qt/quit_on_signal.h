#pragma once
// SIGTERM and SIGINT (the desktop logging out, a service manager, Ctrl+C in
// a terminal) end the program the way closing its window does, without the
// question: the event loop ends and the usual teardown runs, so the browser's
// sign-in is written out instead of lost.

namespace vk {

// Call once, after the QApplication exists, before the update step: a logout
// while the update window runs ends its download (or lets a replacement that
// has begun finish or be taken back) instead of killing the process halfway.
void QuitApplicationOnTermination();

// Whether SIGTERM or SIGINT has come since: start-up then opens no main window.
bool TerminationRequested();

}  // namespace vk
