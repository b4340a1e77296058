// velkarin-services itself: the information server's exact answers, the
// options for texts, latency and faults, and its refusals.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "text/encoding.h"
#include "integration/service_process.h"
#include "web/http_request.h"

namespace vk {
namespace {

using test::ServiceProcess;

TEST(InformationServerStandIn, AnswersTheAnnouncementInGbkAndTheLineCountAsDecimalText) {
  // Options are passed as UTF-8, while the answer has to arrive in GBK and say so in its
  // Content-Type.
  ServiceProcess info({"--info-text", "公告：欢迎", "--info-lines", "12"});
  ASSERT_TRUE(info.Started()) << info.Output();
  EXPECT_TRUE(info.BaseUrl().starts_with("http://127.0.0.1:"));
  std::string headers;
  EXPECT_EQ(SendHttpRequest(info.BaseUrl() + "/GetText.php", {.responseHeaders = &headers}), Gbk("公告：欢迎"));
  EXPECT_NE(headers.find("charset=GBK"), std::string::npos) << headers;
  EXPECT_EQ(SendHttpRequest(info.BaseUrl() + "/GetLine.php"), "12");
}

TEST(InformationServerStandIn, HasADefaultAnnouncementAndThreeLines) {
  ServiceProcess info({});
  ASSERT_TRUE(info.Started());
  EXPECT_FALSE(SendHttpRequest(info.BaseUrl() + "/GetText.php").empty());
  EXPECT_EQ(SendHttpRequest(info.BaseUrl() + "/GetLine.php"), "3");
  std::string headers;
  SendHttpRequest(info.BaseUrl() + "/probe/echo", {.responseHeaders = &headers});
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 404")) << "probe routes only with --probe: " << headers;
}

TEST(InformationServerStandIn, ReadsTheAnnouncementFromAFile) {
  const std::string path = ::testing::TempDir() + "velkarin-announcement.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the server is started to read it.
  std::ofstream(path, std::ios::binary) << "第一行\r\n第二行";
  ServiceProcess info({"--info-text-file", path});
  ASSERT_TRUE(info.Started());
  EXPECT_EQ(SendHttpRequest(info.BaseUrl() + "/GetText.php"), Gbk("第一行\r\n第二行"));
  std::remove(path.c_str());
}

TEST(StandInOptions, LatencyDelaysEveryAnswer) {
  ServiceProcess slow({"--latency-ms", "400"});
  ASSERT_TRUE(slow.Started());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendHttpRequest(slow.BaseUrl() + "/GetLine.php"), "3");
  // Only the lower bound is checked, since an upper one would depend on how busy the machine is.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

TEST(StandInOptions, FaultsReplaceTheAnswersOfTheirPaths) {
  // The two kinds differ in status as well as in body: "error" answers 500 with a short text,
  // "empty" answers 200 with nothing.
  ServiceProcess faulty({"--fault", "/GetText.php=error", "--fault", "/GetLine.php=empty"});
  ASSERT_TRUE(faulty.Started());
  std::string headers;
  EXPECT_EQ(SendHttpRequest(faulty.BaseUrl() + "/GetText.php", {.responseHeaders = &headers}), "stand-in: error");
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 500")) << headers;
  EXPECT_EQ(SendHttpRequest(faulty.BaseUrl() + "/GetLine.php", {.responseHeaders = &headers}), "");
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 200")) << headers;
}

// The seed is fixed, so the draw can be repeated. Each answer is recorded as it comes, and the
// portal's own list must then match line by line.
TEST(StandInOptions, AFaultMixDrawsPerRequestAndListsWhatEachRequestGot) {
  // Half the queries get the 500 page, half their answer; the list says which.
  ServiceProcess mixed({"--fault-mix", "error=50", "--fault-seed", "3"});
  ASSERT_TRUE(mixed.Started()) << mixed.Output();
  std::string expected;
  int errors = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string plate = "B" + std::to_string(10000 + i);
    const std::string answer = SendHttpRequest(mixed.BaseUrl() + "/query", {.method = kHttpPost, .body = "hphm=" + plate});
    ASSERT_TRUE(answer == "ok" || answer == "stand-in: error") << answer;
    errors += answer != "ok";
    // Plate B10000 with a normal answer gives "/query", "B10000" and "answered", separated by
    // tabs. The list must keep the order of the requests.
    expected += "/query\t" + plate + "\t" + (answer == "ok" ? "answered" : "error") + "\n";
  }
  EXPECT_EQ(SendHttpRequest(mixed.BaseUrl() + "/stand-in/outcomes"), expected);
  // About 20 errors are expected in 40 draws at 50 percent. The wide limits of 6 to 34 only rule
  // out a mix that hardly ever or nearly always fails.
  EXPECT_GT(errors, 5);
  EXPECT_LT(errors, 35);
  // Routes that are not data routes never get a fault of the mix.
  EXPECT_EQ(SendHttpRequest(mixed.BaseUrl() + "/GetLine.php"), "3");
}

// Each entry breaks one rule: among them a port above 65535, shares adding up to 60 + 50 = 110
// percent, a fault without a share, hosts other than loopback, and a certificate without its key.
// A refusal shows as a process that never reports itself started.
TEST(StandInOptions, RefusesBadOptionsAndAddressesOffThisMachine) {
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--no-such-option"},
           {"--port", "70000"},
           {"--latency-ms", "soon"},
           {"--fault", "/x=explode"},
           {"--fault-mix", "drop=60,hang=50"},
           {"--fault-mix", "drop"},
           {"--host", "0.0.0.0"},
           {"--host", "192.0.2.1"},
           {"--tls-cert", "only-a-cert.pem"}}) {
    ServiceProcess refused(bad);
    EXPECT_FALSE(refused.Started()) << bad[0];
  }
}

}  // namespace
}  // namespace vk
