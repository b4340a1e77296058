#pragma once
// The program draws its windows in its own skin: attached before the first
// window is shown, detached when the main window is about to be destroyed.

namespace vk {

class SkinPort;

void ApplySkin(SkinPort& skin);
void RemoveSkin(SkinPort& skin);

}  // namespace vk
