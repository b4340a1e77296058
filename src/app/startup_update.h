#pragma once
// The release check of start-up, between the single-instance guard and the
// main window: the update source's signed record (its notice goes to the
// announcement group), then CheckForUpdate. Its log lines are written by the
// start-up loader after its opening lines.

#include <memory>

namespace vk {

class App;
class UpdateSystemPort;
class UpdateWindowPort;

// Returns when no update is needed or possible, or when the update window
// was closed; a finished update ends the process instead.
void CheckForUpdateAtStart(App& app, UpdateWindowPort& window, UpdateSystemPort& system);

}  // namespace vk
