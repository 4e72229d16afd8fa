// Copying to and pasting from the clipboard, on the whole program without a display.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "color/colortext.h"
#include "support/app_fixture.h"
#include "support/counting_view.h"
#include "support/describe.h"

namespace {

struct Rgb {
    int r, g, b;
};

std::string show(const std::u16string& s) { return testing_support::describe(s); }

const std::u16string kMessage = u"対応している形式ではありません。";

}  // namespace

class Clipboard : public AppFixture {
protected:
    // Every paste starts from 10, 20, 30 in ordinary mode, a colour no row gives.
    static constexpr Rgb kStart{10, 20, 30};

    void SetUp() override {
        AppFixture::SetUp();
        f->GetPic(PackColor(kStart.r, kStart.g, kStart.b));
        ASSERT_EQ(copy(0), u"RGB(10,20,30)");
    }

    void paste(std::optional<std::u16string> clip) {
        plat.clipText = std::move(clip);
        plat.clipHasOther = !plat.clipText;
        f->cmdPaste.userClick();
    }

    // `boxes`: the channel boxes' texts, when they are not the plain decimals of `c`.
    void expectColour(Rgb c, const std::array<const char16_t*, 3>& boxes = {}) {
        EXPECT_EQ(text(0), boxes[0] ? boxes[0] : DecText(static_cast<int64_t>(c.r)));
        EXPECT_EQ(text(1), boxes[1] ? boxes[1] : DecText(static_cast<int64_t>(c.g)));
        EXPECT_EQ(text(2), boxes[2] ? boxes[2] : DecText(static_cast<int64_t>(c.b)));
        EXPECT_EQ(copy(0), RgbForm(c.r, c.g, c.b));
        EXPECT_EQ(copy(2), HtmlForm(c.r, c.g, c.b));
    }

    // What every paste must leave, whatever the text: channel boxes holding decimal
    // values 0..255 equal to Col, and copy texts built from Col.
    void expectConsistent() {
        for (size_t k = 0; k < 3; ++k) {
            const std::u16string& t = f->txtCol[k].text();
            ASSERT_FALSE(t.empty());
            ASSERT_TRUE(ChannelBoxTakes(t)) << show(t);
            ASSERT_LE(TextToReal(t), 255.0);
            ASSERT_EQ(TextToInt(t), f->Col[k]);
        }
        const auto& c = f->Col;
        EXPECT_EQ(f->CopyText[0], RgbForm(c[0], c[1], c[2]));
        EXPECT_EQ(f->CopyText[1], f->SysMode ? f->SysCode : HexForm(c[0], c[1], c[2]));
        EXPECT_EQ(f->CopyText[2], HtmlForm(c[0], c[1], c[2]));
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(copy(static_cast<int>(i)), f->CopyText[i]);
        EXPECT_EQ(f->SysMode, f->cmbSys.listIndex() != 0);
    }
};

struct PasteRow {
    std::optional<std::u16string> clip;      // nullopt: a picture, no text
    bool message;                            // the one message box is shown
    Rgb rgb;                                 // channels afterwards
    int entry;                               // list entry afterwards
    std::u16string hexCopy;                  // the &H copy text afterwards; empty: the plain &H form
    std::array<const char16_t*, 3> boxes{};  // the boxes' texts, where not the decimals of rgb
};

TEST_F(Clipboard, PasteTable) {
    const Rgb start = kStart;
    const std::vector<PasteRow> rows = {
        // The RGB form: only the first character is tested, the last is dropped.
        {u"RGB(255,128,0)", false, {255, 128, 0}, 0, u""},
        {u"rgb(1,2,3)", false, {1, 2, 3}, 0, u""},
        {u"RGB(10,20,30", false, {10, 20, 3}, 0, u""},
        {u"RGB(1,2)", false, {1, 2, 0}, 0, u""},
        // Each part a number that begins with a digit: over 255 is 255, otherwise
        // rounded halves to even, and the box keeps the text.
        {u"RGB(2.5,3.5,0)", false, {2, 4, 0}, 0, u"", {u"2.5", u"3.5", nullptr}},
        {u"RGB(1.5,2,3)", false, {2, 2, 3}, 0, u"", {u"1.5", nullptr, nullptr}},
        {u"RGB(11 ,21 ,31)", false, {11, 21, 31}, 0, u"", {u"11 ", u"21 ", nullptr}},
        {u"RGB(300.7,0,0)", false, {255, 0, 0}, 0, u""},
        {u"RGB(0136,7,8)", false, {136, 7, 8}, 0, u"", {u"0136", nullptr, nullptr}},
        // Blanks and letters reach the boxes, which refuse them; a box already written
        // keeps its new value.
        {u"RGB(1, 2, 3)", true, {1, 20, 30}, 0, u""},
        {u"RGB(a,b,c)", true, start, 0, u""},
        {u"RGB(1,2,3,4)", true, start, 0, u""},
        {u"RGB(1", true, start, 0, u""},
        // Packed colours, hexadecimal and decimal.
        {u"&H000080FF", false, {255, 128, 0}, 0, u""},
        {u"&H000080FF&", false, {255, 128, 0}, 0, u""},
        {u"&h000080ff", false, {255, 128, 0}, 0, u""},
        {u"&H000080FF&&", true, start, 0, u""},
        {u"33023", false, {255, 128, 0}, 0, u""},
        {u"255", false, {255, 0, 0}, 0, u""},
        {u"16777215", false, {255, 255, 255}, 0, u""},
        {u"&HFF", false, {255, 0, 0}, 0, u""},
        {u"&HFFFFFFFF", true, start, 0, u""},
        // A negative colour changes no channel before it is refused.
        {u"&HFF000000", true, start, 0, u""},
        {u"-1", true, start, 0, u""},
        {u"12abc", true, start, 0, u""},
        {u"99999999999", true, start, 0, u""},
        // System codes: the list enters system-colour mode and the steps after are not run.
        {u"&H8000000F", false, {192, 192, 192}, 16, u"&H8000000F"},
        {u"&h8000000f", false, {192, 192, 192}, 16, u"&H8000000F"},
        {u"&H80000005", false, {255, 255, 255}, 6, u"&H80000005"},
        {u"&H80000019", true, start, 0, u""},
        {u"&H80FF00", false, {0, 255, 128}, 1, u"&H80000000"},
        // The 16-colour table, by the number at characters 9 and 10: every entry.
        {u"QBColor(0)", false, {0, 0, 0}, 0, u""},
        {u"QBColor(1)", false, {0, 0, 128}, 0, u""},
        {u"QBColor(2)", false, {0, 128, 0}, 0, u""},
        {u"QBColor(3)", false, {0, 128, 128}, 0, u""},
        {u"QBColor(4)", false, {128, 0, 0}, 0, u""},
        {u"QBColor(5)", false, {128, 0, 128}, 0, u""},
        {u"QBColor(6)", false, {128, 128, 0}, 0, u""},
        {u"qbcolor(7)", false, {192, 192, 192}, 0, u""},
        {u"QBColor(8)", false, {128, 128, 128}, 0, u""},
        {u"QBColor(9)", false, {0, 0, 255}, 0, u""},
        {u"QBColor(10)", false, {0, 255, 0}, 0, u""},
        {u"QBColor(11)", false, {0, 255, 255}, 0, u""},
        {u"QBColor(12)", false, {255, 0, 0}, 0, u""},
        {u"QBColor(13)", false, {255, 0, 255}, 0, u""},
        {u"QBColor(14)", false, {255, 255, 0}, 0, u""},
        {u"QBColor(15)", false, {255, 255, 255}, 0, u""},
        {u"QBColor(16)", true, start, 0, u""},
        {u"QBColor(-1)", true, start, 0, u""},
        {u"QBColor(123)", false, {255, 0, 0}, 0, u""},
        {u"QBColor(", true, start, 0, u""},
        {u"Q", true, start, 0, u""},
        // Colour words, in any case: every word.
        {u"vbBlack", false, {0, 0, 0}, 0, u""},
        {u"vbBlue", false, {0, 0, 255}, 0, u""},
        {u"vbGreen", false, {0, 255, 0}, 0, u""},
        {u"vbCyan", false, {0, 255, 255}, 0, u""},
        {u"vbRed", false, {255, 0, 0}, 0, u""},
        {u"VBRED", false, {255, 0, 0}, 0, u""},
        {u"vbMagenta", false, {255, 0, 255}, 0, u""},
        {u"vbYellow", false, {255, 255, 0}, 0, u""},
        {u"vbwhite", false, {255, 255, 255}, 0, u""},
        {u"vbOrange", true, start, 0, u""},
        {u"vbRed2", true, start, 0, u""},
        // The HTML form: exactly seven characters once the spaces are gone.
        {u"#FF8000", false, {255, 128, 0}, 0, u""},
        {u"  #ff8000  ", false, {255, 128, 0}, 0, u""},
        {u"#FF8000&", false, {255, 128, 0}, 0, u""},
        {u"#FF80", true, start, 0, u""},
        {u"#GG8000", false, {0, 128, 0}, 0, u""},
        {u"#1G2H3I", false, {1, 2, 3}, 0, u""},
        {u"#FF8000\r\n", true, start, 0, u""},
        {u"\t#FF8000", true, start, 0, u""},
        {u"#", true, start, 0, u""},
        // Non-ASCII text counts in UTF-16 units and is never a digit.
        {u"＃ＦＦ８０００", true, start, 0, u""},
        {u"#あいうえお", true, start, 0, u""},
        {u"#あいうえおか", false, {0, 0, 0}, 0, u""},
        {u"１２３", true, start, 0, u""},
        // Nothing to read.
        {u"", true, start, 0, u""},
        {u"     ", true, start, 0, u""},
        {u"&", true, start, 0, u""},
        {std::nullopt, true, start, 0, u""},
        {u"Hello", true, start, 0, u""},
    };

    for (const PasteRow& row : rows) {
        SCOPED_TRACE(row.clip ? show(*row.clip) : std::string("<picture>"));
        f->cmbSys.setListIndex(0);
        f->GetPic(PackColor(start.r, start.g, start.b));
        plat.messages.clear();
        const int beeps = plat.beeps;

        paste(row.clip);

        if (row.message) {
            ASSERT_EQ(plat.messages.size(), 1u);
            EXPECT_EQ(plat.messages[0].text, kMessage);
            EXPECT_EQ(plat.messages[0].caption, plat.appTitle());
            EXPECT_EQ(plat.messages[0].icon, forms::Platform::Icon::Exclamation);
        } else {
            EXPECT_TRUE(plat.messages.empty());
        }
        EXPECT_EQ(plat.beeps, beeps);
        expectColour(row.rgb, row.boxes);
        EXPECT_EQ(f->cmbSys.listIndex(), row.entry);
        EXPECT_EQ(copy(1), row.hexCopy.empty() ? HexForm(row.rgb.r, row.rgb.g, row.rgb.b) : row.hexCopy);
        EXPECT_EQ(f->SysMode, row.entry != 0);
        expectConsistent();
        // Pasting reads the clipboard; it never changes it.
        EXPECT_EQ(plat.clipText, row.clip);
    }
}

TEST_F(Clipboard, OrdinaryPasteLeavesSystemColourMode) {
    f->cmbSys.setListIndex(16);
    ASSERT_EQ(copy(1), u"&H8000000F");
    paste(u"#FF8000");
    EXPECT_TRUE(plat.messages.empty());
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_FALSE(f->SysMode);
    expectColour({255, 128, 0});
    EXPECT_EQ(copy(1), u"&H000080FF");
}

TEST_F(Clipboard, FailedSystemCodeKeepsItsListEntry) {
    // The entry is chosen before the code is read as a number; the failure leaves it.
    paste(u"&H8000000Fx");
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(f->cmbSys.listIndex(), 16);
    EXPECT_EQ(copy(1), u"&H8000000F");
    expectColour({192, 192, 192});
    expectConsistent();
}

TEST_F(Clipboard, SameSystemCodeAgainResolvesOnlyTheColour) {
    paste(u"&H80000005");
    ASSERT_EQ(f->cmbSys.listIndex(), 6);
    EXPECT_TRUE(f->cmbSys.hasFocus());
    expectColour({255, 255, 255});

    // The desktop's scheme changes; a second paste of the code takes the new value
    // without selecting the entry again, so the focus stays where the user put it.
    plat.sysColours[5] = PackColor(1, 2, 3);
    f->txtCol[2].setFocus();
    paste(u"&H80000005");
    EXPECT_TRUE(plat.messages.empty());
    EXPECT_EQ(f->cmbSys.listIndex(), 6);
    EXPECT_TRUE(f->txtCol[2].hasFocus());
    expectColour({1, 2, 3});
    EXPECT_EQ(copy(1), u"&H80000005");
}

TEST_F(Clipboard, CopyAnyButtonFlipsAndClearsOtherFormats) {
    f->GetPic(PackColor(255, 128, 0));
    const std::u16string expected[3] = {u"RGB(255,128,0)", u"&H000080FF", u"#FF8000"};
    for (int i = 0; i < 3; ++i) {
        for (int16_t button : {int16_t{1}, int16_t{2}, int16_t{4}}) {
            SCOPED_TRACE("label " + std::to_string(i) + " button " + std::to_string(button));
            auto& lbl = f->lblCopy[static_cast<size_t>(i)];
            plat.clipText.reset();
            plat.clipHasOther = true;

            lbl.userMouseDown(button, 0, 100, 100);
            EXPECT_EQ(plat.clipText, expected[i]);
            EXPECT_FALSE(plat.clipHasOther);
            EXPECT_EQ(lbl.backColor(), 0x00FFFFC0);  // pressed: pale cyan back, black text
            EXPECT_EQ(lbl.foreColor(), 0x00000000);

            lbl.userMouseUp(button, 0, 100, 100);
            EXPECT_EQ(lbl.backColor(), 0x00000000);
            EXPECT_EQ(lbl.foreColor(), 0x00FFFFC0);
            EXPECT_EQ(plat.clipText, expected[i]);
        }
    }
    EXPECT_EQ(plat.beeps, 0);
}

TEST_F(Clipboard, CopyInSystemColourModeGivesTheCode) {
    f->cmbSys.userSelect(16);
    ASSERT_TRUE(f->SysMode);
    f->lblCopy[1].userMouseDown(1, 0, 0, 0);
    f->lblCopy[1].userMouseUp(1, 0, 0, 0);
    EXPECT_EQ(plat.clipText, u"&H8000000F");
}

TEST_F(Clipboard, CopyWithClipboardHeldElsewhereBeepsOnce) {
    plat.clipText = u"theirs";
    plat.clipLocked = true;
    auto& lbl = f->lblCopy[0];
    lbl.userMouseDown(1, 0, 0, 0);
    EXPECT_EQ(plat.beeps, 1);
    EXPECT_TRUE(plat.messages.empty());
    EXPECT_EQ(lbl.backColor(), 0x00FFFFC0);
    lbl.userMouseUp(1, 0, 0, 0);
    EXPECT_EQ(plat.beeps, 1);
    EXPECT_EQ(lbl.backColor(), 0x00000000);
    EXPECT_EQ(lbl.foreColor(), 0x00FFFFC0);
    plat.clipLocked = false;
    EXPECT_EQ(plat.clipText, u"theirs");
    expectConsistent();
}

TEST_F(Clipboard, PasteWithClipboardHeldElsewhereShowsTheMessage) {
    plat.clipText = u"#FF8000";
    plat.clipLocked = true;
    f->cmdPaste.userClick();
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].text, kMessage);
    expectColour(kStart);
}

TEST_F(Clipboard, CopiedTextsPasteBack) {
    const Rgb colours[] = {{0, 0, 0}, {255, 128, 0}, {1, 2, 3}, {255, 255, 255}, {18, 52, 86}};
    for (const Rgb c : colours) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
                         " label " + std::to_string(i));
            f->cmbSys.setListIndex(0);
            f->GetPic(PackColor(c.r, c.g, c.b));
            f->lblCopy[static_cast<size_t>(i)].userMouseDown(1, 0, 0, 0);
            f->lblCopy[static_cast<size_t>(i)].userMouseUp(1, 0, 0, 0);
            f->GetPic(PackColor(c.b ^ 0x55, c.g ^ 0x55, c.r ^ 0x55));
            f->cmdPaste.userClick();
            EXPECT_TRUE(plat.messages.empty());
            expectColour(c);
        }
    }
    // A code copied in system-colour mode pastes back into that mode.
    f->cmbSys.setListIndex(25);
    f->lblCopy[1].userMouseDown(1, 0, 0, 0);
    f->lblCopy[1].userMouseUp(1, 0, 0, 0);
    f->cmbSys.setListIndex(0);
    f->GetPic(0);
    f->cmdPaste.userClick();
    EXPECT_EQ(f->cmbSys.listIndex(), 25);
    EXPECT_EQ(copy(1), u"&H80000018");
    expectColour({0xFF, 0xFF, 0xE1});
}

TEST_F(Clipboard, HugeAndStrangeTextsAreSafe) {
    constexpr size_t kMegabyte = 1 << 20;
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> unit(0, 0xFFFF);
    std::u16string junk(kMegabyte, u'\0');
    for (char16_t& c : junk) c = static_cast<char16_t>(unit(rng));

    const std::u16string digits(kMegabyte, u'7');
    const std::vector<std::u16string> texts = {
        digits,
        junk,
        u"#" + junk,
        u"RGB(" + digits + u")",
        u"RGB(" + digits + u"," + digits + u"," + digits + u")",
        u"RGB(" + std::u16string(kMegabyte, u',') + u")",
        u"&H" + std::u16string(kMegabyte, u'0') + u"FF",
        u"&H8" + junk + u"0F",
        u"QBColor(" + junk,
        u"v" + junk,
        std::u16string(kMegabyte, u' ') + u"#FF8000" + std::u16string(kMegabyte, u' '),
        std::u16string(kMegabyte, u'&'),
        std::u16string(u"#\xD800\xDC00\xDFFF\xD83D"),
        std::u16string(u"R\xD800GB(1,2,3)"),
        std::u16string(u"\xFEFF#FF8000"),
        std::u16string(1, u'\0'),
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(show(t.substr(0, 16)) + " (" + std::to_string(t.size()) + " units)");
        paste(t);
        expectConsistent();
        EXPECT_LE(plat.messages.size(), 1u);
        plat.messages.clear();
    }
    // Leading zeros and spaces do not hide the value.
    paste(u"&H" + std::u16string(kMegabyte, u'0') + u"FF");
    expectColour({255, 0, 0});
    paste(std::u16string(kMegabyte, u' ') + u"#FF8000" + std::u16string(kMegabyte, u' '));
    expectColour({255, 128, 0});
}

TEST_F(Clipboard, ShortRandomTextsKeepTheColourConsistent) {
    // Texts built from the characters the notations use, to reach every branch with
    // near-miss inputs.
    const std::u16string alphabet = u"RrGgBb(),&Hh8Qq0123456789vVbBlLuUeE#FfAa -.\r\nあ\xD800";
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<size_t> length(0, 14);
    for (int n = 0; n < 3000; ++n) {
        std::u16string t;
        const size_t len = length(rng);
        for (size_t i = 0; i < len; ++i) t += alphabet[pick(rng)];
        SCOPED_TRACE(show(t));
        paste(t);
        expectConsistent();
        ASSERT_LE(plat.messages.size(), 1u);
        plat.messages.clear();
        if (HasFailure()) break;
    }
}

TEST_F(Clipboard, OpenPaletteWithSyncOffFollowsWholeColourPastesOnly) {
    CountingView field;
    pal().picPal.attachView(&field);
    f->mnuVisPal_Click();
    ASSERT_TRUE(f->mnuVisPal.checked());
    ASSERT_EQ(pal().chkRefresh.value(), 0);
    ASSERT_TRUE(pal().optChk[0].value());  // red is the fixed channel

    struct Step {
        std::u16string clip;
        int renders;  // palette renders the paste causes
        int kosa;     // the palette's fixed-channel value afterwards
    };
    const std::vector<Step> steps = {
        {u"#FF8000", 1, 255},     {u"RGB(7,8,9)", 1, 7},
        {u"#FF80", 0, 7},          // refused: nothing reaches the palette
        {u"&H80000005", 1, 255},   // through the list's handler, once
        {u"&H80000005", 0, 255},   // same entry: no handler, no refresh
        {u"QBColor(12)", 1, 255},  // leaves system-colour mode, then refreshes
        {u"vbBlue", 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(show(s.clip));
        field.repaints = 0;
        paste(s.clip);
        EXPECT_EQ(field.repaints, s.renders);
        EXPECT_EQ(pal().Kosa, s.kosa);
        plat.messages.clear();
    }
    pal().picPal.attachView(nullptr);
}
