#include "app/single_instance_guard.h"

#include "text/encoding.h"
#include "ports/message_box_port.h"
#include "ports/system_port.h"

namespace vk {

bool SingleInstanceGuard(SystemPort& system, MessageBoxPort& messages) {
  // A marker that cannot be made is no reason to refuse to start.
  if (system.AcquireInstanceMarker(kInstanceMarkerName) != MarkerOutcome::HeldElsewhere) return true;
  messages.ShowMessage(Gbk("请勿重复打开！"), kButtonsOk, kIconNone, Gbk("友情提醒:"), false);
  return false;
}

}  // namespace vk
