/*
 * Computes how strongly two sRGB colours contrast and replaces a text colour that stands out too
 * little.
 */
#include "lists/readable_text.h"

#include <algorithm>
#include <cmath>

namespace vk {

namespace {

double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  // Undoes the sRGB transfer curve: a straight line near black, a power above it.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Colour colour) {
  return 0.2126 * Linear(RedOf(colour)) + 0.7152 * Linear(GreenOf(colour)) + 0.0722 * Linear(BlueOf(colour));
}

double ContrastRatio(Colour a, Colour b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  // Taking max and min makes the arguments' order irrelevant.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour ReadableTextColour(Colour wanted, Colour back) {
  if (ContrastRatio(wanted, back) >= kReadableContrast) return wanted;
  return ContrastRatio(kBlack, back) >= ContrastRatio(kWhite, back) ? kBlack : kWhite;
}

}  // namespace vk
