#pragma once

namespace vk {

class MessageBoxPort;
class SystemPort;

inline constexpr const char* kInstanceMarkerName = "Velkarin";

// Takes the per-user marker of a running copy. Returns true when this is the
// only copy; otherwise tells the user "请勿重复打开！" and returns false, and the
// caller ends the process with exit code 0 without opening a window.
bool SingleInstanceGuard(SystemPort& system, MessageBoxPort& messages);

}  // namespace vk
