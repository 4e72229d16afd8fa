// HSL and HSV in whole numbers: the conversions both ways and the choice of the triple
// that names a colour so that it converts back to the same colour where it can.
#include "color/hue.h"

#include <algorithm>
#include <cmath>

namespace {

// The channel of a fraction 0..1 of full intensity, halves to even.
int channel(double f) { return static_cast<int>(RoundWhole(255.0 * std::clamp(f, 0.0, 1.0))); }

int wrapHue(int h) { return ((h % 360) + 360) % 360; }

struct Exact {
    double hue, saturation, third;  // third: lightness or value
};

Exact exactHsl(int r, int g, int b) {
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    const double lightness = 100.0 * (hi + lo) / 510.0;
    if (d == 0) return {0, 0, lightness};
    return {HueDegrees(r, g, b), 100.0 * d / (255 - std::abs(hi + lo - 255)), lightness};
}

Exact exactHsv(int r, int g, int b) {
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    const double value = 100.0 * hi / 255.0;
    if (d == 0) return {0, 0, value};
    return {HueDegrees(r, g, b), 100.0 * d / hi, value};
}

constexpr int kSaturationReach = 10;

struct Triple {
    int hue, saturation, third;
};

Triple rounded(const Exact& e) {
    return {wrapHue(static_cast<int>(RoundWhole(e.hue))), static_cast<int>(RoundWhole(e.saturation)),
            static_cast<int>(RoundWhole(e.third))};
}

// The rounded triple when `back` gives the colour for it, else the nearest triple that
// does within one unit of hue and of the third place and ten of saturation, else the
// rounded one. (Near black or white a unit of lightness or value moves the channels by
// more than one, and the saturation that gives a channel back may lie several units
// from the exact one; over the cube ten is the most any colour needs.)
template <class Back>
Triple naming(const Exact& e, const Rgb& colour, Back back) {
    const Triple r = rounded(e);
    if (back(r) == colour) return r;
    Triple best = r;
    double bestDistance = -1;
    for (int dh = -1; dh <= 1; ++dh) {
        for (int ds = -kSaturationReach; ds <= kSaturationReach; ++ds) {
            for (int dt = -1; dt <= 1; ++dt) {
                const Triple t{wrapHue(r.hue + dh), r.saturation + ds, r.third + dt};
                if (t.saturation < 0 || t.saturation > 100 || t.third < 0 || t.third > 100) continue;
                if (!(back(t) == colour)) continue;
                double hueOff = std::abs(t.hue - e.hue);
                hueOff = std::min(hueOff, 360.0 - hueOff);
                const double distance = hueOff * hueOff +
                                        (t.saturation - e.saturation) * (t.saturation - e.saturation) +
                                        (t.third - e.third) * (t.third - e.third);
                if (bestDistance < 0 || distance < bestDistance) {
                    best = t;
                    bestDistance = distance;
                }
            }
        }
    }
    return best;
}

}  // namespace

Rgb HslToRgb(int hue, int saturation, int lightness) {
    const double h = wrapHue(hue);
    const double s = std::clamp(saturation, 0, 100) / 100.0;
    const double l = std::clamp(lightness, 0, 100) / 100.0;
    const double a = s * std::min(l, 1.0 - l);
    auto f = [&](int n) {
        const double k = std::fmod(n + h / 30.0, 12.0);
        return l - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
    };
    return {channel(f(0)), channel(f(8)), channel(f(4))};
}

Rgb HsvToRgb(int hue, int saturation, int value) {
    const double h = wrapHue(hue);
    const double s = std::clamp(saturation, 0, 100) / 100.0;
    const double v = std::clamp(value, 0, 100) / 100.0;
    auto f = [&](int n) {
        const double k = std::fmod(n + h / 60.0, 6.0);
        return v - v * s * std::max(0.0, std::min({k, 4.0 - k, 1.0}));
    };
    return {channel(f(5)), channel(f(3)), channel(f(1))};
}

Hsv RgbToHsv(int r, int g, int b) {
    const Triple t = rounded(exactHsv(r, g, b));
    return {t.hue, t.saturation, t.third};
}

Hsl HslNaming(int r, int g, int b) {
    const Triple t = naming(exactHsl(r, g, b), Rgb{r, g, b},
                            [](const Triple& x) { return HslToRgb(x.hue, x.saturation, x.third); });
    return {t.hue, t.saturation, t.third};
}

Hsv HsvNaming(int r, int g, int b) {
    const Triple t = naming(exactHsv(r, g, b), Rgb{r, g, b},
                            [](const Triple& x) { return HsvToRgb(x.hue, x.saturation, x.third); });
    return {t.hue, t.saturation, t.third};
}
