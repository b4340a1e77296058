#include "skin/window_skin.h"

#include "platform/skin_port.h"

namespace vk {

// Without a skin the windows keep the toolkit's own look, so the outcome of
// attaching is not looked at.
void ApplySkin(SkinPort& skin) { skin.AttachSkin(); }

void RemoveSkin(SkinPort& skin) { skin.DetachSkin(); }

}  // namespace vk
