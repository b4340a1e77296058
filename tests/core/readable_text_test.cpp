// The text colour drawn on each colour a plate's result paints its cell with.

#include <gtest/gtest.h>

#include "lists/readable_text.h"

namespace vk {
namespace {

TEST(ReadableTextTest, ContrastIsMeasuredAsTheGuidelinesDo) {
  EXPECT_NEAR(ContrastRatio(kBlack, kWhite), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(kWhite, kBlack), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(kRed, kRed), 1.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(kBlack, kBlue), 2.44, 0.01);  // what made overdue rows hard to read
  EXPECT_NEAR(ContrastRatio(kBlack, kGrey), 5.32, 0.01);
}

TEST(ReadableTextTest, EveryResultColourGetsTextOfAtLeastFourAndAHalfToOne) {
  struct Case {
    const char* result;
    Colour back;
    Colour text;
  } cases[] = {
      {"查询中 / 失败", kGrey, kBlack},
      {"逾期", kBlue, kWhite},
      {"可用", kGreen, kBlack},
      {"占用", kRed, kBlack},
      {"未查", kWhite, kBlack},
  };
  for (const Case& c : cases) {
    // The check colours its cells with black text; the choice mends only what does not read.
    EXPECT_EQ(ReadableTextColour(kBlack, c.back), c.text) << c.result;
    EXPECT_GE(ContrastRatio(c.text, c.back), kReadableContrast) << c.result;
    // Text that reads well already is kept, whatever its colour.
    const Colour dark = Rgb(0x0f, 0x17, 0x2a);
    if (ContrastRatio(dark, c.back) >= kReadableContrast) {
      EXPECT_EQ(ReadableTextColour(dark, c.back), dark) << c.result;
    }
  }
  // Between the extremes one of black and white still reads: the mid greys and the pure primaries.
  for (int v = 0; v <= 255; v += 5) {
    for (Colour back : {Rgb(v, v, v), Rgb(v, 0, 0), Rgb(0, v, 0), Rgb(0, 0, v), Rgb(v, v, 0)})
      EXPECT_GE(ContrastRatio(ReadableTextColour(back, back), back), kReadableContrast) << std::hex << back;
  }
}

}  // namespace
}  // namespace vk
