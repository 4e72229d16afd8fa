// The notations for style sheets and source code, and the HSL conversion behind
// hsl(...): edge colours in every notation, and the rules HSL keeps over the whole cube.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
        {128, 128, 128, "rgb(128 128 128)", "rgb(128, 128, 128)", "hsl(0 0% 50.2%)", "#808080", "0x808080",
         "Color.FromArgb(128, 128, 128)", "128, 128, 128"},
        // Greys 127 and 128 tell apart by their tenths.
        {127, 127, 127, "rgb(127 127 127)", "rgb(127, 127, 127)", "hsl(0 0% 49.8%)", "#7f7f7f", "0x7F7F7F",
         "Color.FromArgb(127, 127, 127)", "127, 127, 127"},
        {1, 1, 1, "rgb(1 1 1)", "rgb(1, 1, 1)", "hsl(0 0% 0.4%)", "#010101", "0x010101",
         "Color.FromArgb(1, 1, 1)", "1, 1, 1"},
        {255, 128, 0, "rgb(255 128 0)", "rgb(255, 128, 0)", "hsl(30.1 100% 50%)", "#ff8000", "0xFF8000",
         "Color.FromArgb(255, 128, 0)", "255, 128, 0"},
        {171, 205, 239, "rgb(171 205 239)", "rgb(171, 205, 239)", "hsl(210 68% 80.4%)", "#abcdef", "0xABCDEF",
         "Color.FromArgb(171, 205, 239)", "171, 205, 239"},
        // Hue just under 360: whole degrees (360, written 0; 359) would read back with
        // another blue, so the tenths stand.
        {255, 0, 1, "rgb(255 0 1)", "rgb(255, 0, 1)", "hsl(359.8 100% 50%)", "#ff0001", "0xFF0001",
         "Color.FromArgb(255, 0, 1)", "255, 0, 1"},
        {255, 0, 3, "rgb(255 0 3)", "rgb(255, 0, 3)", "hsl(359.3 100% 50%)", "#ff0003", "0xFF0003",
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

// Readers of the further notations, each by its own notation's rule, written from the
// notations (CSS Color 4 for rgb() and hsl(), C for 0x literals), not from the writers.
// A reader returns the packed colour r + 256 g + 65536 b, or -1 for a text it cannot read.
struct Reader {
    std::u16string_view t;
    size_t at = 0;
    bool eat(std::u16string_view w) {
        if (t.substr(at, w.size()) != w) return false;
        at += w.size();
        return true;
    }
    // A CSS number: digits, and an optional fraction.
    bool number(double& v) {
        const size_t from = at;
        double whole = 0, scale = 1;
        while (at < t.size() && t[at] >= u'0' && t[at] <= u'9') whole = whole * 10 + (t[at++] - u'0');
        if (at < t.size() && t[at] == u'.') {
            ++at;
            while (at < t.size() && t[at] >= u'0' && t[at] <= u'9') whole += (t[at++] - u'0') * (scale /= 10);
        }
        v = whole;
        return at > from;
    }
    int hex(int digits) {
        int v = 0;
        for (int i = 0; i < digits; ++i, ++at) {
            if (at >= t.size()) return -1;
            const char16_t c = t[at];
            const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                   : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    }
    bool end() const { return at == t.size(); }
};

int packedOrNone(double r, double g, double b) {
    // CSS rounds each channel to the nearest whole number.
    const auto ch = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    const int R = ch(r), G = ch(g), B = ch(b);
    if (R < 0 || R > 255 || G < 0 || G > 255 || B < 0 || B > 255) return -1;
    return R + 256 * G + 65536 * B;
}

int readTriple(Reader& in, std::u16string_view sep) {
    double c[3];
    for (int i = 0; i < 3; ++i)
        if ((i > 0 && !in.eat(sep)) || !in.number(c[i])) return -1;
    return packedOrNone(c[0], c[1], c[2]);
}

int readCssRgb(std::u16string_view t, std::u16string_view sep) {
    Reader in{t};
    if (!in.eat(u"rgb(")) return -1;
    const int c = readTriple(in, sep);
    return in.eat(u")") && in.end() ? c : -1;
}

int readCssHsl(std::u16string_view t) {
    Reader in{t};
    double h, s, l;
    if (!in.eat(u"hsl(") || !in.number(h) || !in.eat(u" ") || !in.number(s) || !in.eat(u"% ") ||
        !in.number(l) || !in.eat(u"%)") || !in.end())
        return -1;
    // CSS Color 4, hsl to rgb.
    s /= 100;
    l /= 100;
    const auto f = [&](double n) {
        const double k = std::fmod(n + h / 30, 12);
        const double a = s * std::min(l, 1 - l);
        return 255 * (l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0})));
    };
    return packedOrNone(f(0), f(8), f(4));
}

int readHash(std::u16string_view t) {
    Reader in{t};
    if (!in.eat(u"#")) return -1;
    const int r = in.hex(2), g = in.hex(2), b = in.hex(2);
    return r >= 0 && g >= 0 && b >= 0 && in.end() ? r + 256 * g + 65536 * b : -1;
}

int readCHex(std::u16string_view t) {
    // A C literal: its value, red in bits 16..23.
    Reader in{t};
    if (!in.eat(u"0x")) return -1;
    const int v = in.hex(6);
    return v >= 0 && in.end() ? (v >> 16) + 256 * ((v >> 8) & 0xFF) + 65536 * (v & 0xFF) : -1;
}

int readDotNet(std::u16string_view t) {
    Reader in{t};
    if (!in.eat(u"Color.FromArgb(")) return -1;
    const int c = readTriple(in, u", ");
    return in.eat(u")") && in.end() ? c : -1;
}

int readPlainTriple(std::u16string_view t) {
    Reader in{t};
    const int c = readTriple(in, u", ");
    return in.end() ? c : -1;
}

// What a slice of the cube showed: the first text that did not read back, and how many
// decimals hsl() took.
struct SliceResult {
    std::string bad;
    long hslWhole = 0, hslOneDecimal = 0, hslMore = 0;
};

void checkSlice(int redFrom, int redTo, SliceResult& out) {
    const auto fail = [&](const std::u16string& text, int r, int g, int b) {
        out.bad =
            ascii(text) + " for " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
    };
    for (int r = redFrom; r < redTo; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                const int want = r + 256 * g + 65536 * b;
                const std::u16string hsl = CssHslForm(r, g, b);
                if (readCssHsl(hsl) != want) return fail(hsl, r, g, b);
                const size_t point = hsl.find(u'.');
                if (point == std::u16string::npos)
                    ++out.hslWhole;
                else if (hsl.find_first_of(u" %)", point) - point == 2)
                    ++out.hslOneDecimal;
                else
                    ++out.hslMore;
                const std::pair<std::u16string, int (*)(std::u16string_view)> others[] = {
                    {CssRgbForm(r, g, b), [](std::u16string_view t) { return readCssRgb(t, u" "); }},
                    {CssRgbCommaForm(r, g, b), [](std::u16string_view t) { return readCssRgb(t, u", "); }},
                    {HtmlLowerForm(r, g, b), readHash},
                    {CHexForm(r, g, b), readCHex},
                    {DotNetForm(r, g, b), readDotNet},
                    {TripleForm(r, g, b), readPlainTriple},
                };
                for (const auto& [text, read] : others)
                    if (read(text) != want) return fail(text, r, g, b);
            }
        }
    }
}

TEST(OtherNotations, EveryColourOfTheCubeReadsBackAsItselfInEveryNotation) {
    // The cube in slices of red, side by side.
    constexpr int kSlices = 4;
    std::vector<SliceResult> results(kSlices);
    std::vector<std::thread> threads;
    for (int i = 0; i < kSlices; ++i)
        threads.emplace_back(checkSlice, 256 * i / kSlices, 256 * (i + 1) / kSlices, std::ref(results[i]));
    for (std::thread& t : threads) t.join();
    long whole = 0, oneDecimal = 0, more = 0;
    for (const SliceResult& s : results) {
        EXPECT_EQ(s.bad, "") << "reads back as another colour";
        whole += s.hslWhole;
        oneDecimal += s.hslOneDecimal;
        more += s.hslMore;
    }
    // One decimal is always enough, and whole numbers where they do.
    EXPECT_EQ(whole + oneDecimal + more, 1L << 24);
    EXPECT_EQ(more, 0);
    EXPECT_GT(whole, 0);
    std::printf("hsl(): %ld colours in whole numbers, %ld with one decimal, %ld with more\n", whole,
                oneDecimal, more);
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
