// The App's replaceable state (settings, notice, front-end ports) as workers
// see it while the window thread or a settings dialog replaces it.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fakes/fake_ports.h"

namespace vk {
namespace {

TEST(AppSharedState, ASettingsSnapshotStaysAsItWasWhenTheSettingsAreReplaced) {
  test::FakeApp fake;
  const std::shared_ptr<const Settings> before = fake.app->CurrentSettings();
  fake.app->UpdateSettings([](Settings& s) { s.infoServerUrl = "http://127.0.0.1:8088"; });
  EXPECT_EQ(before->infoServerUrl, "");
  EXPECT_EQ(fake.app->CurrentSettings()->infoServerUrl, "http://127.0.0.1:8088");
}

TEST(AppSharedState, UpdatesFromSeveralThreadsAreNeverLost) {
  // Each update reads the current value and writes a changed one; done as two
  // separate steps, concurrent updates would overwrite each other.
  test::FakeApp fake;
  constexpr int kThreads = 4;
  constexpr int kUpdatesEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&fake] {
      for (int i = 0; i < kUpdatesEach; ++i) {
        fake.app->UpdateSettings([](Settings& s) { ++s.http.connectTimeoutSeconds; });
        // Readers meanwhile always see a whole settings set.
        const auto seen = fake.app->CurrentSettings();
        ASSERT_EQ(seen->portalHosts.size(), DefaultSettings().portalHosts.size());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(fake.app->CurrentSettings()->http.connectTimeoutSeconds,
            DefaultSettings().http.connectTimeoutSeconds + kThreads * kUpdatesEach);
}

TEST(AppSharedState, NoticeAndNotesReadWhileReplaced) {
  test::FakeApp fake;
  std::thread writer([&fake] {
    for (int i = 0; i < 1000; ++i) fake.app->SetNoticeText(i % 2 ? std::string(64, 'a') : std::string(3, 'b'));
  });
  for (int i = 0; i < 1000; ++i) {
    const std::string seen = fake.app->NoticeText();
    ASSERT_TRUE(seen.empty() || seen == std::string(64, 'a') || seen == std::string(3, 'b')) << seen;
  }
  writer.join();
}

}  // namespace
}  // namespace vk
