// The colour notations the program writes and reads (RGB(r,g,b), &H00BBGGRR, #RRGGBB and
// the system code &H800000nn) and the text-to-number conversions every window uses.
// Everything here is a pure function on UTF-16 texts: writing the results into channel
// boxes, and what a failure means to the user, is left to the windows that call them.
// All conversions are locale-independent: '.' is the only decimal sign and no group
// separators or exponents are read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Upper-case hexadecimal of `value` without leading zeros, a one-digit result padded to
// two digits: 0 -> "00", 15 -> "0F", 255 -> "FF", 256 -> "100". A negative value is
// written as its 16-bit two's complement: -1 -> "FFFF", -32768 -> "8000". Never fails.
std::u16string Hex2(int16_t value);

// Reads a whole number. Blanks (spaces and tabs) before and after are ignored. Accepted:
//   - decimal: optional '+' or '-', digits, optional '.' and further digits ("5.", ".5"
//     and leading zeros are fine; at least one digit overall). The value is rounded to a
//     whole number exactly from the text, halves to even ("2.5" -> 2, "3.5" -> 4).
//   - hexadecimal: "&H" or "&h" and one to eight significant hex digits in either case
//     (further leading zeros are fine), taken as a 32-bit two's-complement pattern:
//     "&H00FFFFC0" -> 16777152, "&HFFFFFFFF" -> -1. No sign may precede "&H".
// Throws forms::Failure: Overflow for a result outside int32 or more than eight
// significant hex digits; TypeMismatch for anything else, the empty text included.
int32_t TextToLong(std::u16string_view s);

// TextToLong, then Failure(Overflow) unless the value lies in -32768..32767.
int16_t TextToInt(std::u16string_view s);

// Reads the forms TextToLong accepts without rounding: the decimal value as the nearest
// double, or the signed value of the hexadecimal pattern ("&HFFFFFFFF" -> -1). A decimal
// beyond the range of double gives infinity of its sign, one too small to represent gives
// zero: the result is only ever compared with limits. More than eight significant hex
// digits throw Failure(Overflow); anything else throws Failure(TypeMismatch).
double TextToReal(std::u16string_view s);

// The value of "&H" + `s` read leniently, for the digit pairs of an HTML colour: spaces
// and tabs are skipped wherever they are, hex digits in either case are read from the
// left up to the first other character, and no digit gives 0 ("0F" -> 15, "1G" -> 1,
// "G1" -> 0, "" -> 0). At most eight significant digits are read (leading zeros do not
// count; eight digits are a two's-complement pattern, as in TextToLong), so it never
// overflows. Never fails.
int32_t HexPairValue(std::u16string_view s);

// Decimal digits of `n`, "-" in front of a negative value; no plus sign, blank or group
// separator ("-12", "0", "255").
std::u16string DecText(int64_t n);

// Whether a channel box takes `t` as its text: the empty text (its change handler makes
// it "0"), or a number TextToReal reads that begins with a digit ("12", "2.5", "10 ",
// "300.7"). Refused: a first character that is no digit (a blank, a sign, a letter) and
// a text that is no number. A two-character text led by 0 becomes its last character,
// so "0." and "0 " are refused as that character would be.
bool ChannelBoxTakes(std::u16string_view t);

// The whole number nearest to `v`, a value exactly halfway going to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), whatever the floating-point rounding mode.
double RoundWhole(double v);

// The packed colour 0x00BBGGRR: r + 256 * g + 65536 * b. Channels are expected in
// 0..255; a result outside int32 throws Failure(Overflow) instead of wrapping.
int32_t PackColor(int32_t r, int32_t g, int32_t b);

// The three clipboard notations of a colour with channels 0..255:
// RgbForm(255, 128, 0) -> "RGB(255,128,0)", HexForm -> "&H000080FF" (blue first),
// HtmlForm -> "#FF8000" (red first).
std::u16string RgbForm(int r, int g, int b);
std::u16string HexForm(int r, int g, int b);
std::u16string HtmlForm(int r, int g, int b);

// Further notations of a colour with channels 0..255, for style sheets and source code
// (the "other forms" the editor copies). Each reads back, by its own notation's rule, as
// exactly the colour it was written for. Examples for 255, 128, 0:
//   CssRgbForm        "rgb(255 128 0)"     (CSS, space-separated)
//   CssRgbCommaForm   "rgb(255, 128, 0)"   (CSS, legacy comma form)
//   CssHslForm        "hsl(30.1 100% 50%)" (whole numbers where they read back as the
//                                          colour, else one decimal each, halves to even;
//                                          a hue that rounds to 360 is 0)
//   HtmlLowerForm     "#ff8000"            (HtmlForm in lower case)
//   CHexForm          "0xFF8000"           (C/C++ literal 0xRRGGBB: red in the high byte,
//                                          as in #RRGGBB; the &H form puts blue there)
//   DotNetForm        "Color.FromArgb(255, 128, 0)"
//   TripleForm        "255, 128, 0"
// Never fail.
std::u16string CssRgbForm(int r, int g, int b);
std::u16string CssRgbCommaForm(int r, int g, int b);
std::u16string CssHslForm(int r, int g, int b);
std::u16string HtmlLowerForm(int r, int g, int b);
std::u16string CHexForm(int r, int g, int b);
std::u16string DotNetForm(int r, int g, int b);
std::u16string TripleForm(int r, int g, int b);

struct Hsl {
    int hue, saturation, lightness;  // degrees 0..359, percent 0..100, percent 0..100
    bool operator==(const Hsl&) const = default;
};

// Hue, saturation and lightness of a colour with channels 0..255, each rounded to a
// whole number (halves to even). A grey (r = g = b) has hue 0 and saturation 0; a hue
// that rounds to 360 is written as 0. Lightness is (max + min) / 2 of the channels as
// a percentage of 255; saturation is (max - min) / (255 - |max + min - 255|).
// The unrounded hue of a colour that is no grey, in degrees from 0 up to 360.
double HueDegrees(int r, int g, int b);
Hsl RgbToHsl(int r, int g, int b);

// The code of system colour `n` (0..24): "&H800000" + Hex2(n), so 15 -> "&H8000000F".
std::u16string SysCodeText(int n);

struct PackedChannels {
    int32_t red, green, blue;
};

// Takes a packed colour apart the way the channel boxes receive it. For colour >= 0:
// red = colour & 0xFF, green = (colour & 0xFF00FF00) / 256, blue = (colour >> 16) & 0xFF.
// Green keeps bits 24..30 of the colour, so 0x01000000 gives green 65536; the channel box
// clamps it. A negative colour gives red = colour % 256 (sign of the colour) and
// green = (colour >> 8, sign copied) & 0xFFFF00FF; callers refuse such colours.
PackedChannels SplitPacked(int32_t colour);

// Splits an RGB-form text into its three parts: drops the first four characters and the
// last one, whatever they are, and splits the rest at ','. Nothing is trimmed or checked,
// so "rgb(1, 2,3)" -> {"1", " 2", "3"}, "RGB(7)" -> {"7", "", ""} and "RGB(1,2,3" ->
// {"1", "2", ""}. Throws Failure(InvalidCall) for a text of fewer than six characters and
// for one with more than two commas in the kept part (a fourth part has no channel).
std::array<std::u16string, 3> SplitRgbParts(std::u16string_view text);
