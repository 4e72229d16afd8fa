// Palette files: the reader on files as paint and drawing programs write them and on
// malformed ones (the line it names), the writer's bytes and names, and a round trip
// of every channel value.
#include "favorites/gpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using gpl::Fault;

// One input and what the reader must make of it. rgb and names run in parallel: the test looks up
// names[i] for each index of rgb, so a row needs one name per colour, u"" for an unnamed one.
struct Good {
    const char* what;
    // A std::string, not a const char*, since a file may hold a NUL; such a row needs the s suffix
    // on its literal, or the bytes would end at the NUL.
    std::string bytes;
    std::vector<std::array<uint8_t, 3>> rgb;
    std::vector<std::u16string> names;
    std::u16string paletteName;
};

// After the third number and its blanks, the rest of the line is the name: 007, 008, 009, then
// "128 half" gives {7, 8, 9} named "128 half". Blanks at the ends of a name are dropped and those
// inside it kept. A NUL and a byte that is no UTF-8 each become U+FFFD.
const std::vector<Good> kGood = {
    {"as the paint program writes it: right-aligned numbers, a tab, Columns",
     "GIMP Palette\nName: Web\nColumns: 16\n#\n255   0   0\tRed\n  0 128 255\tSky blue\n",
     {{255, 0, 0}, {0, 128, 255}},
     {u"Red", u"Sky blue"},
     u"Web"},
    {"a drawing program's palette: comments, spaces only, unnamed colours",
     "GIMP Palette\nName: Inkscape default\n# a comment\n  0   0   0  Black\n128 128 128\n255 255 255 "
     "White\n",
     {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}},
     {u"Black", u"", u"White"},
     u"Inkscape default"},
    {"a painting program's export: CR LF, a BOM, a UTF-8 name, no Name line",
     "\xEF\xBB\xBFGIMP Palette\r\nColumns: 0\r\n#\r\n 12  34  56\t\xE8\xB5\xA4\xE3\x81\x84\r\n",
     {{12, 34, 56}},
     {u"赤い"},
     u""},
    {"lone CR line ends, blank lines, indented comments, trailing blanks",
     "GIMP Palette \r\r   \r\t# note\r1 2 3 \t name with  blanks \t\r",
     {{1, 2, 3}},
     {u"name with  blanks"},
     u""},
    {"leading zeros, a fourth number kept in the name, tabs between numbers",
     "GIMP Palette\n007\t008\t009\t128 half\n",
     {{7, 8, 9}},
     {u"128 half"},
     u""},
    {"a name with a NUL and bytes that are no UTF-8",
     "GIMP Palette\n1 1 1 a\0b\xFF\n"s,
     {{1, 1, 1}},
     {u"a\uFFFDb\uFFFD"},
     u""},
    {"no colours at all", "GIMP Palette\nName: empty\n", {}, {}, u"empty"},
    {"no line end after the last colour", "GIMP Palette\n9 9 9", {{9, 9, 9}}, {u""}, u""},
};

TEST(PaletteFile, ReadsThePalettesOtherProgramsWrite) {
    for (const Good& g : kGood) {
        SCOPED_TRACE(g.what);
        const gpl::Parsed p = gpl::Parse(g.bytes);
        ASSERT_EQ(p.fault, Fault::None) << "line " << p.line;
        // The sizes are asserted, not just expected, because the loop indexes p.colours by the
        // positions of g.rgb.
        ASSERT_EQ(p.colours.size(), g.rgb.size());
        for (size_t i = 0; i < g.rgb.size(); ++i) {
            EXPECT_EQ(p.colours[i].rgb, g.rgb[i]) << i;
            EXPECT_EQ(p.colours[i].name, g.names[i]) << i;
        }
        EXPECT_EQ(p.name, g.paletteName);
    }
}

struct Bad {
    std::string bytes;
    Fault fault;
    size_t line;
};

const std::vector<Bad> kBad = {
    {"", Fault::NotAPalette, 1},
    {"\n255 0 0\n", Fault::NotAPalette, 1},
    {"GIMP palette\n", Fault::NotAPalette, 1},
    {" GIMP Palette\n", Fault::NotAPalette, 1},
    {"GIMP Palette x\n", Fault::NotAPalette, 1},
    {"GIMP Palette\0\n"s, Fault::NotAPalette, 1},
    {"\xFF\xFEG\0I\0M\0P\0"s, Fault::NotAPalette, 1},  // UTF-16
    {"[Favorites]\nNo.1=RGB(1,2,3)\n", Fault::NotAPalette, 1},
    {"GIMP Palette\n1 2\n", Fault::BadColour, 2},
    {"GIMP Palette\nName: x\r\n#\r\n1 2 3\r\n4 5\r\n", Fault::BadColour, 5},
    {"GIMP Palette\r1 2 3\r\r-1 0 0\r", Fault::BadColour, 4},  // lone CRs count lines too
    {"GIMP Palette\n1 2 3x\n", Fault::BadColour, 2},
    {"GIMP Palette\n1,2,3 name\n", Fault::BadColour, 2},
    {"GIMP Palette\n1.5 2 3\n", Fault::BadColour, 2},
    {"GIMP Palette\n0x10 0 0\n", Fault::BadColour, 2},
    {"GIMP Palette\n0255 0 0\n", Fault::BadColour, 2},
    {"GIMP Palette\nRed 255 0 0\n", Fault::BadColour, 2},
    {"GIMP Palette\nname: lower case\n", Fault::BadColour, 2},
    {"GIMP Palette\n1 2 3\n4\0 5 6\n"s, Fault::BadColour, 3},
    {"GIMP Palette\n256 0 0\n", Fault::OutOfRange, 2},
    {"GIMP Palette\n1 2 3\n\n0 0 999 far\n", Fault::OutOfRange, 4},
};

TEST(PaletteFile, RefusesAMalformedFileNamingItsFirstBadLine) {
    for (const Bad& b : kBad) {
        SCOPED_TRACE(b.bytes);
        const gpl::Parsed p = gpl::Parse(b.bytes);
        EXPECT_EQ(p.fault, b.fault);
        EXPECT_EQ(p.line, b.line);
        EXPECT_TRUE(p.colours.empty());  // all or nothing: none of the good lines before it
    }
}

TEST(PaletteFile, BoundsWhatItReads) {
    // An overlong line is read whole while the file is within the limit...
    std::string longName(1 << 20, 'n');
    // 13 bytes of header, 6 of numbers, 1,048,576 of name and a line end make 1,048,596 bytes, so
    // kMaxFileBytes must not fall below that.
    gpl::Parsed p = gpl::Parse("GIMP Palette\n1 2 3 " + longName + "\n");
    ASSERT_EQ(p.fault, Fault::None);
    EXPECT_EQ(p.colours.at(0).name.size(), longName.size());
    // ...and a file beyond it is refused before a line is looked at.
    std::string huge = "GIMP Palette\n";
    // The padding is blank lines after a good header, which leaves the size, one byte over the
    // limit, as the only ground for refusal.
    huge.resize(gpl::kMaxFileBytes + 1, '\n');
    p = gpl::Parse(huge);
    EXPECT_EQ(p.fault, Fault::TooLarge);
    EXPECT_TRUE(p.colours.empty());
}

TEST(PaletteFile, WritesTheHeaderAColourALineAndCommentsForTextsThatAreNoColour) {
    const std::string bytes =
        gpl::Write(u"お気に入り", {{std::array<uint8_t, 3>{255, 0, 7}, u"RGB(255,0,7)"},
                                   {std::nullopt, u"RGB(a,b,c)"},
                                   {std::array<uint8_t, 3>{0, 10, 100}, u"rgb(0, 10,100)"}});
    // Channels are padded to three places and parted by a blank, so 0, 10, 100 becomes "  0  10
    // 100". The favourite's text follows the tab unchanged, its own spacing included.
    EXPECT_EQ(bytes,
              "GIMP Palette\nName: \xE3\x81\x8A\xE6\xB0\x97\xE3\x81\xAB\xE5\x85\xA5\xE3\x82\x8A\n#\n"
              "255   0   7\tRGB(255,0,7)\n"
              "# RGB(a,b,c)\n"
              "  0  10 100\trgb(0, 10,100)\n");
}

TEST(PaletteFile, NamesTheFormatCannotHoldAreWrittenSoEachStaysOnItsLine) {
    // Line ends and other control characters become blanks (a tab stays), a lone
    // surrogate (a settings-file byte that was no character) U+FFFD.
    const std::u16string name = u"a\r\nb\tc\x01" + std::u16string(1, u'\xDC80') + u"d";
    // The same awkward text goes to the three places a text can land: the palette's name, a
    // colour's name and a comment.
    const std::string bytes =
        gpl::Write(name, {{std::array<uint8_t, 3>{1, 2, 3}, name}, {std::nullopt, name}});
    // CR and LF give a blank each, as does \x01, and the lone surrogate gives the three bytes EF
    // BF BD. The literal is split before "d" because a hex escape takes in every hex digit that
    // follows it.
    const std::string shown =
        "a  b\tc \xEF\xBF\xBD"
        "d";
    EXPECT_EQ(bytes, "GIMP Palette\nName: " + shown + "\n#\n  1   2   3\t" + shown + "\n# " + shown + "\n");
    const gpl::Parsed p = gpl::Parse(bytes);
    ASSERT_EQ(p.fault, Fault::None);
    // Exactly one colour shows that no piece of a name spilled onto a line of its own.
    ASSERT_EQ(p.colours.size(), 1u);
    EXPECT_EQ(p.colours[0].name, u"a  b\tc \uFFFDd");
}

TEST(PaletteFile, EveryChannelValueRoundTrips) {
    std::vector<gpl::Line> lines;
    // The first two channels run through 0 to 255 in opposite directions and the third through 0
    // to 127, so numbers of one, two and three digits meet in different places: v = 10 writes 10,
    // 245, 5.
    for (int v = 0; v <= 255; ++v)
        lines.push_back({std::array<uint8_t, 3>{static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v),
                                                static_cast<uint8_t>(v / 2)},
                         u"RGB"});
    const gpl::Parsed p = gpl::Parse(gpl::Write(u"all", lines));
    ASSERT_EQ(p.fault, Fault::None);
    ASSERT_EQ(p.colours.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(p.colours[i].rgb, *lines[i].rgb) << i;
    EXPECT_EQ(p.name, u"all");
}

TEST(PaletteFile, AFavouritesColourIsItsRgbFormOfThreeChannels) {
    struct Row {
        std::u16string text;
        std::optional<std::array<uint8_t, 3>> rgb;
    };
    // Letter case, blanks around the numbers and leading zeros are accepted. A channel above 255
    // yields no colour rather than a clamped one, which is why an export writes RGB(300,0,0) as a
    // comment.
    const std::vector<Row> rows = {
        {u"RGB(255,128,0)", std::array<uint8_t, 3>{255, 128, 0}},
        {u"rgb(0, 0,255)", std::array<uint8_t, 3>{0, 0, 255}},
        {u"Rgb( 1 , 2 , 3 )", std::array<uint8_t, 3>{1, 2, 3}},
        {u"RGB(007,0,0)", std::array<uint8_t, 3>{7, 0, 0}},
        {u"RGB(300,0,0)", std::nullopt},
        {u"RGB(1,2)", std::nullopt},
        {u"RGB(1,2,3,4)", std::nullopt},
        {u"RGB(a,b,c)", std::nullopt},
        {u"RGB(1.5,2,3)", std::nullopt},
        {u"RGB(,2,3)", std::nullopt},
        {u"RGB(1,2,3", std::nullopt},
        {u"RGB[1,2,3)", std::nullopt},
        {u"RGB", std::nullopt},
        {u"hello", std::nullopt},
    };
    // The failure text narrows each UTF-16 unit to a char, so it shows a row faithfully only while
    // the rows stay plain ASCII.
    for (const Row& r : rows)
        EXPECT_EQ(gpl::FavoriteColour(r.text), r.rgb) << std::string(r.text.begin(), r.text.end());
}

}  // namespace
