// The text colour drawn on each colour a plate's result paints its cell with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "lists/readable_text.h"

namespace vk {
namespace {

// The guidelines' contrast worked out here, apart from the code under test:
// each sRGB channel made linear, weighted into a luminance, and the lighter
// luminance over the darker, each plus 0.05.
double GuidelineContrast(Colour a, Colour b) {
  const auto luminance = [](Colour colour) {
    const auto linear = [](int channel) {
      const double c = channel / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour & 0xFF) + 0.7152 * linear((colour >> 8) & 0xFF) +
           0.0722 * linear((colour >> 16) & 0xFF);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
constexpr double kGuidelineMinimum = 4.5;  // normal text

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
    EXPECT_GE(GuidelineContrast(c.text, c.back), kGuidelineMinimum) << c.result;
    // Text that reads well already is kept, whatever its colour.
    const Colour dark = Rgb(0x0f, 0x17, 0x2a);
    if (GuidelineContrast(dark, c.back) >= kGuidelineMinimum) {
      EXPECT_EQ(ReadableTextColour(dark, c.back), dark) << c.result;
    }
  }
  // Between the extremes one of black and white still reads: the mid greys and the pure primaries.
  for (int v = 0; v <= 255; v += 5) {
    for (Colour back : {Rgb(v, v, v), Rgb(v, 0, 0), Rgb(0, v, 0), Rgb(0, 0, v), Rgb(v, v, 0)})
      EXPECT_GE(GuidelineContrast(ReadableTextColour(back, back), back), kGuidelineMinimum) << std::hex << back;
  }
}

}  // namespace
}  // namespace vk
