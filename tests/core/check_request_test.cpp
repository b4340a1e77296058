// The form a check posts for one plate, and what an answer means.

#include <gtest/gtest.h>

#include "check/query_request.h"
#include "check/query_service_address.h"
#include "text/encoding.h"

namespace vk {
namespace {

struct RequestCase {
  const char* plateUtf8;
  const char* account;
  const char* token;
  int lineIndex;
  const char* form;
};

TEST(QueryRequestText, IsTheSixFieldsInOrderByteForByte) {
  const RequestCase cases[] = {
      // 8 GBK bytes: a small car.
      {"粤B12345", "user1", "t0k", 0,
       "hphm=%E7%B2%A4B12345&hpzl=02&id=user1&Token=t0k&hphma=%E7%B2%A4B&line=1"},
      // 9 bytes: new energy.
      {"粤BD12345", "user1", "t0k", 2,
       "hphm=%E7%B2%A4BD12345&hpzl=52&id=user1&Token=t0k&hphma=%E7%B2%A4B&line=3"},
      // Any other length is 52 too; nothing selected in the line box sends 0.
      {"京A1234", "", "", -1, "hphm=%E4%BA%ACA1234&hpzl=52&id=&Token=&hphma=%E4%BA%ACA&line=0"},
      // Account and token go in verbatim, never encoded.
      {"沪C8888A", "a&b c", "x=y+z%", 0,
       "hphm=%E6%B2%AAC8888A&hpzl=02&id=a&b c&Token=x=y+z%&hphma=%E6%B2%AAC&line=1"},
      // Characters outside letters, digits, "-" and "." are encoded.
      {"粤B_1 2~", "u", "t", 0, "hphm=%E7%B2%A4B%5F1%202%7E&hpzl=02&id=u&Token=t&hphma=%E7%B2%A4B&line=1"},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.plateUtf8);
    EXPECT_EQ(QueryRequestText(Gbk(c.plateUtf8), {c.account, c.token}, c.lineIndex), c.form);
  }
}

TEST(PlateKindCode, OnlyEightBytesAreASmallCar) {
  EXPECT_STREQ(PlateKindCode(Gbk("粤B12345")), "02");
  EXPECT_STREQ(PlateKindCode("ABCDEFGH"), "02");
  EXPECT_STREQ(PlateKindCode(Gbk("粤BD12345")), "52");
  EXPECT_STREQ(PlateKindCode(Gbk("粤B1234")), "52");
  EXPECT_STREQ(PlateKindCode(""), "52");
}

TEST(ClassifyAnswer, ComparesTheWholeTextExactly) {
  const struct {
    std::string body;
    QueryOutcome outcome;
    std::string text;
  } cases[] = {
      {"", QueryOutcome::Failed, ""},
      {std::string("\0ok", 3), QueryOutcome::Failed, ""},  // nothing before the zero byte
      {"ok", QueryOutcome::Available, "ok"},
      {std::string("ok\0junk", 7), QueryOutcome::Available, "ok"},  // up to the first zero byte
      {Gbk("已占用"), QueryOutcome::Taken, Gbk("已占用")},
      {"OK", QueryOutcome::Other, "OK"},
      {"ok\r\n", QueryOutcome::Other, "ok\r\n"},
      {" ok", QueryOutcome::Other, " ok"},
      {"\xe5\xb7\xb2\xe5\x8d\xa0\xe7\x94\xa8", QueryOutcome::Other, "\xe5\xb7\xb2\xe5\x8d\xa0\xe7\x94\xa8"},  // UTF-8
      {Gbk("已占用") + "\n", QueryOutcome::Other, Gbk("已占用") + "\n"},
      {"<html>500</html>", QueryOutcome::Other, "<html>500</html>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string text = AnswerText(c.body);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(ClassifyAnswer(text), c.outcome);
  }
}

// The token goes out with every request: in the clear over a network only
// when the address is plain http to another machine.
TEST(PlainHttpWarning, OnlyForPlainHttpToAnotherMachine) {
  for (const char* url : {"http://query.example.cn/api", "HTTP://192.0.2.7:8088/query", "http://127.0.0.1.example.cn/q"}) {
    const std::string warning = PlainHttpWarning(url);
    EXPECT_NE(warning.find(Gbk("明文")), std::string::npos) << url;
    EXPECT_NE(warning.find("https"), std::string::npos) << url;
  }
  EXPECT_NE(PlainHttpWarning("http://query.example.cn/api").find("query.example.cn"), std::string::npos);
  for (const char* url : {"https://query.example.cn/api", "http://127.0.0.1:8088/query", "http://localhost/query",
                          "http://[::1]:8088/query", ""})
    EXPECT_EQ(PlainHttpWarning(url), "") << url;
}

}  // namespace
}  // namespace vk
