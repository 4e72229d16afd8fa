// Relative luminance, the contrast ratio, its verdicts and its text.
#include "color/contrast.h"

#include <array>
#include <cmath>

namespace {

// The linear intensity of each channel value, made once: the luminance of a colour is
// then three look-ups. 255 is exactly 1, so white's luminance is exactly 1.
const std::array<double, 256>& linear() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            t[static_cast<size_t>(v)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        t[255] = 1.0;
        return t;
    }();
    return table;
}

int clampChannel(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The levels' figures in hundredths: large AA, normal AA = large AAA, normal AAA.
constexpr int kLevels[] = {300, 450, 700};

}  // namespace

double RelativeLuminance(const Rgb& c) {
    const auto& lin = linear();
    const double l = 0.2126 * lin[static_cast<size_t>(clampChannel(c.red))] +
                     0.7152 * lin[static_cast<size_t>(clampChannel(c.green))] +
                     0.0722 * lin[static_cast<size_t>(clampChannel(c.blue))];
    return l > 1.0 ? 1.0 : l;  // white's weights sum to 1 give or take the last bit
}

double ContrastRatio(const Rgb& a, const Rgb& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    const double hi = la > lb ? la : lb, lo = la > lb ? lb : la;
    return (hi + 0.05) / (lo + 0.05);
}

ContrastVerdicts VerdictsOf(double ratio) { return {ratio >= 4.5, ratio >= 7.0, ratio >= 3.0, ratio >= 4.5}; }

std::u16string ContrastText(double ratio) {
    auto hundredths = static_cast<long long>(RoundWhole(ratio * 100.0));
    for (int level : kLevels)
        if (ratio < level / 100.0 && hundredths >= level) hundredths = level - 1;
    std::u16string text = DecText(hundredths / 100);
    const int cents = static_cast<int>(hundredths % 100);
    if (cents != 0) {
        text += u'.';
        text += static_cast<char16_t>(u'0' + cents / 10);
        if (cents % 10 != 0) text += static_cast<char16_t>(u'0' + cents % 10);
    }
    return text + u":1";
}
