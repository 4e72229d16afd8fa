#include "color/colortext.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "forms/failure.h"

namespace {

using Kind = forms::Failure::Kind;

[[noreturn]] void notANumber() { forms::fail(Kind::TypeMismatch, "text is not a number"); }
[[noreturn]] void overflow() { forms::fail(Kind::Overflow, "number out of range"); }

// Only ASCII characters are ever blanks or digits, so full-width digits and other
// look-alikes are simply "something else".
bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

std::u16string_view trimBlanks(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::u16string asciiToU16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A text that has passed validation as a number: either a 32-bit hex pattern or the
// digit runs of a decimal, as views into the caller's text. Validation is one pass over
// the text and allocates nothing, so any input, however long, is judged in linear time.
struct NumberText {
    bool isHex = false;
    uint32_t pattern = 0;
    bool negative = false;
    std::u16string_view whole;     // digits before the point, leading zeros dropped
    std::u16string_view fraction;  // digits after the point
};

NumberText readNumber(std::u16string_view s) {
    s = trimBlanks(s);
    NumberText n;

    if (s.size() >= 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h')) {
        const std::u16string_view digits = s.substr(2);
        if (digits.empty()) notANumber();
        // Every character is checked before the length is judged, so "&H" followed by a
        // long run of junk is not a number rather than an overflow.
        size_t significant = 0;
        for (char16_t c : digits) {
            const int d = hexDigit(c);
            if (d < 0) notANumber();
            if (significant == 0 && d == 0) continue;
            if (++significant <= 8) n.pattern = (n.pattern << 4) | static_cast<uint32_t>(d);
        }
        if (significant > 8) overflow();
        n.isHex = true;
        return n;
    }

    size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        n.negative = s[i] == u'-';
        ++i;
    }
    const size_t wholeStart = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    n.whole = s.substr(wholeStart, i - wholeStart);
    if (i < s.size() && s[i] == u'.') {
        const size_t fractionStart = ++i;
        while (i < s.size() && isDigit(s[i])) ++i;
        n.fraction = s.substr(fractionStart, i - fractionStart);
    }
    if (i != s.size() || (n.whole.empty() && n.fraction.empty())) notANumber();

    const size_t firstSignificant = n.whole.find_first_not_of(u'0');
    n.whole.remove_prefix(firstSignificant == std::u16string_view::npos ? n.whole.size() : firstSignificant);
    return n;
}

}  // namespace

std::u16string Hex2(int16_t value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    auto bits = static_cast<uint16_t>(value);
    std::u16string text;
    do {
        text.insert(text.begin(), kDigits[bits & 0xF]);
        bits = static_cast<uint16_t>(bits >> 4);
    } while (bits != 0);
    if (text.size() == 1) text.insert(text.begin(), u'0');
    return text;
}

namespace {

// The value of at most 18 decimal digits.
int64_t wholeValue(std::u16string_view digits) {
    int64_t value = 0;
    for (char16_t c : digits) value = value * 10 + (c - u'0');
    return value;
}

}  // namespace

int32_t TextToLong(std::u16string_view s) {
    const NumberText n = readNumber(s);
    if (n.isHex) return static_cast<int32_t>(n.pattern);

    // Ten significant digits fit easily in 64 bits; more cannot be an int32.
    if (n.whole.size() > 10) overflow();
    int64_t value = wholeValue(n.whole);

    // Rounding is decided on the digits themselves, so a text just above a half
    // ("2.5000000000000000001") rounds up even where a double would see exactly 2.5.
    if (!n.fraction.empty()) {
        const char16_t first = n.fraction.front();
        bool up = first > u'5';
        if (first == u'5') {
            const bool aboveHalf =
                std::any_of(n.fraction.begin() + 1, n.fraction.end(), [](char16_t c) { return c != u'0'; });
            up = aboveHalf || value % 2 != 0;
        }
        if (up) ++value;
    }
    if (n.negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        overflow();
    return static_cast<int32_t>(value);
}

int16_t TextToInt(std::u16string_view s) {
    const int32_t value = TextToLong(s);
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        overflow();
    return static_cast<int16_t>(value);
}

double TextToReal(std::u16string_view s) {
    const NumberText n = readNumber(s);
    if (n.isHex) return static_cast<int32_t>(n.pattern);

    // A decimal beyond the range of double reads as infinity of its sign, so comparing a
    // huge number with a limit still works (a channel box holding a thousand digits is
    // simply over 255). A whole part of 310 or more significant digits is at least 1e309.
    const double huge =
        n.negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (n.whole.size() > std::numeric_limits<double>::max_exponent10 + 1) return huge;

    // A whole number of up to 15 digits is exactly a double: what a channel box usually
    // holds, read without the general conversion (whose code then need not be loaded).
    if (n.fraction.empty() && n.whole.size() <= 15) {
        const auto value = static_cast<double>(wholeValue(n.whole));
        return n.negative ? -value : value;
    }

    std::string ascii;
    ascii.reserve(n.whole.size() + n.fraction.size() + 3);
    if (n.negative) ascii += '-';
    if (n.whole.empty()) ascii += '0';
    for (char16_t c : n.whole) ascii += static_cast<char>(c);
    if (!n.fraction.empty()) {
        ascii += '.';
        for (char16_t c : n.fraction) ascii += static_cast<char>(c);
    }

    double value = 0;
    const char* end = ascii.data() + ascii.size();
#if defined(__cpp_lib_to_chars)
    const auto [ptr, ec] = std::from_chars(ascii.data(), end, value, std::chars_format::fixed);
#else
    // A library without the floating-point from_chars (the web build's): strtod, in the
    // C locale the web program always runs in, with the same two outcomes.
    errno = 0;
    char* stop = nullptr;
    value = std::strtod(ascii.c_str(), &stop);
    const char* ptr = stop;
    const std::errc ec =
        errno == ERANGE && (value == 0 || std::isinf(value)) ? std::errc::result_out_of_range : std::errc{};
#endif
    if (ec == std::errc::result_out_of_range) {
        // Below 1 the only way out of range is underflow: the value is nearer to zero
        // than to any double.
        if (n.whole.empty()) return n.negative ? -0.0 : 0.0;
        return huge;
    }
    if (ec != std::errc{} || ptr != end) notANumber();
    return value;
}

int32_t HexPairValue(std::u16string_view s) {
    uint32_t value = 0;
    int significant = 0;
    for (char16_t c : s) {
        if (isBlank(c)) continue;
        const int d = hexDigit(c);
        if (d < 0) break;
        if (significant == 0 && d == 0) continue;
        value = (value << 4) | static_cast<uint32_t>(d);
        if (++significant == 8) break;
    }
    return static_cast<int32_t>(value);
}

std::u16string DecText(int64_t n) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, n);
    return asciiToU16(std::string_view(buf, static_cast<size_t>(result.ptr - buf)));
}

bool ChannelBoxTakes(std::u16string_view t) {
    if (t.empty()) return true;
    if (!isDigit(t[0])) return false;
    try {
        static_cast<void>(TextToReal(t));
    } catch (const forms::Failure&) {
        return false;
    }
    if (t.size() == 2 && t[0] == u'0') return isDigit(t[1]);
    return true;
}

double RoundWhole(double v) {
    if (!std::isfinite(v)) return v;
    double r = std::round(v);  // halves away from zero
    if (std::fabs(r - v) == 0.5 && std::fmod(r, 2.0) != 0) r -= std::copysign(1.0, v);
    return r;
}

int32_t PackColor(int32_t r, int32_t g, int32_t b) {
    const int64_t packed = int64_t{r} + 256 * int64_t{g} + 65536 * int64_t{b};
    if (packed < std::numeric_limits<int32_t>::min() || packed > std::numeric_limits<int32_t>::max())
        overflow();
    return static_cast<int32_t>(packed);
}

std::u16string RgbForm(int r, int g, int b) {
    return u"RGB(" + DecText(int64_t{r}) + u"," + DecText(int64_t{g}) + u"," + DecText(int64_t{b}) + u")";
}

std::u16string HexForm(int r, int g, int b) {
    return u"&H00" + Hex2(static_cast<int16_t>(b)) + Hex2(static_cast<int16_t>(g)) +
           Hex2(static_cast<int16_t>(r));
}

std::u16string HtmlForm(int r, int g, int b) {
    return u"#" + Hex2(static_cast<int16_t>(r)) + Hex2(static_cast<int16_t>(g)) +
           Hex2(static_cast<int16_t>(b));
}

namespace {

// Appends the decimal digits of `v`.
void appendDec(std::u16string& to, int64_t v) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    for (const char* c = buf; c != result.ptr; ++c) to += static_cast<char16_t>(*c);
}

// `before`, the three channels with `sep` between them, `after`: built in one string.
std::u16string triple(std::u16string_view before, int r, int g, int b, std::u16string_view sep,
                      std::u16string_view after) {
    std::u16string t;
    t.reserve(before.size() + 9 + 2 * sep.size() + after.size());
    t += before;
    appendDec(t, r);
    t += sep;
    appendDec(t, g);
    t += sep;
    appendDec(t, b);
    t += after;
    return t;
}

std::u16string lowerAscii(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

}  // namespace

std::u16string CssRgbForm(int r, int g, int b) { return triple(u"rgb(", r, g, b, u" ", u")"); }

std::u16string CssRgbCommaForm(int r, int g, int b) { return triple(u"rgb(", r, g, b, u", ", u")"); }

namespace {

// A channel, 0..255 before rounding, as CSS reads hsl(h s% l%) (h in degrees, s and l
// as fractions): n is 0 for red, 8 for green, 4 for blue.
double hslChannel(double h, double s, double l, int n) {
    const double k = std::fmod(n + h / 30.0, 12.0);
    const double a = s * std::min(l, 1.0 - l);
    return 255.0 * (l - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0})));
}

// `units` tenths (decimals 1) or whole units (decimals 0) as text, a zero tenth left
// out: 301 tenths -> "30.1", 500 tenths -> "50".
void appendFixed(std::u16string& to, int64_t units, int decimals) {
    const int64_t whole = decimals ? units / 10 : units, tenth = decimals ? units % 10 : 0;
    appendDec(to, whole);
    if (tenth) {
        to += u'.';
        to += static_cast<char16_t>(u'0' + tenth);
    }
}

}  // namespace

std::u16string CssHslForm(int r, int g, int b) {
    // The exact hue, saturation and lightness, written with as few decimals as let the
    // text read back as this very colour: a reader rounds each channel to the nearest
    // whole number, and every channel of the text lies nearer than half a unit (with a
    // margin for the reader's own arithmetic), so no rounding of halves can move it.
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    const double lightness = 100.0 * (hi + lo) / 510.0;
    double saturation = 0, hue = 0;
    if (d != 0) {
        saturation = 100.0 * d / (255 - std::abs(hi + lo - 255));
        if (hi == r)
            hue = 60.0 * (g - b) / d;
        else if (hi == g)
            hue = 60.0 * (b - r) / d + 120.0;
        else
            hue = 60.0 * (r - g) / d + 240.0;
        if (hue < 0) hue += 360.0;
    }
    const int want[3] = {r, g, b};
    // Whole numbers where they read back, else tenths, which do for every colour of the
    // cube (the tests read every one back).
    for (int decimals = 0; decimals <= 1; ++decimals) {
        const double scale = decimals ? 10.0 : 1.0;
        auto hu = static_cast<int64_t>(RoundWhole(hue * scale));
        if (hu >= static_cast<int64_t>(360 * scale)) hu = 0;
        const auto su = static_cast<int64_t>(RoundWhole(saturation * scale));
        const auto lu = static_cast<int64_t>(RoundWhole(lightness * scale));
        bool exact = true;
        for (int i = 0; i < 3 && exact; ++i)
            exact =
                std::abs(hslChannel(hu / scale, su / scale / 100.0, lu / scale / 100.0, (12 - 4 * i) % 12) -
                         want[i]) < 0.5 - 1e-6;
        if (exact || decimals == 1) {
            std::u16string t = u"hsl(";
            t.reserve(24);
            appendFixed(t, hu, decimals);
            t += u' ';
            appendFixed(t, su, decimals);
            t += u"% ";
            appendFixed(t, lu, decimals);
            t += u"%)";
            return t;
        }
    }
    return {};
}

std::u16string HtmlLowerForm(int r, int g, int b) { return lowerAscii(HtmlForm(r, g, b)); }

std::u16string CHexForm(int r, int g, int b) { return u"0x" + HtmlForm(r, g, b).substr(1); }

std::u16string DotNetForm(int r, int g, int b) { return triple(u"Color.FromArgb(", r, g, b, u", ", u")"); }

std::u16string TripleForm(int r, int g, int b) { return triple(u"", r, g, b, u", ", u""); }

double HueDegrees(int r, int g, int b) {
    const int hi = std::max({r, g, b});
    const int d = hi - std::min({r, g, b});
    double hue;
    if (hi == r)
        hue = 60.0 * (g - b) / d;  // -60..60
    else if (hi == g)
        hue = 60.0 * (b - r) / d + 120.0;
    else
        hue = 60.0 * (r - g) / d + 240.0;
    return hue < 0 ? hue + 360.0 : hue;
}

Hsl RgbToHsl(int r, int g, int b) {
    const int hi = std::max({r, g, b});
    const int lo = std::min({r, g, b});
    const int d = hi - lo;
    const int lightness = static_cast<int>(RoundWhole(100.0 * (hi + lo) / 510.0));
    if (d == 0) return Hsl{0, 0, lightness};
    const double saturation = 100.0 * d / (255 - std::abs(hi + lo - 255));
    int h = static_cast<int>(RoundWhole(HueDegrees(r, g, b)));
    if (h == 360) h = 0;
    return Hsl{h, static_cast<int>(RoundWhole(saturation)), lightness};
}

std::u16string SysCodeText(int n) { return u"&H800000" + Hex2(static_cast<int16_t>(n)); }

PackedChannels SplitPacked(int32_t colour) {
    // For colour >= 0 these equal the masks in the contract; for a negative colour they
    // give the sign-carrying values without relying on any undefined shift.
    constexpr auto kGreenMask = static_cast<int32_t>(0xFFFF00FFu);
    return PackedChannels{
        colour % 256,
        (colour >> 8) & kGreenMask,
        (colour >> 16) & 0xFF,
    };
}

std::array<std::u16string, 3> SplitRgbParts(std::u16string_view text) {
    if (text.size() < 6) forms::fail(Kind::InvalidCall, "RGB text too short to split");
    const std::u16string_view kept = text.substr(4, text.size() - 5);
    std::array<std::u16string, 3> parts;
    size_t part = 0;
    for (char16_t c : kept) {
        if (c != u',') {
            parts[part].push_back(c);
        } else if (++part == parts.size()) {
            forms::fail(Kind::InvalidCall, "RGB text has more than three parts");
        }
    }
    return parts;
}
