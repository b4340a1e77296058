#pragma once
// Colours of list cells, as 32-bit values laid out 0x00BBGGRR (red in the low byte).

#include <cstdint>

namespace vk {

using Colour = std::uint32_t;

constexpr Colour Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Colour(red) | (Colour(green) << 8) | (Colour(blue) << 16);
}
constexpr std::uint8_t RedOf(Colour c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t GreenOf(Colour c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Colour c) { return std::uint8_t((c >> 16) & 0xFF); }

inline constexpr Colour kBlack = Rgb(0, 0, 0);
inline constexpr Colour kWhite = Rgb(255, 255, 255);

// The backgrounds a check run gives a plate: in progress, overdue, available, taken.
inline constexpr Colour kGrey = Rgb(128, 128, 128);
inline constexpr Colour kBlue = Rgb(0, 0, 255);
inline constexpr Colour kGreen = Rgb(0, 255, 0);
inline constexpr Colour kRed = Rgb(255, 0, 0);

// The text colour and the colour behind the text of one cell.
struct CellColour {
  Colour text = kBlack;
  Colour back = kWhite;
  friend bool operator==(const CellColour&, const CellColour&) = default;
};

}  // namespace vk
