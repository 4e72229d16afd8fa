/*
 * Checks the conversions between texts, numbers and colours, mostly as tables of an input and its
 * expected result. A refused input is an expected result too: outcomeOf turns a thrown Failure
 * into a plain value, so one comparison covers both success and refusal. The number readers come
 * first, then the writers and the rounding, then the colour notations and the functions that take
 * them apart. The round-trip tests join these pieces, sending each channel value out through a
 * notation and reading it back.
 */
#include "color/colortext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <variant>

#include "forms/failure.h"
#include "support/describe.h"

namespace forms {
// Lets a failed expectation name the kind instead of a bare number.
void PrintTo(Failure::Kind kind, std::ostream* os) {
    // GoogleTest finds this function by argument-dependent lookup, so it has to stay in the
    // namespace of Failure. There is no default branch: a kind without a case here prints nothing.
    switch (kind) {
        case Failure::Kind::TypeMismatch:
            *os << "TypeMismatch";
            return;
        case Failure::Kind::Overflow:
            *os << "Overflow";
            return;
        case Failure::Kind::InvalidCall:
            *os << "InvalidCall";
            return;
        case Failure::Kind::FileError:
            *os << "FileError";
            return;
    }
}
}  // namespace forms

namespace {

using Kind = forms::Failure::Kind;
// A kind of failure, not a floating-point NaN: it stands for a text that is no number, and unlike
// a real NaN it compares equal to itself.
constexpr Kind kNaN = Kind::TypeMismatch;
constexpr Kind kOver = Kind::Overflow;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A conversion's value, or the kind of failure it threw.
template <class T>
using Outcome = std::variant<T, Kind>;

// Takes a callable rather than a value, so that the conversion runs inside the try block. Only
// forms::Failure becomes an outcome; another exception passes through and fails the test.
template <class F>
auto outcomeOf(F&& f) -> Outcome<decltype(f())> {
    try {
        return f();
    } catch (const forms::Failure& failure) {
        return failure.kind();
    }
}

using testing_support::describe;

std::u16string repeat(size_t count, char16_t c) { return std::u16string(count, c); }

struct LongRow {
    std::u16string input;
    Outcome<int32_t> expected;
};

// Rounding looks at all the digits: 2.5000000000000000001 gives 3, though as a double it would be
// 2.5 and give 2. The range is judged after rounding: 2147483647.5 goes to the even 2147483648 and
// overflows, while -2147483648.5 goes to the even -2147483648 and fits. Hexadecimal is a 32-bit
// pattern, so &H8000000F is 2147483663 - 4294967296 = -2147483633.
TEST(TextToLong, AcceptsDecimalAndHexFormsAndRefusesEverythingElse) {
    const LongRow rows[] = {
        // Plain decimals, blanks, signs, leading zeros.
        {u"0", 0},
        {u"255", 255},
        {u"  42\t", 42},
        {u"\t-7 ", -7},
        {u"+5", 5},
        {u"-0", 0},
        {u"007", 7},
        {u"5.", 5},
        {u".5", 0},
        // Not numbers.
        {u"", kNaN},
        {u"   ", kNaN},
        {u"1 2", kNaN},
        {u"12abc", kNaN},
        {u"1e5", kNaN},
        {u"1,000", kNaN},
        {u"-", kNaN},
        {u".", kNaN},
        {u"-.", kNaN},
        {u"+-1", kNaN},
        {u"- 1", kNaN},
        {u"1.2.3", kNaN},
        {u"\uFF11\uFF12", kNaN},  // full-width digits
        {u"\u0663", kNaN},        // Arabic-Indic three
        {u"1\u00A0", kNaN},       // no-break space is no blank
        // Rounding, halves to even, decided on the exact digits.
        {u"1.5", 2},
        {u"2.5", 2},
        {u"3.5", 4},
        {u"-2.5", -2},
        {u"-3.5", -4},
        {u"0.5", 0},
        {u"0.51", 1},
        {u"2.50000", 2},
        {u"2.4999999999999999999", 2},
        {u"2.5000000000000000001", 3},
        {u"1.05", 1},
        {u"2.6", 3},
        // int32 boundaries.
        {u"2147483647", kMax},
        {u"2147483648", kOver},
        {u"-2147483648", kMin},
        {u"-2147483649", kOver},
        {u"2147483647.4", kMax},
        {u"2147483647.5", kOver},
        {u"2147483646.5", 2147483646},
        {u"-2147483648.5", kMin},
        {u"-2147483648.51", kOver},
        {u"00000000002147483647", kMax},
        {u"9999999999", kOver},
        {u"99999999999", kOver},
        // Hexadecimal patterns.
        {u"&H00000000", 0},
        {u"&H0", 0},
        {u"&HF", 15},
        {u"&hff", 255},
        {u"&HfF", 255},
        {u" &H10 ", 16},
        {u"&H00FFFFC0", 16777152},
        {u"&H8000000F", -2147483633},
        {u"&H7FFFFFFF", kMax},
        {u"&H80000000", kMin},
        {u"&HFFFFFFFF", -1},
        {u"&H0000000000FF", 255},
        {u"&H100000000", kOver},
        {u"&H", kNaN},
        {u"&H&H1", kNaN},
        {u"&HG", kNaN},
        {u"&H1G", kNaN},
        {u"&H 1", kNaN},
        {u"&H-1", kNaN},
        {u"-&H1", kNaN},
        {u"+&H1", kNaN},
        {u"&H1.5", kNaN},
        {u"&H\uFF11", kNaN},
        {u"&", kNaN},
        {u"H1", kNaN},
        {u"&O17", kNaN},
        {u"&H1000000000G", kNaN},  // junk outranks length
    };
    for (const LongRow& row : rows) {
        SCOPED_TRACE(describe(row.input));
        EXPECT_EQ(outcomeOf([&] { return TextToLong(row.input); }), row.expected);
    }
}

// The limit applies to the rounded value: 32766.5 goes to the even 32766, but 32767.5 goes to
// 32768 and overflows. A text that is no number keeps its own kind of failure.
TEST(TextToInt, LimitsTheLongValueToSixteenBits) {
    const struct {
        std::u16string_view input;
        Outcome<int16_t> expected;
    } rows[] = {
        {u"32767", int16_t{32767}},
        {u"32768", kOver},
        {u"-32768", int16_t{-32768}},
        {u"-32769", kOver},
        {u"40000", kOver},
        {u"32766.5", int16_t{32766}},
        {u"32767.5", kOver},
        {u"&H7FFF", int16_t{32767}},
        {u"&HFFFF", kOver},  // 65535 as a long, not -1
        {u"2147483648", kOver},
        {u" 12 ", int16_t{12}},
        {u"abc", kNaN},
        {u"", kNaN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(describe(row.input));
        EXPECT_EQ(outcomeOf([&] { return TextToInt(row.input); }), row.expected);
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Decimals beyond the range of a double become infinity and tiny ones become 0, without a failure.
// Hexadecimal keeps the 32-bit rules of TextToLong: &HFFFFFFFF is -1 and a ninth significant digit
// overflows. The forms inf, nan, 0x10 and 1e5, which strtod would take, are refused.
TEST(TextToReal, ReadsTheSameFormsWithoutRounding) {
    const struct {
        // Owning strings, because some rows are joined at run time and a view would outlive its
        // temporary.
        std::u16string input;
        Outcome<double> expected;
    } rows[] = {
        {u"300", 300.0},
        {u"2.5", 2.5},
        {u"-0.125", -0.125},
        {u"0.1", 0.1},
        {u".5", 0.5},
        {u"5.", 5.0},
        {u" 1.25\t", 1.25},
        {u"2147483648", 2147483648.0},
        {u"&HFF", 255.0},
        {u"&HFFFFFFFF", -1.0},
        {u"&H80000000", -2147483648.0},
        {u"1" + repeat(308, u'0'), 1e308},
        {u"2" + repeat(308, u'0'), kInf},
        {u"-2" + repeat(308, u'0'), -kInf},
        {u"1" + repeat(309, u'0'), kInf},
        {u"0." + repeat(400, u'0') + u"1", 0.0},
        {u"", kNaN},
        {u"&H", kNaN},
        {u"&H100000000", kOver},
        {u"1e5", kNaN},
        {u"1 2", kNaN},
        {u"12abc", kNaN},
        {u"1,5", kNaN},
        {u"inf", kNaN},
        {u"nan", kNaN},
        {u"0x10", kNaN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(describe(row.input));
        EXPECT_EQ(outcomeOf([&] { return TextToReal(row.input); }), row.expected);
    }
}

// Megabyte texts must be judged by their content, not trip a size limit or a slow path
// (their speed is measured in the benchmarks).
TEST(TextConversions, JudgeMegabyteTextsByTheirContent) {
    // 1048576 characters. Some rows put the deciding character at the very end: a letter after the
    // nines turns an overflow into a mismatch, and a 1 after 2.5 and a megabyte of zeros lifts the
    // rounded value to 3, while the nearest double is still 2.5.
    constexpr size_t kMega = 1 << 20;
    const struct {
        const char* name;
        std::u16string input;
        Outcome<int32_t> asLong;
        Outcome<double> asReal;
    } rows[] = {
        {"nines", repeat(kMega, u'9'), kOver, kInf},
        {"nines then a letter", repeat(kMega, u'9') + u"x", kNaN, kNaN},
        {"zeros then one", repeat(kMega, u'0') + u"1", 1, 1.0},
        {"one padded by blanks", repeat(kMega, u' ') + u"1" + repeat(kMega, u'\t'), 1, 1.0},
        {"just above a half", u"2.5" + repeat(kMega, u'0') + u"1", 3, 2.5},
        {"ninths", u"0." + repeat(kMega, u'1'), 0, 1.0 / 9.0},
        {"hex zeros then F", u"&H" + repeat(kMega, u'0') + u"F", 15, 15.0},
        {"hex Fs", u"&H" + repeat(kMega, u'F'), kOver, kOver},
        {"junk", repeat(kMega, u'x'), kNaN, kNaN},
        {"blanks", repeat(kMega, u' '), kNaN, kNaN},
        {"full-width digits", repeat(kMega, u'\uFF19'), kNaN, kNaN},
    };
    for (const auto& row : rows) {
        // Traces the row's short name, since the text itself would flood the output.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcomeOf([&] { return TextToLong(row.input); }), row.asLong);
        EXPECT_EQ(outcomeOf([&] { return TextToReal(row.input); }), row.asReal);
    }
}

// Bad input gives a value here, not a failure. Blanks are skipped, even between digits, so "1 2"
// is 0x12; reading stops at the first other character, so "1G" is 1 and "-1" is 0. Eight digits
// fill the 32 bits, which are then taken as signed: FFFFFFFF is -1.
TEST(HexPairValue, ReadsLeadingHexDigitsLeniently) {
    const struct {
        std::u16string_view input;
        int32_t expected;
    } rows[] = {
        {u"0F", 15},
        {u"1G", 1},
        {u"G1", 0},
        {u"ff", 255},
        {u"aB", 171},
        {u"", 0},
        {u"  ", 0},
        {u" F", 15},
        {u"F ", 15},
        {u"1 2", 0x12},
        {u"\tA", 10},
        {u"-1", 0},
        {u"&H1", 0},
        {u"\uFF11", 0},
        {u"FFFFFFFF", -1},
        {u"123456789", 0x12345678},  // the ninth digit is not read
        {u"00000000000000FF", 255},  // leading zeros cost nothing
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(describe(row.input));
        EXPECT_EQ(HexPairValue(row.input), row.expected);
    }
}

// Two digits are a minimum, not a limit: 256 gives 100. Negative values are written as their
// 16-bit pattern, so -256 is 65536 - 256 = 65280, or FF00.
TEST(Hex2, WritesUpperCaseWithAtLeastTwoDigits) {
    const struct {
        int16_t value;
        std::u16string_view expected;
    } rows[] = {
        {0, u"00"},     {9, u"09"},      {15, u"0F"},      {16, u"10"},   {255, u"FF"},    {256, u"100"},
        {4095, u"FFF"}, {4096, u"1000"}, {32767, u"7FFF"}, {-1, u"FFFF"}, {-256, u"FF00"}, {-32768, u"8000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Hex2(row.value), row.expected);
    }
}

TEST(DecText, WritesPlainDecimals) {
    EXPECT_EQ(DecText(int64_t{-12}), u"-12");
    EXPECT_EQ(DecText(int64_t{0}), u"0");
    EXPECT_EQ(DecText(int64_t{255}), u"255");
    // The lowest value has no positive counterpart in int64_t, so a writer that simply negated it
    // would overflow.
    EXPECT_EQ(DecText(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
}

// 4503599627370495.5 is 2^52 - 0.5, the largest double that still has a half; its even neighbour
// is 2^52. 2.4999999999999996 is the last double below 2.5 and must not be taken for a half.
TEST(RoundWhole, SendsHalvesToTheEvenNeighbour) {
    const struct {
        double value, expected;
    } rows[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {1.5, 2},
        {2.6, 3},
        {-0.4, 0},
        {2.4999999999999996, 2},
        {4503599627370495.5, 4503599627370496.0},
        {1e300, 1e300},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(RoundWhole(row.value), row.expected);
    }
    EXPECT_EQ(RoundWhole(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(RoundWhole, IgnoresTheFloatingPointRoundingMode) {
    const int saved = std::fegetround();
    for (int mode : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(mode);
        std::fesetround(mode);
        const double results[] = {RoundWhole(2.5), RoundWhole(3.5), RoundWhole(-2.5), RoundWhole(2.4)};
        // The saved mode is put back before the checks, so that GoogleTest's own work, and later
        // tests, do not run under a changed one.
        std::fesetround(saved);
        EXPECT_EQ(results[0], 2);
        EXPECT_EQ(results[1], 4);
        EXPECT_EQ(results[2], -2);
        EXPECT_EQ(results[3], 2);
    }
}

// The &H form and the packed number hold red in the lowest byte, the # form has it first:
// 255,128,0 is 0080FF in one and FF8000 in the other. The system codes carry their number in
// hexadecimal, so 24 ends in 18.
TEST(ColourForms, MatchTheClipboardNotations) {
    EXPECT_EQ(RgbForm(255, 128, 0), u"RGB(255,128,0)");
    EXPECT_EQ(HexForm(255, 128, 0), u"&H000080FF");
    EXPECT_EQ(HtmlForm(255, 128, 0), u"#FF8000");
    EXPECT_EQ(PackColor(255, 128, 0), 0x0080FF);
    EXPECT_EQ(SysCodeText(0), u"&H80000000");
    EXPECT_EQ(SysCodeText(15), u"&H8000000F");
    EXPECT_EQ(SysCodeText(24), u"&H80000018");
}

// The top bit makes these codes negative as a long: number 15 reads back as -2147483648 + 15 =
// -2147483633.
TEST(ColourForms, SystemCodesReadBackAsTheirPackedValues) {
    for (int n = 0; n <= 24; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(TextToLong(SysCodeText(n)), kMin + n);
    }
}

// Blue is multiplied by 65536: 32767 gives 2147418112, which fits, while 32768 gives 2147483648,
// one more than an int32_t holds.
TEST(PackColor, RefusesToWrapInsteadOfOverflowing) {
    EXPECT_EQ(PackColor(0, 0, 32767), 32767 * 65536);
    EXPECT_EQ(outcomeOf([] { return PackColor(0, 0, 32768); }), Outcome<int32_t>(kOver));
}

// Every channel value in every position goes out through each notation and back.
TEST(ColourForms, EveryChannelValueRoundTripsThroughEachForm) {
    for (int v = 0; v <= 255; ++v) {
        // The first three rows set v between the extremes 0 and 255. In the last the channels
        // differ for every v (0, 90, 255 for v = 0), so two swapped channels cannot go unnoticed.
        const int colours[][3] = {{v, 0, 255}, {255, v, 0}, {0, 255, v}, {v, v ^ 0x5A, 255 - v}};
        for (const auto& c : colours) {
            const int r = c[0], g = c[1], b = c[2];
            SCOPED_TRACE(testing::Message() << "r=" << r << " g=" << g << " b=" << b);

            const auto parts = SplitRgbParts(RgbForm(r, g, b));
            EXPECT_EQ(TextToInt(parts[0]), r);
            EXPECT_EQ(TextToInt(parts[1]), g);
            EXPECT_EQ(TextToInt(parts[2]), b);

            const std::u16string hex = HexForm(r, g, b);
            EXPECT_EQ(hex.size(), 10u);
            const int32_t packed = TextToLong(hex);
            EXPECT_EQ(packed, PackColor(r, g, b));
            const PackedChannels split = SplitPacked(packed);
            EXPECT_EQ(split.red, r);
            EXPECT_EQ(split.green, g);
            EXPECT_EQ(split.blue, b);

            const std::u16string html = HtmlForm(r, g, b);
            // ASSERT rather than EXPECT: on a shorter text the substr calls below could start past
            // the end and throw.
            ASSERT_EQ(html.size(), 7u);
            EXPECT_EQ(HexPairValue(std::u16string_view(html).substr(1, 2)), r);
            EXPECT_EQ(HexPairValue(std::u16string_view(html).substr(3, 2)), g);
            EXPECT_EQ(HexPairValue(std::u16string_view(html).substr(5, 2)), b);
        }
    }
}

// Blue is the third byte alone, and green keeps whatever lies above it: 0x7FFFFFFF gives green
// 0x7F00FF, with blue's byte taken out. For negative colours red is the signed remainder by 256,
// as in -2147483633 % 256 = -241. Callers therefore cannot count on 0 to 255 unless the top byte
// is zero.
TEST(SplitPacked, TakesAPackedColourApart) {
    const struct {
        int32_t colour, red, green, blue;
    } rows[] = {
        {0, 0, 0, 0},
        {0x00FFFFC0, 192, 255, 255},
        {0x00123456, 0x56, 0x34, 0x12},
        {0x01000000, 0, 65536, 0},  // high byte lands in green
        {0x7FFFFFFF, 255, 0x7F00FF, 255},
        // Negative colours: the sign-carrying values, computed without undefined shifts.
        {-1, -1, -65281, 255},
        {-2147483633, -241, -8388608, 0},  // the system code &H8000000F
        {kMin, 0, -8388608, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << row.colour);
        const PackedChannels split = SplitPacked(row.colour);
        EXPECT_EQ(split.red, row.red);
        EXPECT_EQ(split.green, row.green);
        EXPECT_EQ(split.blue, row.blue);
    }
}

// The first four characters and the last one are dropped unseen. Without its closing bracket
// "RGB(1,2,3" therefore loses the 3, and a trailing comma is dropped in place of the bracket,
// leaving "3)". Missing parts come back empty and blanks stay in, but nothing between the frame,
// or a fourth part, even an empty one, is an InvalidCall.
TEST(SplitRgbParts, DropsTheFrameAndSplitsAtCommas) {
    using Parts = std::array<std::u16string, 3>;
    const struct {
        std::u16string_view input;
        Outcome<Parts> expected;
    } rows[] = {
        {u"RGB(12,34,56)", Parts{u"12", u"34", u"56"}},
        {u"rgb(1, 2,3)", Parts{u"1", u" 2", u"3"}},
        {u"RGB(7)", Parts{u"7", u"", u""}},
        {u"RGB(1,2)", Parts{u"1", u"2", u""}},
        {u"RGB(1,2,3", Parts{u"1", u"2", u""}},
        {u"RGB(1,2,3),", Parts{u"1", u"2", u"3)"}},
        {u"XXXX1,2,3Y", Parts{u"1", u"2", u"3"}},  // the frame is not checked
        {u"RGB(,,)", Parts{u"", u"", u""}},
        {u"RGB()", Kind::InvalidCall},
        {u"RGB(", Kind::InvalidCall},
        {u"", Kind::InvalidCall},
        {u"RGB(1,2,3,4)", Kind::InvalidCall},
        {u"RGB(1,2,3,)", Kind::InvalidCall},
        {u"RGB(,,,)", Kind::InvalidCall},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(describe(row.input));
        EXPECT_EQ(outcomeOf([&] { return SplitRgbParts(row.input); }), row.expected);
    }
}

}  // namespace
