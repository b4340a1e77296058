/*
 * Checks the operation log through a fake text box and clock, which the fixture builds anew for
 * each test. AppendLog writes into the box, so the tests judge the log by the box's text and
 * scroll count.
 */
#include <gtest/gtest.h>

#include <thread>

#include "text/encoding.h"
#include "app/operation_log.h"
#include "fakes/fake_ports.h"

namespace vk {
namespace {

class OperationLogTest : public ::testing::Test {
 protected:
  test::FakeLogBox box;
  test::FakeClock clock;
  // Declared after box and clock because members are built in declaration order and the log takes
  // both.
  OperationLog log{box, clock};
};

TEST_F(OperationLogTest, LinesCarryTheTimeStampUnlessTold) {
  log.AppendLog(Gbk("开始采集"));
  log.AppendLog(Gbk("无时间"), false);
  log.AppendLog("");
  EXPECT_EQ(box.text, "14:03:27 >>> " + Gbk("开始采集") + "\r\n" + Gbk("无时间") + "\r\n" + "14:03:27 >>> \r\n");
  EXPECT_EQ(box.scrolls, 3);
}

TEST_F(OperationLogTest, TwelveHourLocaleStampsAfternoonAsTwo) {
  clock.twentyFour = false;
  log.AppendLog("x");
  EXPECT_EQ(box.text, "02:03:27 >>> x\r\n");
}

// The length is tested before the new line is added: 20000 characters stay and become 20005, while
// 20001 are dropped and leave just the new line.
TEST_F(OperationLogTest, LogIsEmptiedOnlyWhenAlreadyOverTheLimit) {
  struct { std::size_t before; bool emptied; } cases[] = {{20000, false}, {20001, true}, {0, false}};
  for (const auto& c : cases) {
    box.text.assign(c.before, 'a');
    log.AppendLog("new", false);
    if (c.emptied) EXPECT_EQ(box.text, "new\r\n") << c.before;
    else EXPECT_EQ(box.text, std::string(c.before, 'a') + "new\r\n") << c.before;
  }
}

TEST_F(OperationLogTest, LinesFromSeveralThreadsStayWhole) {
  auto writer = [this](char c) {
    for (int i = 0; i < 200; ++i) log.AppendLog(std::string(10, c), false);
  };
  // Both threads are joined before the box is read, since the test reads it without a lock.
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  // Every line is one of the two messages, never a mix.
  std::size_t start = 0, lines = 0;
  while (start < box.text.size()) {
    std::size_t end = box.text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string line = box.text.substr(start, end - start);
    EXPECT_TRUE(line == std::string(10, 'a') || line == std::string(10, 'b')) << line;
    start = end + 2;
    ++lines;
  }
  EXPECT_EQ(lines, 400u);
}

}  // namespace
}  // namespace vk
