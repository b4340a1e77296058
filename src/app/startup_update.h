#pragma once
// The update step of start-up, between the single-instance guard and the main
// window (update/update_start.h): an update that was cut short is completed or
// taken back, then the update source's signed record (its notice goes to the
// announcement group) and CheckForUpdate. The data folder must be chosen
// before (it remembers past updates). Its log lines are written by the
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
