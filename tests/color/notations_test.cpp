// The notations for style sheets and source code, and the HSL conversion behind
// hsl(...): edge colours in every notation, and the rules HSL keeps over the whole cube.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "color/colortext.h"

namespace {

std::string ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(OtherNotations, EdgeColoursInEveryNotation) {
    const struct {
        int r, g, b;
        const char* cssRgb;
        const char* cssComma;
        const char* hsl;
        const char* lower;
        const char* cHex;
        const char* dotNet;
        const char* triple;
    } rows[] = {
        {0, 0, 0, "rgb(0 0 0)", "rgb(0, 0, 0)", "hsl(0 0% 0%)", "#000000", "0x000000",
         "Color.FromArgb(0, 0, 0)", "0, 0, 0"},
        {255, 255, 255, "rgb(255 255 255)", "rgb(255, 255, 255)", "hsl(0 0% 100%)", "#ffffff", "0xFFFFFF",
         "Color.FromArgb(255, 255, 255)", "255, 255, 255"},
        {255, 0, 0, "rgb(255 0 0)", "rgb(255, 0, 0)", "hsl(0 100% 50%)", "#ff0000", "0xFF0000",
         "Color.FromArgb(255, 0, 0)", "255, 0, 0"},
        {0, 255, 0, "rgb(0 255 0)", "rgb(0, 255, 0)", "hsl(120 100% 50%)", "#00ff00", "0x00FF00",
         "Color.FromArgb(0, 255, 0)", "0, 255, 0"},
        {0, 0, 255, "rgb(0 0 255)", "rgb(0, 0, 255)", "hsl(240 100% 50%)", "#0000ff", "0x0000FF",
         "Color.FromArgb(0, 0, 255)", "0, 0, 255"},
        {128, 128, 128, "rgb(128 128 128)", "rgb(128, 128, 128)", "hsl(0 0% 50%)", "#808080", "0x808080",
         "Color.FromArgb(128, 128, 128)", "128, 128, 128"},
        {1, 1, 1, "rgb(1 1 1)", "rgb(1, 1, 1)", "hsl(0 0% 0%)", "#010101", "0x010101",
         "Color.FromArgb(1, 1, 1)", "1, 1, 1"},
        {255, 128, 0, "rgb(255 128 0)", "rgb(255, 128, 0)", "hsl(30 100% 50%)", "#ff8000", "0xFF8000",
         "Color.FromArgb(255, 128, 0)", "255, 128, 0"},
        {171, 205, 239, "rgb(171 205 239)", "rgb(171, 205, 239)", "hsl(210 68% 80%)", "#abcdef", "0xABCDEF",
         "Color.FromArgb(171, 205, 239)", "171, 205, 239"},
        // Hue just under 360: 359.76 rounds to 360, written as 0; 359.29 stays 359.
        {255, 0, 1, "rgb(255 0 1)", "rgb(255, 0, 1)", "hsl(0 100% 50%)", "#ff0001", "0xFF0001",
         "Color.FromArgb(255, 0, 1)", "255, 0, 1"},
        {255, 0, 3, "rgb(255 0 3)", "rgb(255, 0, 3)", "hsl(359 100% 50%)", "#ff0003", "0xFF0003",
         "Color.FromArgb(255, 0, 3)", "255, 0, 3"},
        {0, 0, 10, "rgb(0 0 10)", "rgb(0, 0, 10)", "hsl(240 100% 2%)", "#00000a", "0x00000A",
         "Color.FromArgb(0, 0, 10)", "0, 0, 10"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.r << "," << row.g << "," << row.b);
        EXPECT_EQ(ascii(CssRgbForm(row.r, row.g, row.b)), row.cssRgb);
        EXPECT_EQ(ascii(CssRgbCommaForm(row.r, row.g, row.b)), row.cssComma);
        EXPECT_EQ(ascii(CssHslForm(row.r, row.g, row.b)), row.hsl);
        EXPECT_EQ(ascii(HtmlLowerForm(row.r, row.g, row.b)), row.lower);
        EXPECT_EQ(ascii(CHexForm(row.r, row.g, row.b)), row.cHex);
        EXPECT_EQ(ascii(DotNetForm(row.r, row.g, row.b)), row.dotNet);
        EXPECT_EQ(ascii(TripleForm(row.r, row.g, row.b)), row.triple);
    }
}

// The textbook conversion back from HSL, in doubles, to see how far the whole-number
// HSL lies from the colour it was made of.
double channelOf(double h, double s, double l, int n) {
    const double k = std::fmod(n + h / 30.0, 12.0);
    const double a = s * std::min(l, 1.0 - l);
    return 255.0 * (l - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0})));
}

TEST(RgbToHsl, RulesThatHoldOverTheWholeCube) {
    double worst = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                const Hsl c = RgbToHsl(r, g, b);
                const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
                // Ranges, and the whole-number lightness of (max + min) / 2.
                ASSERT_TRUE(c.hue >= 0 && c.hue <= 359 && c.saturation >= 0 && c.saturation <= 100)
                    << r << "," << g << "," << b;
                ASSERT_LE(std::abs(c.lightness * 5.1 - (hi + lo)), 2.55 + 1e-9) << r << "," << g << "," << b;
                // Greys have neither hue nor saturation; every colour with a channel at 0
                // or at 255 that is no grey is fully saturated, and no other colour is.
                if (hi == lo) {
                    ASSERT_EQ(c.hue, 0);
                    ASSERT_EQ(c.saturation, 0);
                } else {
                    ASSERT_EQ(c.saturation == 100, lo == 0 || hi == 255) << r << "," << g << "," << b;
                }
                // Swapping two channels mirrors the hue: (r, g, b) and (r, b, g) lie
                // symmetric about 0 (red).
                const Hsl m = RgbToHsl(r, b, g);
                ASSERT_EQ((c.hue + m.hue) % 360, 0) << r << "," << g << "," << b;
                ASSERT_EQ(c.saturation, m.saturation);
                ASSERT_EQ(c.lightness, m.lightness);
                // Back to RGB from the whole numbers lands within a few units.
                for (int n : {0, 8, 4}) {
                    const int want = n == 0 ? r : n == 8 ? g : b;
                    worst = std::max(
                        worst,
                        std::abs(channelOf(c.hue, c.saturation / 100.0, c.lightness / 100.0, n) - want));
                }
            }
        }
    }
    // Half a degree, half a percent of saturation and of lightness: at most 2.1 + 1.3
    // + 1.3 channel units.
    EXPECT_LE(worst, 4.8);
}

TEST(RgbToHsl, PrimariesAndSecondariesSitOnTheirHues) {
    const struct {
        int r, g, b, hue;
    } rows[] = {{255, 0, 0, 0},     {255, 255, 0, 60},   {0, 255, 0, 120}, {0, 255, 255, 180},
                {0, 0, 255, 240},   {255, 0, 255, 300},  {128, 0, 0, 0},   {0, 128, 128, 180},
                {200, 100, 100, 0}, {100, 200, 100, 120}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.r << "," << row.g << "," << row.b);
        EXPECT_EQ(RgbToHsl(row.r, row.g, row.b).hue, row.hue);
    }
}

}  // namespace
