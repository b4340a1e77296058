#pragma once
// "跳转该地区" (按钮1): sends the embedded browser to the release page of the
// region chosen in 组合框1, where the user signs in and fills the portal's form.

namespace vk {

class App;

inline constexpr const char* kReleasePagePath = "/views/vehxhhdpub.html";

// Hides the announcement group and opens the release page of the selected
// region's portal. Without a portal for the selection nothing is opened.
void OpenRegionPortal(App& app);

}  // namespace vk
