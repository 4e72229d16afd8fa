// Hue, saturation and lightness (HSL) and hue, saturation and value (HSV) of a colour as
// the whole numbers a user types into boxes: hue in degrees 0..359, the others in
// percent 0..100. The conversions to channels are CSS Color 4's, each channel rounded to
// a whole number (halves to even). Pure functions; the boxes that hold the numbers are
// the hue window's.
#pragma once

#include "color/colortext.h"

struct Rgb {
    int red, green, blue;  // 0..255
    bool operator==(const Rgb&) const = default;
};

struct Hsv {
    int hue, saturation, value;  // degrees 0..359, percent 0..100, percent 0..100
    bool operator==(const Hsv&) const = default;
};

// The colour an HSL or HSV triple names. The hue is taken modulo 360 (so -30 and 330
// are one hue); saturation, lightness and value are pinned to 0..100. Never fail.
Rgb HslToRgb(int hue, int saturation, int lightness);
Rgb HsvToRgb(int hue, int saturation, int value);

// HSV of a colour with channels 0..255, each rounded to a whole number (halves to even),
// as RgbToHsl does for HSL: a grey has hue 0 and saturation 0, black saturation 0, and a
// hue that rounds to 360 is 0. Value is the largest channel as a percentage of 255.
Hsv RgbToHsv(int r, int g, int b);

// The triple the boxes show for a colour: the rounded one (RgbToHsl, RgbToHsv) when it
// converts back to exactly this colour; otherwise, of the triples within one unit of the
// exact hue and lightness (or value) and ten of the exact saturation, the one nearest to
// them that converts back to it; when none does, the rounded one. A colour that some
// triple gives is always named by one that gives it back, so a colour set from the
// boxes survives its way through the channels. Whole numbers hold 360 x 101 x 101
// triples, and they give 2,037,893 of the 16,777,216 colours in HSL and 2,193,335 in
// HSV (rounding alone would give back 1,775,709 and 2,044,326): the others have no
// triple that gives them back.
Hsl HslNaming(int r, int g, int b);
Hsv HsvNaming(int r, int g, int b);
