// HSL and HSV in whole numbers (both ways, and the naming that makes a colour set from
// the boxes come back), and the contrast ratio with its verdicts and its text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "color/contrast.h"
#include "color/hue.h"

namespace {

std::string ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }

Rgb hex(unsigned v) {
    return {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

TEST(Contrast, KnownPairsTheirTextAndVerdicts) {
    const struct {
        unsigned fore, back;
        const char* text;
        ContrastVerdicts verdicts;  // AA normal, AAA normal, AA large, AAA large
    } rows[] = {
        {0x000000, 0xFFFFFF, "21:1", {true, true, true, true}},
        {0xFFFFFF, 0x000000, "21:1", {true, true, true, true}},  // the order does not matter
        {0x777777, 0xFFFFFF, "4.48:1", {false, false, true, false}},
        {0x767676, 0xFFFFFF, "4.54:1", {true, false, true, true}},
        {0x595959, 0xFFFFFF, "7:1", {true, true, true, true}},  // 7.0047
        {0x5A5A5A, 0xFFFFFF, "6.9:1", {true, false, true, true}},
        {0x949494, 0xFFFFFF, "3.03:1", {false, false, true, false}},
        {0x959595, 0xFFFFFF, "2.99:1", {false, false, false, false}},  // 2.9953: not "3:1", a fail
        {0xFF0000, 0xFFFFFF, "4:1", {false, false, true, false}},      // 3.9985
        {0x0000FF, 0xFFFFFF, "8.59:1", {true, true, true, true}},
        {0xFF0000, 0x000000, "5.25:1", {true, false, true, true}},
        {0x808080, 0x808080, "1:1", {false, false, false, false}},
        // Just under a level: shown below it, never as the level itself.
        {0x008580, 0xFFFFFF, "4.49:1", {false, false, true, false}},   // 4.499954
        {0xB178FF, 0xFFFFFF, "2.99:1", {false, false, false, false}},  // 2.999995
        {0xFA34FF, 0x000000, "6.99:1", {true, false, true, true}},     // 6.999995
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.fore) + " on " + std::to_string(row.back));
        const double ratio = ContrastRatio(hex(row.fore), hex(row.back));
        EXPECT_EQ(ascii(ContrastText(ratio)), row.text) << ratio;
        EXPECT_EQ(VerdictsOf(ratio), row.verdicts) << ratio;
    }
}

TEST(Contrast, TextRoundsToHundredthsButNeverUpToALevel) {
    const struct {
        double ratio;
        const char* text;
    } rows[] = {
        {1.0, "1:1"},      {21.0, "21:1"},    {4.5, "4.5:1"},   {4.4999999, "4.49:1"}, {4.494, "4.49:1"},
        {4.495, "4.49:1"}, {4.5049, "4.5:1"}, {4.505, "4.5:1"}, {2.9951, "2.99:1"},    {6.9951, "6.99:1"},
        {7.0, "7:1"},      {4.05, "4.05:1"},  {4.1, "4.1:1"},   {12.346, "12.35:1"},   {3.0, "3:1"},
    };
    for (const auto& row : rows) EXPECT_EQ(ascii(ContrastText(row.ratio)), row.text) << row.ratio;
}

// Over every pair of greys and a spread of coloured pairs, the text and the verdicts
// agree: a ratio shown at or above a level's figure passes it, one shown below fails it.
TEST(Contrast, TheTextNeverReadsAsAVerdictTheRatioDoesNotReach) {
    const double levels[] = {3.0, 4.5, 7.0};
    auto check = [&](const Rgb& a, const Rgb& b) {
        const double ratio = ContrastRatio(a, b);
        const std::string text = ascii(ContrastText(ratio));
        const double shown = std::stod(text.substr(0, text.find(':')));
        for (double level : levels)
            if ((shown >= level) != (ratio >= level)) {
                ADD_FAILURE() << text << " for " << ratio << " against " << level;
                return false;
            }
        return true;
    };
    for (int g = 0; g < 256; ++g)
        for (int h = 0; h < 256; ++h)
            if (!check({g, g, g}, {h, h, h})) return;
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7)
                if (!check({r, g, b}, {255 - g, b, r}) || !check({r, g, b}, {255, 255, 255})) return;
}

TEST(Contrast, LuminanceAtTheEnds) {
    EXPECT_EQ(RelativeLuminance({0, 0, 0}), 0.0);
    EXPECT_EQ(RelativeLuminance({255, 255, 255}), 1.0);
    // Below the knee a channel is linear: 10 / 255 / 12.92.
    EXPECT_DOUBLE_EQ(RelativeLuminance({10, 10, 10}), 10 / 255.0 / 12.92);
    EXPECT_DOUBLE_EQ(RelativeLuminance({0, 255, 0}), 0.7152);
}

TEST(HueConversions, KnownColoursBothWays) {
    const struct {
        int h, s, l;    // HSL
        int hv, sv, v;  // HSV of the same colour
        Rgb rgb;
    } rows[] = {
        {0, 100, 50, 0, 100, 100, {255, 0, 0}},
        {120, 100, 50, 120, 100, 100, {0, 255, 0}},
        {240, 100, 50, 240, 100, 100, {0, 0, 255}},
        {60, 100, 50, 60, 100, 100, {255, 255, 0}},
        {180, 100, 50, 180, 100, 100, {0, 255, 255}},
        {300, 100, 50, 300, 100, 100, {255, 0, 255}},
        {0, 0, 0, 0, 0, 0, {0, 0, 0}},
        {0, 0, 100, 0, 0, 100, {255, 255, 255}},
        {120, 100, 25, 120, 100, 50, {0, 128, 0}},  // 127.5 goes to the even 128
        {30, 100, 50, 30, 100, 100, {255, 128, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.h) + "," + std::to_string(row.s) + "," + std::to_string(row.l));
        EXPECT_EQ(HslToRgb(row.h, row.s, row.l), row.rgb);
        EXPECT_EQ(HsvToRgb(row.hv, row.sv, row.v), row.rgb);
        EXPECT_EQ(HslNaming(row.rgb.red, row.rgb.green, row.rgb.blue), (Hsl{row.h, row.s, row.l}));
        EXPECT_EQ(HsvNaming(row.rgb.red, row.rgb.green, row.rgb.blue), (Hsv{row.hv, row.sv, row.v}));
    }
    // The hue goes round; the percentages stop at their ends.
    EXPECT_EQ(HslToRgb(360, 100, 50), HslToRgb(0, 100, 50));
    EXPECT_EQ(HslToRgb(-120, 100, 50), HslToRgb(240, 100, 50));
    EXPECT_EQ(HsvToRgb(0, 150, -5), HsvToRgb(0, 100, 0));
}

// A colour whose rounded triple does not give it back is named by a neighbour that
// does: 0,0,35 rounds to hsl(240 100% 7%), which is 0,0,36; hsl(240 98% 7%) gives it.
// One that no triple gives (1,0,0: a unit of lightness is 5.1 channel units there) keeps
// the rounded triple.
TEST(HueConversions, NamingPrefersATripleThatGivesTheColourBack) {
    EXPECT_EQ(HslToRgb(240, 100, 7), (Rgb{0, 0, 36}));
    EXPECT_EQ(HslNaming(0, 0, 35), (Hsl{240, 98, 7}));
    EXPECT_EQ(HslToRgb(240, 98, 7), (Rgb{0, 0, 35}));
    EXPECT_EQ(HslNaming(1, 0, 0), RgbToHsl(1, 0, 0));
    // A grey keeps hue 0 and saturation 0.
    EXPECT_EQ(HslNaming(77, 77, 77), (Hsl{0, 0, 30}));
    EXPECT_EQ(HsvNaming(77, 77, 77), (Hsv{0, 0, 30}));
}

// Every colour that some whole-number triple gives is named by a triple that gives it
// back, so a colour set from the boxes comes back to them as the same colour; no other
// colour can survive the way through the boxes, so these are the figures of what does.
TEST(HueConversions, EveryColourATripleGivesComesBackCube) {
    std::vector<unsigned char> reached(1 << 24);
    auto index = [](const Rgb& c) { return static_cast<size_t>((c.red << 16) | (c.green << 8) | c.blue); };
    for (int h = 0; h < 360; ++h)
        for (int s = 0; s <= 100; ++s)
            for (int t = 0; t <= 100; ++t) {
                reached[index(HslToRgb(h, s, t))] |= 1;
                reached[index(HsvToRgb(h, s, t))] |= 2;
            }
    long reachHsl = 0, reachHsv = 0, lostHsl = 0, lostHsv = 0;
    for (size_t i = 0; i < reached.size(); ++i) {
        if (!reached[i]) continue;
        const int r = static_cast<int>(i >> 16), g = static_cast<int>((i >> 8) & 0xFF),
                  b = static_cast<int>(i & 0xFF);
        const Rgb c{r, g, b};
        if (reached[i] & 1) {
            ++reachHsl;
            const Hsl a = HslNaming(r, g, b);
            lostHsl += !(HslToRgb(a.hue, a.saturation, a.lightness) == c);
        }
        if (reached[i] & 2) {
            ++reachHsv;
            const Hsv v = HsvNaming(r, g, b);
            lostHsv += !(HsvToRgb(v.hue, v.saturation, v.value) == c);
        }
    }
    std::printf("colours that survive RGB -> whole numbers -> RGB: HSL %ld, HSV %ld of 16777216\n", reachHsl,
                reachHsv);
    EXPECT_EQ(lostHsl, 0);
    EXPECT_EQ(lostHsv, 0);
}

}  // namespace
