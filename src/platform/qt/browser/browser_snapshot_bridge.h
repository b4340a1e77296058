#pragma once
// Asking a live page for its document snapshot. The request goes to the page's
// renderer and its answer comes back later; meanwhile the window thread keeps
// serving events in a local loop, so the program stays usable even when the
// renderer never answers.

#include <optional>
#include <string>

class QWebEnginePage;

namespace vk {

// The snapshot (UTF-8 JSON) of page and of every frame it can reach. Nothing
// when the renderer has gone, when it has not answered within timeoutMs, or
// when the page is destroyed while waiting. Window thread only.
std::optional<std::string> RequestPageSnapshot(QWebEnginePage* page, int timeoutMs);

}  // namespace vk
