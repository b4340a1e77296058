#pragma once
// The window side of the demo ("velkarin --demo"): the front end runs on the
// demo's settings, folders and credential store, and the caption says so.

class QWidget;

namespace vk {

class DemoSession;
class QtFrontEnd;

// Once the demo's settings file is loaded, before the main window opens: that
// file for "设置" to write, the demo's data folder and browser profile, a
// credential store in memory holding the token the query stand-in accepts,
// and the log's line about the demo before the other notes.
void UseDemoSession(QtFrontEnd& frontEnd, const DemoSession& demo);

// The main window's caption ends in "（演示）".
void MarkDemoWindow(QWidget* window);

}  // namespace vk
