// Fuzzes the colour text conversions against slow, obviously-right references written
// from their contracts in color/colortext.h: TextToLong, TextToInt, TextToReal,
// HexPairValue, SplitRgbParts and Hex2 on arbitrary texts; DecText, RoundWhole,
// PackColor and SplitPacked on arbitrary numbers; and the clipboard notations read back
// to the colour they were written from.
//
// Input: the first byte picks how the rest becomes a text (each byte one character,
// which keeps the fuzzer among the ASCII characters that matter, or UTF-16LE pairs); the
// same bytes, read as numbers, feed the numeric conversions.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "color/colortext.h"
#include "forms/failure.h"
#include "forms/text.h"

namespace {

using Kind = forms::Failure::Kind;

[[noreturn]] void broken(const std::string& what, std::u16string_view input) {
    std::fprintf(stderr, "colour text conversion broken: %s (input \"%s\")\n", what.c_str(),
                 forms::toUtf8(input).c_str());
    std::abort();
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A number as the text says it: a value, or the kind of failure.
struct Reading {
    std::optional<Kind> failure;
    int64_t whole = 0;    // the whole-number reading (rounded)
    bool hex = false;     // read as a hexadecimal pattern
    std::string decimal;  // the decimal text without blanks, for the real reading
};

Reading failed(Kind k, std::string decimal = {}) {
    Reading r;
    r.failure = k;
    r.decimal = std::move(decimal);
    return r;
}

// The reference reader of TextToLong's contract: blanks around the number; a decimal
// number (sign, digits, '.', digits, at least one digit) rounded exactly, halves to even;
// or "&H"/"&h" and one to eight significant hex digits as a 32-bit pattern.
Reading referenceRead(std::u16string_view s) {
    Reading out;
    size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a])) ++a;
    while (b > a && isBlank(s[b - 1])) --b;
    const std::u16string_view t = s.substr(a, b - a);
    if (t.size() >= 2 && t[0] == u'&' && (t[1] == u'H' || t[1] == u'h')) {
        const std::u16string_view d = t.substr(2);
        if (d.empty()) return failed(Kind::TypeMismatch);
        uint64_t v = 0;
        int significant = 0;
        for (char16_t c : d) {
            const int h = hexDigit(c);
            if (h < 0) return failed(Kind::TypeMismatch);
            if (significant > 0 || h != 0) ++significant;
            if (significant <= 8) v = v * 16 + static_cast<uint64_t>(h);
        }
        if (significant > 8) return failed(Kind::Overflow);
        out.hex = true;
        out.whole = static_cast<int32_t>(static_cast<uint32_t>(v));
        return out;
    }
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
    std::u16string intPart, fracPart;
    while (i < t.size() && isDigit(t[i])) intPart += t[i++];
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) fracPart += t[i++];
    }
    if (i != t.size() || (intPart.empty() && fracPart.empty())) return failed(Kind::TypeMismatch);
    for (char16_t c : t) out.decimal += static_cast<char>(c);

    // Exact rounding: the integer part, then the fraction against one half.
    const size_t lead = intPart.find_first_not_of(u'0');
    const std::u16string digits = lead == std::u16string::npos ? u"" : intPart.substr(lead);
    if (digits.size() > 12) return failed(Kind::Overflow, out.decimal);
    int64_t v = 0;
    for (char16_t c : digits) v = v * 10 + (c - u'0');
    if (!fracPart.empty()) {
        const int first = fracPart[0] - u'0';
        const bool restZero = fracPart.find_first_not_of(u'0', 1) == std::u16string::npos;
        if (first > 5 || (first == 5 && !restZero) || (first == 5 && restZero && v % 2 == 1)) ++v;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return failed(Kind::Overflow, out.decimal);
    out.whole = v;
    return out;
}

template <class F>
std::optional<Kind> failureOf(F&& f) {
    try {
        f();
    } catch (const forms::Failure& e) {
        return e.kind();
    }
    return std::nullopt;
}

void checkReaders(std::u16string_view s) {
    const Reading want = referenceRead(s);

    int32_t got = 0;
    const auto fail = failureOf([&] { got = TextToLong(s); });
    if (fail != want.failure)
        broken("TextToLong failure " + std::to_string(fail ? static_cast<int>(*fail) : -1) + ", reference " +
                   std::to_string(want.failure ? static_cast<int>(*want.failure) : -1),
               s);
    if (!fail && got != want.whole)
        broken("TextToLong gives " + std::to_string(got) + ", reference " + std::to_string(want.whole), s);

    int16_t small = 0;
    const auto failInt = failureOf([&] { small = TextToInt(s); });
    const std::optional<Kind> wantInt =
        want.failure ? want.failure
                     : (want.whole < INT16_MIN || want.whole > INT16_MAX ? std::optional(Kind::Overflow)
                                                                         : std::nullopt);
    if (failInt != wantInt) broken("TextToInt failure differs from its contract", s);
    if (!failInt && small != want.whole) broken("TextToInt value", s);

    double real = 0;
    const auto failReal = failureOf([&] { real = TextToReal(s); });
    // The real reading fails only where the text is no number at all (or a hex overflow):
    // a decimal beyond int32 is still a real.
    const bool decimalOverflow = want.failure == Kind::Overflow && !want.decimal.empty();
    const std::optional<Kind> wantReal = decimalOverflow ? std::nullopt : want.failure;
    if (failReal != wantReal) broken("TextToReal failure differs from TextToLong's forms", s);
    if (!failReal) {
        double ref;
        if (want.hex) {
            ref = static_cast<double>(want.whole);
        } else {
            ref = std::strtod(want.decimal.c_str(), nullptr);  // correctly rounded in glibc
        }
        if (std::memcmp(&real, &ref, sizeof real) != 0 && !(real == 0 && ref == 0))
            broken("TextToReal gives " + std::to_string(real) + ", strtod " + std::to_string(ref), s);
        if (!want.failure && !want.hex &&
            std::abs(real - static_cast<double>(want.whole)) > 0.5 + 1e-9 * std::abs(real))
            broken("TextToLong is not the rounding of TextToReal", s);
    }

    // HexPairValue: blanks skipped anywhere, hex digits from the left up to the first
    // other character, at most eight significant ones (leading zeros do not count, as in
    // TextToLong), as a 32-bit pattern; never fails.
    uint32_t pair = 0;
    int n = 0;
    for (char16_t c : s) {
        if (isBlank(c)) continue;
        const int h = hexDigit(c);
        if (h < 0 || n == 8) break;
        pair = pair * 16 + static_cast<uint32_t>(h);
        if (n > 0 || h != 0) ++n;
    }
    int32_t gotPair = 0;
    if (failureOf([&] { gotPair = HexPairValue(s); })) broken("HexPairValue failed", s);
    if (gotPair != static_cast<int32_t>(pair))
        broken("HexPairValue gives " + std::to_string(gotPair) + ", reference " +
                   std::to_string(static_cast<int32_t>(pair)),
               s);

    // SplitRgbParts: drop four characters in front and one behind, split at commas.
    std::optional<Kind> wantSplit;
    std::vector<std::u16string> parts(1);
    if (s.size() < 6) {
        wantSplit = Kind::InvalidCall;
    } else {
        for (char16_t c : s.substr(4, s.size() - 5)) {
            if (c == u',')
                parts.emplace_back();
            else
                parts.back() += c;
        }
        if (parts.size() > 3) wantSplit = Kind::InvalidCall;
        parts.resize(3);
    }
    std::array<std::u16string, 3> split;
    const auto failSplit = failureOf([&] { split = SplitRgbParts(s); });
    if (failSplit != wantSplit) broken("SplitRgbParts failure differs from its contract", s);
    if (!failSplit)
        for (size_t k = 0; k < 3; ++k)
            if (split[k] != parts[k]) broken("SplitRgbParts part " + std::to_string(k), s);
}

void checkNumbers(const uint8_t* data, size_t size, std::u16string_view input) {
    uint8_t bytes[16] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    int64_t n;
    std::memcpy(&n, bytes, 8);
    double d;
    std::memcpy(&d, bytes + 8, 8);
    int16_t h16;
    std::memcpy(&h16, bytes, 2);
    int32_t c32;
    std::memcpy(&c32, bytes + 2, 4);

    // Hex2: upper case, no leading zeros, padded to two; negatives as 16-bit patterns.
    static const char16_t* hexd = u"0123456789ABCDEF";
    std::u16string want;
    for (uint16_t v = static_cast<uint16_t>(h16); v; v = static_cast<uint16_t>(v / 16))
        want.insert(want.begin(), hexd[v % 16]);
    while (want.size() < 2) want.insert(want.begin(), u'0');
    if (Hex2(h16) != want) broken("Hex2(" + std::to_string(h16) + ")", input);

    // DecText(int64) reads back, with no plus sign or leading zero.
    const std::u16string dec = DecText(n);
    if (forms::toUtf8(dec) != std::to_string(n)) broken("DecText(" + std::to_string(n) + ")", input);

    // RoundWhole: nearest whole number, halves to even.
    const double r = RoundWhole(d);
    const double ref = std::nearbyint(d);  // the default rounding mode is to nearest, ties to even
    if (!(r == ref || (std::isnan(r) && std::isnan(ref))))
        broken("RoundWhole(" + std::to_string(d) + ")", input);

    // PackColor of any channels: the sum, or an overflow outside int32.
    const int32_t pr = static_cast<int32_t>(bytes[0]) - 128 + (bytes[1] << 8) * (bytes[3] & 1 ? 1 : 0);
    const int32_t pg = c32 % 70000, pb = static_cast<int32_t>(bytes[6]) * (bytes[7] & 1 ? 40000 : 1);
    const int64_t sum = int64_t{pr} + 256 * int64_t{pg} + 65536 * int64_t{pb};
    int32_t packed = 0;
    const auto packFail = failureOf([&] { packed = PackColor(pr, pg, pb); });
    if ((sum < INT32_MIN || sum > INT32_MAX) != (packFail == Kind::Overflow) ||
        (packFail && packFail != Kind::Overflow))
        broken("PackColor overflow rule", input);
    if (!packFail && packed != sum) broken("PackColor value", input);

    // SplitPacked on any colour.
    const PackedChannels sp = SplitPacked(c32);
    if (c32 >= 0) {
        if (sp.red != (c32 & 0xFF) || sp.green != (c32 & static_cast<int32_t>(0xFF00FF00)) / 256 ||
            sp.blue != ((c32 >> 16) & 0xFF))
            broken("SplitPacked(" + std::to_string(c32) + ")", input);
    } else if (sp.red != c32 % 256 || sp.green != ((c32 >> 8) & static_cast<int32_t>(0xFFFF00FF))) {
        broken("SplitPacked of a negative colour " + std::to_string(c32), input);
    }

    // The notations of a colour read back to it.
    const int cr = bytes[8], cg = bytes[9], cb = bytes[10];
    const int32_t colour = PackColor(cr, cg, cb);
    const auto rgb = SplitRgbParts(RgbForm(cr, cg, cb));
    if (TextToInt(rgb[0]) != cr || TextToInt(rgb[1]) != cg || TextToInt(rgb[2]) != cb)
        broken("RgbForm round trip", input);
    const std::u16string hexForm = HexForm(cr, cg, cb);
    if (hexForm.size() != 10 || TextToLong(hexForm) != colour) broken("HexForm round trip", input);
    const std::u16string html = HtmlForm(cr, cg, cb);
    if (html.size() != 7 || HexPairValue(html.substr(1, 2)) != cr || HexPairValue(html.substr(3, 2)) != cg ||
        HexPairValue(html.substr(5, 2)) != cb)
        broken("HtmlForm round trip", input);
    const PackedChannels back = SplitPacked(colour);
    if (back.red != cr || back.green != cg || back.blue != cb)
        broken("SplitPacked of a packed colour", input);
    const int sys = bytes[11] % 25;
    if (TextToLong(SysCodeText(sys)) != static_cast<int32_t>(0x80000000u + static_cast<uint32_t>(sys)))
        broken("SysCodeText round trip", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const uint8_t* rest = data + 1;
    const size_t n = size - 1;
    std::u16string text;
    if (mode & 1) {
        for (size_t i = 0; i + 1 < n; i += 2) text += static_cast<char16_t>(rest[i] | (rest[i + 1] << 8));
    } else {
        for (size_t i = 0; i < n; ++i) text += static_cast<char16_t>(rest[i]);
    }
    checkReaders(text);
    checkNumbers(rest, n, text);
    return 0;
}
