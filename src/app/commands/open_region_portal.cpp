#include "app/commands/open_region_portal.h"

#include "app/app.h"

namespace vk {

void OpenRegionPortal(App& app) {
  MainWindowPort& window = app.Window();
  window.SetControlVisible(WindowControl::AnnouncementGroup, false);
  std::string base = app.Portals().UrlForRegion(window.RegionSelectedIndex());
  // Before the loader has filled the portal list there is no base; a bare
  // path would only show the browser's error page.
  if (base.empty()) return;
  window.NavigateBrowser(base + kReleasePagePath);
}

}  // namespace vk
