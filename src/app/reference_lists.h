#pragma once

#include <memory>

namespace vk {

class App;

// Start-up loader, run on a worker thread once the main window exists: fills
// the region box and the portal list, writes the log's opening lines with the
// information server's announcement, and fills the line box from its line count.
void LoadReferenceLists(const std::shared_ptr<App>& app);

}  // namespace vk
