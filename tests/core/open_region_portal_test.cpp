/*
 * Runs the portal command against a fake application and reads back what its window recorded. The
 * selected region's position, counted from 0, picks the entry of the portal list: index 1 of three
 * opens the second, with the release page's path appended. An index that picks no entry must open
 * nothing.
 */
#include "app/commands/open_region_portal.h"

#include <gtest/gtest.h>

#include "fakes/fake_ports.h"

namespace {

using vk::WindowControl;

TEST(OpenRegionPortal, OpensTheSelectedRegionsReleasePageAndHidesTheAnnouncement) {
  vk::test::FakeApp fake;
  fake.app->Portals().Replace({"https://bj.122.gov.cn", "https://tj.122.gov.cn", "https://he.122.gov.cn"});
  fake.window->regionIndex = 1;
  vk::OpenRegionPortal(*fake.app);
  EXPECT_FALSE(fake.window->IsVisible(WindowControl::AnnouncementGroup));
  EXPECT_EQ(fake.window->browserUrls, std::vector<std::string>{"https://tj.122.gov.cn/views/vehxhhdpub.html"});
}

TEST(OpenRegionPortal, WithoutAPortalForTheSelectionNothingIsOpened) {
  struct Case {
    const char* what;
    std::vector<std::string> portals;
    int selected;
  };
  const Case cases[] = {
      {"portal list not filled yet", {}, 0},
      {"no selection", {"https://bj.122.gov.cn"}, -1},
      {"selection past the list", {"https://bj.122.gov.cn"}, 1},
  };
  for (const Case& c : cases) {
    vk::test::FakeApp fake;
    fake.app->Portals().Replace(c.portals);
    fake.window->regionIndex = c.selected;
    vk::OpenRegionPortal(*fake.app);
    // Hiding the group does not depend on finding a portal, so it is expected in each failing case
    // too.
    EXPECT_FALSE(fake.window->IsVisible(WindowControl::AnnouncementGroup)) << c.what;
    EXPECT_TRUE(fake.window->browserUrls.empty()) << c.what;
  }
}

}  // namespace
