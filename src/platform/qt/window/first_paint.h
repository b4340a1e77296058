#pragma once
// Waits until a freshly shown window has painted itself once, so that work the
// first picture does not need (the browser engine's start, above all) runs
// after the user already sees the window rather than before.

class QWidget;

namespace vk {

// Returns once the window's first paint is on the screen, or after boundMs
// (a window that is never exposed, such as a minimised one, does not hold the
// start up). Input the user gives meanwhile waits for the normal event loop.
void WaitForFirstPaint(QWidget* window, int boundMs);

}  // namespace vk
