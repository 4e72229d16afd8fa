// The contrast of two colours as the Web Content Accessibility Guidelines 2.2 measure
// it: the relative luminance of each (sRGB channels linearised with the 0.04045 knee,
// weighted 0.2126, 0.7152, 0.0722), the ratio (lighter + 0.05) / (darker + 0.05) from
// 1 to 21, and the verdicts of the success criteria 1.4.3 (AA: 4.5 for normal text, 3
// for large) and 1.4.6 (AAA: 7 and 4.5). Pure functions; which colours are compared is
// the caller's.
#pragma once

#include <string>

#include "color/hue.h"

// Relative luminance 0..1 of a colour with channels 0..255 (0 black, 1 white).
double RelativeLuminance(const Rgb& c);

// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter: 1 for equal colours, 21 for black and
// white. The order of the two colours does not matter.
double ContrastRatio(const Rgb& a, const Rgb& b);

struct ContrastVerdicts {
    bool aaNormal, aaaNormal, aaLarge, aaaLarge;
    bool operator==(const ContrastVerdicts&) const = default;
};
// The verdicts of a ratio, compared unrounded: a ratio passes a level when it is at
// least the level's figure.
ContrastVerdicts VerdictsOf(double ratio);

// The ratio as shown, "4.54:1": to the nearest hundredth (halves to even) with trailing
// zeros dropped ("21:1", "4.5:1"), except that a ratio below one of the levels' figures
// (3, 4.5, 7) never shows as that figure or above: 4.49995 shows as "4.49:1", not
// "4.5:1", so the text never reads as a pass the ratio does not reach.
std::u16string ContrastText(double ratio);
