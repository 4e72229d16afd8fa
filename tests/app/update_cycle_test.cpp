// The update cycle and the direct channel editing: typing, the bars and the
// right-button check, on the whole program without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "color/colortext.h"
#include "support/app_fixture.h"
#include "support/counting_view.h"

namespace {

using UpdateCycle = AppFixture;

// Every view of the colour shows Col (the invariant the cycle keeps).
void expectViewsShow(frmColor& f, int r, int g, int b) {
    EXPECT_EQ(f.Col[0], r);
    EXPECT_EQ(f.Col[1], g);
    EXPECT_EQ(f.Col[2], b);
    EXPECT_EQ(f.lblCopy[0].caption(), RgbForm(r, g, b));
    EXPECT_EQ(f.lblCopy[1].caption(), f.SysMode ? f.SysCode : HexForm(r, g, b));
    EXPECT_EQ(f.lblCopy[2].caption(), HtmlForm(r, g, b));
    EXPECT_EQ(f.CopyText[0], f.lblCopy[0].caption());
    EXPECT_EQ(f.picLook.backColor(), PackColor(r, g, b));
    EXPECT_EQ(forms::GetPixel(f.picLook.hDC(), 0, 0), PackColor(r, g, b));
    const int target = f.optSel[0].value() ? f.txtLook.foreColor() : f.txtLook.backColor();
    EXPECT_EQ(target, PackColor(r, g, b));
    EXPECT_EQ(f.optSel[0].value() ? f.ForeStr : f.BackStr, f.lblCopy[1].caption());
}

TEST_F(UpdateCycle, TypingNormalisesTheBox) {
    const struct {
        const char* name;
        std::u16string start;
        int caret;
        std::u16string keys;
        std::u16string text;
        int caretAfter;
        int value;
    } rows[] = {
        {"a leading zero of two characters goes", u"0", 1, u"5", u"5", 1, 5},
        {"three characters keep their zero", u"12", 0, u"0", u"012", 1, 12},
        {"over 255 becomes 255", u"99", 2, u"9", u"255", 0, 255},
        {"deleting every character gives 0", u"7", 1, u"\b", u"0", 1, 0},
        {"two zeros give one", u"0", 1, u"0", u"0", 1, 0},
        {"a letter changes nothing", u"12", 2, u"a", u"12", 2, 12},
        {"Ctrl+V arrives as a character and is dropped", u"12", 2, u"\x16", u"12", 2, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        f->txtCol[0].setText(row.start);
        f->txtCol[0].setSelStart(row.caret);
        type(0, row.keys);
        EXPECT_EQ(text(0), row.text);
        EXPECT_EQ(f->txtCol[0].selStart(), row.caretAfter);
        expectViewsShow(*f, row.value, 0, 0);
        EXPECT_EQ(f->lblCol[0].toolTip(), Hex2(static_cast<int16_t>(row.value)));
    }
}

TEST_F(UpdateCycle, ALetterBeepsAndStillLeavesSystemColourMode) {
    f->cmbSys.setListIndex(16);
    ASSERT_TRUE(f->SysMode);
    const int beeps = plat.beeps;
    const std::u16string before = text(1);
    type(1, u"x");
    EXPECT_EQ(plat.beeps, beeps + 1);
    EXPECT_EQ(text(1), before);
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_FALSE(f->SysMode);
}

TEST_F(UpdateCycle, AValueOver255BuildsTheViewsTwice) {
    CountingView swatch;
    f->picLook.attachView(&swatch);
    f->txtCol[2].setText(u"99");
    swatch.repaints = 0;
    f->txtCol[2].setSelStart(2);
    type(2, u"9");
    EXPECT_EQ(swatch.repaints, 2);  // the nested run and the outer run
    EXPECT_EQ(f->lblCol[2].toolTip(), u"FF");
    expectViewsShow(*f, 0, 0, 255);
    swatch.repaints = 0;
    type(2, u"\b");  // caret at 0 after the program's write: nothing to delete
    f->txtCol[2].setSelStart(3);
    type(2, u"\b");
    EXPECT_EQ(text(2), u"25");
    EXPECT_EQ(swatch.repaints, 1);
    f->picLook.attachView(nullptr);
}

TEST_F(UpdateCycle, WritingTheSameTextRunsNoCycle) {
    CountingView swatch;
    f->picLook.attachView(&swatch);
    f->txtCol[0].setText(u"0");
    f->GetPic(0);
    EXPECT_EQ(swatch.repaints, 0);
    f->picLook.attachView(nullptr);
}

TEST_F(UpdateCycle, BarPositionsGiveChannelValues) {
    const struct {
        float x;
        int value;
        bool leavesSystemMode;
    } rows[] = {
        {7, 0, true},         {14.5f, 0, true},  {15, 1, true},        {22.5f, 1, true},
        {1912.5f, 127, true}, {3810, 254, true}, {3824.5f, 254, true}, {3824.6f, 255, true},
        {0, 0, false},        {-40, 0, false},   {3825, 255, false},   {9000, 255, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        f->txtCol[1].setText(u"77");
        f->cmbSys.setListIndex(5);
        ASSERT_TRUE(f->SysMode);
        f->lblCol[1].userMouseDown(1, 0, row.x, 100);
        EXPECT_EQ(text(1), DecText(static_cast<int64_t>(row.value)));
        EXPECT_EQ(f->Col[1], row.value);
        EXPECT_EQ(f->SysMode, !row.leavesSystemMode);
        f->cmbSys.setListIndex(0);
    }
}

TEST_F(UpdateCycle, DraggingFollowsOnlyWhileAButtonIsHeld) {
    auto& bar = f->lblCol[0];
    bar.userMouseDown(1, 0, 1500, 10);
    EXPECT_EQ(f->Col[0], 100);
    bar.userMouseMove(1, 0, 3000, 10);
    EXPECT_EQ(f->Col[0], 200);
    bar.userMouseMove(1, 0, 5000, 300);  // beyond the end, below the bar
    EXPECT_EQ(f->Col[0], 255);
    bar.userMouseMove(0, 0, 150, 10);  // no button: nothing
    EXPECT_EQ(f->Col[0], 255);
    expectViewsShow(*f, 255, 0, 0);
    // The bar shows the value as a box of 15 twips (one pixel) per unit.
    bar.userMouseDown(2, 0, 150, 10);  // any button
    EXPECT_EQ(f->Col[0], 10);
    const auto& image = f->picCol[0].image();
    EXPECT_NE(image.pixel(9, 8), 0x00C0C0FF);
    EXPECT_EQ(image.pixel(10, 8), 0x00C0C0FF);
}

TEST_F(UpdateCycle, ZeroLeavesTheBarCleared) {
    f->lblCol[2].userMouseDown(1, 0, 600, 10);
    f->lblCol[2].userMouseDown(1, 0, -1, 10);
    for (int x = 0; x < f->picCol[2].image().width(); ++x)
        ASSERT_EQ(f->picCol[2].image().pixel(x, 5), 0x00FFC0C0);
}

TEST_F(UpdateCycle, RightButtonCheckTreatsAChangedValueAsManual) {
    const struct {
        int16_t button;
        bool change;
        bool leavesSystemMode;
    } rows[] = {{2, true, true}, {2, false, false}, {1, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.button << " " << row.change);
        f->txtCol[0].setText(u"5");
        f->cmbSys.setListIndex(3);
        auto& box = f->txtCol[0];
        box.userMouseDown(row.button, 0, 10, 10);
        if (row.change) box.userEdit(u"6", 1);  // a paste from the box's own menu
        box.userMouseUp(row.button, 0, 10, 10);
        EXPECT_EQ(f->SysMode, !row.leavesSystemMode);
        f->cmbSys.setListIndex(0);
    }
}

TEST_F(UpdateCycle, DeleteKeyInSystemColourModeKeepsTheCode) {
    f->cmbSys.setListIndex(16);  // button face, 192, 192, 192
    auto& box = f->txtCol[0];
    box.userEdit(u"12", 2);  // "192" with the 9 deleted: no key press
    EXPECT_TRUE(f->SysMode);
    EXPECT_EQ(copy(1), u"&H8000000F");
    expectViewsShow(*f, 12, 192, 192);
}

TEST_F(UpdateCycle, TheTargetOptionChoosesLettersOrBackground) {
    f->optSel[0].setValue(true);
    f->txtCol[0].setText(u"1");
    f->txtCol[1].setText(u"2");
    f->txtCol[2].setText(u"3");
    EXPECT_EQ(f->txtLook.foreColor(), PackColor(1, 2, 3));
    EXPECT_EQ(f->ForeStr, u"&H00030201");
    const int back = f->txtLook.backColor();
    const auto backStr = f->BackStr;
    f->optSel[1].setValue(true);
    f->txtCol[0].setText(u"9");
    EXPECT_EQ(f->txtLook.backColor(), PackColor(9, f->Col[1], f->Col[2]));
    EXPECT_NE(f->txtLook.backColor(), back);
    EXPECT_NE(f->BackStr, backStr);
}

TEST_F(UpdateCycle, ProgramWritesOfNonDecimalTextsAreRefused) {
    f->txtCol[0].setText(u"40");
    // A first character that is no digit, or no number at all; "0." and "0 " would
    // leave their last character, which is neither.
    for (const char16_t* bad :
         {u" 2", u"-1", u"+1", u"a", u"１", u".5", u"1a", u"1.5.", u"1,5", u"0.", u"0 "}) {
        SCOPED_TRACE(forms::toUtf8(bad));
        EXPECT_THROW(f->txtCol[0].setText(bad), forms::Failure);
        EXPECT_EQ(text(0), u"40");
        expectViewsShow(*f, 40, 0, 0);
    }
    // A huge number is a number: the box takes 255.
    f->txtCol[0].setText(std::u16string(5000, u'9'));
    EXPECT_EQ(text(0), u"255");
    // Green above 255 from a packed colour with high bits set.
    f->GetPic(0x01000000);
    EXPECT_EQ(text(1), u"255");
    expectViewsShow(*f, 0, 255, 0);
}

// A number that begins with a digit is taken as the cycle's steps say: over 255 the box
// becomes "255", otherwise the value is the text rounded halves to even and the text
// stays as written.
TEST_F(UpdateCycle, NumbersThatBeginWithADigitAreTaken) {
    const struct {
        const char16_t* text;
        const char16_t* box;  // the box's text afterwards
        int value;
    } rows[] = {
        {u"2.5", u"2.5", 2},  {u"3.5", u"3.5", 4}, {u"1.5", u"1.5", 2},     {u"254.5", u"254.5", 254},
        {u"10 ", u"10 ", 10}, {u"7.", u"7.", 7},   {u"300.7", u"255", 255}, {u"255.2", u"255", 255},
        {u"0.4", u"0.4", 0},  {u"00", u"0", 0},    {u"&H1", nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(forms::toUtf8(row.text));
        f->txtCol[1].setText(u"40");
        if (!row.box) {
            EXPECT_THROW(f->txtCol[1].setText(row.text), forms::Failure);
            EXPECT_EQ(text(1), u"40");
            continue;
        }
        f->txtCol[1].setText(row.text);
        EXPECT_EQ(text(1), row.box);
        expectViewsShow(*f, f->Col[0], row.value, f->Col[2]);
        EXPECT_EQ(f->lblCol[1].toolTip(), Hex2(static_cast<int16_t>(row.value)));
    }
}

// A negative colour has no channels a box can hold: GetPic fails before the first box
// is written, so the colour stays whole.
TEST_F(UpdateCycle, GetPicOfANegativeColourChangesNoBox) {
    f->GetPic(PackColor(10, 20, 30));
    for (int32_t colour : {int32_t{-1}, static_cast<int32_t>(0xFF000000u), static_cast<int32_t>(0x80000000u),
                           static_cast<int32_t>(0x800000FFu)}) {
        SCOPED_TRACE(colour);
        EXPECT_THROW(f->GetPic(colour), forms::Failure);
        expectViewsShow(*f, 10, 20, 30);
    }
}

// The contrast of two colours by the WCAG rule (relative luminance of sRGB).
double contrast(forms::Colour a, forms::Colour b) {
    const auto luminance = [](forms::Colour c) {
        const auto lin = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c & 0xFF) + 0.7152 * lin((c >> 8) & 0xFF) + 0.0722 * lin((c >> 16) & 0xFF);
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(UpdateCycle, EveryBarShowsItsValueInOneBoxThatKeepsItsCaptionReadable) {
    // The three channel bars and the palette bar, at every value: each pixel under the
    // caption is the bar's fore colour (the value's box) or its back colour, and the
    // caption stands out from both by 4.5:1 at least. Green's designed colours allow
    // no more than 3.74:1 on its box (4.48:1 on its back), whichever box is drawn.
    const double least[3] = {4.5, 3.7, 4.5};
    f->mnuVisPal_Click();
    pal().chkRefresh.userClick();
    ASSERT_EQ(pal().chkRefresh.value(), 1);
    for (size_t k = 0; k < 3; ++k) {
        pal().optChk[k].userClick();
        forms::PictureBox* const bars[2] = {&f->picCol[k], &pal().picBar};
        const forms::Label* const captions[2] = {&f->lblCol[k], &pal().lblBar};
        for (int v = 0; v < 256; ++v) {
            f->txtCol[k].setText(DecText(v));
            for (int b = 0; b < 2; ++b) {
                SCOPED_TRACE(testing::Message()
                             << "channel " << k << (b ? " palette bar" : " bar") << " value " << v);
                const forms::Surface& img = bars[b]->image();
                const forms::Colour fore = forms::resolveColour(bars[b]->foreColor());
                const forms::Colour back = forms::resolveColour(bars[b]->backColor());
                const forms::Colour text = forms::resolveColour(captions[b]->foreColor());
                for (int x = 0; x < img.width(); ++x) {
                    for (int y : {1, img.height() / 2, img.height() - 2}) {
                        const forms::Colour c = img.pixel(x, y);
                        ASSERT_TRUE(c == fore || c == back) << x << "," << y << ": " << std::hex << c;
                        ASSERT_GE(contrast(text, c), least[k]) << x << "," << y;
                    }
                }
            }
        }
    }
}

}  // namespace
