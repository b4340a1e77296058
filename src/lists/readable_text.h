#pragma once
// Text that can be read on a coloured cell: the contrast of two colours as
// the web's accessibility guidelines (WCAG 2) measure it, and the choice of a
// text colour that reaches the contrast they ask of normal text.

#include "lists/cell_colour.h"

namespace vk {

// The least contrast at which text reads well: 4.5 to 1.
inline constexpr double kReadableContrast = 4.5;

// Relative luminance of a colour (sRGB): 0 for black … 1 for white.
double RelativeLuminance(Colour colour);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours … 21 for black on white.
double ContrastRatio(Colour a, Colour b);

// The colour to draw text in on back: wanted when it reads well there,
// otherwise black or white, whichever stands out more (one of them always
// reaches kReadableContrast).
Colour ReadableTextColour(Colour wanted, Colour back);

}  // namespace vk
