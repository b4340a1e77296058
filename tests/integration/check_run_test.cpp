// The check run over real HTTP against the query service stand-in: the exact
// request, every answer and fault ending in a final row state, counters that
// add up, nothing stuck, and kept-alive connections.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "check/check_run.h"
#include "check/query_service_client.h"
#include "integration/http_check_run.h"
#include "integration/service_process.h"
#include "lists/list_layouts.h"
#include "text/encoding.h"
#include "web/http_request.h"
#include "web/url_utils.h"

namespace vk {
namespace {

using test::ServiceProcess;
using test::HttpRun;
using test::Stats;
using test::BackOf;

TEST(CheckRunOverHttp, SendsTheFormWithTheEnginesHeaderBlock) {
  ServiceProcess service({});
  ASSERT_TRUE(service.Started()) << service.Output();
  HttpRun run;
  run.Add({"粤B12345"});
  const std::string url = service.BaseUrl() + "/query";
  run.Run(url, true);

  const std::string raw = SendHttpRequest(service.BaseUrl() + "/query/received?plate=" + UrlEncode(Gbk("粤B12345"), true, true));
  std::printf("request received for 粤B12345 on line 1:\n%s\n", raw.c_str());
  // 粤 travels as its three UTF-8 bytes E7 B2 A4, though the list holds GBK. hphma is the plate's
  // first two characters, id and Token come from HttpRun's account, and line index 0 goes out as
  // 1.
  const std::string form = "hphm=%E7%B2%A4B12345&hpzl=02&id=demo&Token=s3cret&hphma=%E7%B2%A4B&line=1";
  const std::string expectedHead = "POST /query HTTP/1.1\r\n";
  EXPECT_TRUE(raw.starts_with(expectedHead)) << raw;
  // The blank line in front pins the form as the whole body, with nothing before or after it.
  EXPECT_TRUE(raw.ends_with("\r\n\r\n" + form)) << raw;
  // The engine's lines, in its order, and the body's length.
  std::size_t at = 0;
  const std::vector<std::string> lines = {"Accept: */*\r\n", "Referer: " + url + "\r\n", "Accept-Language: zh-cn\r\n",
                                         "Content-Type: application/x-www-form-urlencoded\r\n"};
  for (const std::string& line : lines) {
    // Each search starts behind the previous match, so a line that is present but too early is not
    // found. The assertion stops the test before a failed search could be added to the position.
    const std::size_t found = raw.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << raw;
    at = found + line.size();
  }
  EXPECT_NE(raw.find("Content-Length: " + std::to_string(form.size()) + "\r\n"), std::string::npos) << raw;
  EXPECT_EQ(raw.find("Cookie:"), std::string::npos) << raw;
  EXPECT_EQ(run.RowOf("粤B12345").value, kAvailable);
}

TEST(CheckRunOverHttp, EveryAnswerAndFaultEndsInAFinalStateWithCountersThatAddUp) {
  ServiceProcess service({"--query-answer", "粤B11111=已占用", "--query-answer", "粤B22222=请稍后再试",
                          "--query-answer", "粤B12346=OK", "--query-fault", "粤B33333=drop",
                          "--query-fault", "粤B44444=garbage", "--query-fault", "粤B55555=error",
                          "--query-fault", "粤B66666=hang", "--latency-ms", "20"});
  ASSERT_TRUE(service.Started()) << service.Output();
  HttpRun run;
  // Must be set before Run, which copies the HTTP settings into the function that sends the
  // requests.
  run.http.noDataTimeoutSeconds = 2;  // the hanging answer ends the request after 2 s of silence
  run.Add({"粤B12345", "粤B11111", "粤B22222", "粤B33333", "粤B44444", "粤B55555", "粤B66666", "粤B77777",
           "粤B12346", "粤BD12345"});
  // The last argument makes 粤B77777 count as overdue; its row is expected to end blue, with no
  // answer and no note.
  auto checkRun = run.Run(service.BaseUrl() + "/query", true, {"粤B77777"});

  // A text that is neither of the known answers, even "OK", leaves the row grey with that text as
  // its note. Notes are compared in GBK, as the rows hold them.
  const struct {
    const char* plate;
    int value;
    std::string note;
    Colour back;
  } expected[] = {
      {"粤B12345", kAvailable, "", kGreen},
      {"粤B11111", kTaken, "", kRed},
      {"粤B22222", kNoAnswer, Gbk("请稍后再试"), kGrey},
      {"粤B33333", kNoAnswer, Gbk("Err.失败"), kGrey},
      {"粤B44444", kNoAnswer, Gbk("Err.失败"), kGrey},
      {"粤B55555", kNoAnswer, "HTTP 500", kGrey},  // the stand-in's 500 page is not the service's text
      {"粤B66666", kNoAnswer, Gbk("Err.失败"), kGrey},
      {"粤B77777", kNoAnswer, "", kBlue},
      {"粤B12346", kNoAnswer, "OK", kGrey},
      {"粤BD12345", kAvailable, "", kGreen},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.plate);
    const ListRow row = run.RowOf(e.plate);
    EXPECT_EQ(row.value, e.value);
    EXPECT_EQ(row.texts[kNoteColumn], e.note);
    EXPECT_EQ(BackOf(row), e.back);
  }
  EXPECT_EQ(checkRun->Remaining(), 0);
  // The two green rows, 粤B12345 and 粤BD12345.
  EXPECT_EQ(checkRun->Available(), 2);
  EXPECT_EQ(checkRun->ActiveWorkers(), 0);
  const nlohmann::json stats = Stats(service);
  // Stats parses without throwing, so a broken reply shows up here as a non-object, before it is
  // indexed.
  ASSERT_TRUE(stats.is_object());
  EXPECT_LE(stats["mostInFlight"].get<int>(), 2);
}

TEST(CheckRunOverHttp, ReusedConnectionsCarryTheSameAnswersOverFewerConnections) {
  // Of the plates 10000 to 10029, those ending in 8 are answered as taken: 10008, 10018 and 10028.
  ServiceProcess service({"--query-ending", "8=已占用"});
  ASSERT_TRUE(service.Started()) << service.Output();
  std::vector<std::string> plates;
  for (int i = 0; i < 30; ++i) plates.push_back("粤B" + std::to_string(10000 + i));

  HttpRun reused;
  reused.Add(plates);
  reused.Run(service.BaseUrl() + "/query", true);
  const long long afterReused = Stats(service)["connections"].get<long long>();
  // A separate HttpRun brings its own plate list, run state and client, so no row or connection
  // carries over from the first run.
  HttpRun fresh;
  fresh.Add(plates);
  fresh.Run(service.BaseUrl() + "/query", false);
  const long long afterFresh = Stats(service)["connections"].get<long long>();

  // Two workers at a time share at most a few connections; without reuse
  // every request opens its own (the stats requests take one each).
  EXPECT_LE(afterReused, 2 + 4);
  // Thirty plates without reuse need at least thirty connections; the stats request in between can
  // only add to that.
  EXPECT_GE(afterFresh - afterReused, 30);
  for (const std::string& plate : plates) {
    SCOPED_TRACE(plate);
    EXPECT_EQ(reused.RowOf(plate).value, plate.ends_with("8") ? kTaken : kAvailable);
    // Row by row, reuse must change only the number of connections, never the result.
    EXPECT_EQ(fresh.RowOf(plate).value, reused.RowOf(plate).value);
  }
}

}  // namespace
}  // namespace vk
