// The system colour list and the swatch as the colour resolver.
#include <gtest/gtest.h>

#include "color/colortext.h"
#include "support/app_fixture.h"

namespace {

using SystemColours = AppFixture;

TEST_F(SystemColours, ListHoldsTheEntriesInOrder) {
    const auto& items = f->cmbSys.items();
    ASSERT_EQ(items.size(), 26u);
    EXPECT_EQ(items[0], u"非システムカラー");
    EXPECT_EQ(items[16], u"ボタンの表面");
    EXPECT_EQ(items[22], u"ボタンの影（濃）");
    EXPECT_EQ(items[23], u"ボタンの影（淡）");
    EXPECT_EQ(items[25], u"ツールヒント");
}

TEST_F(SystemColours, AnEntryResolvesItsCurrentValueAndShowsItsCode) {
    const struct {
        int entry;
        std::u16string code;
    } rows[] = {{1, u"&H80000000"}, {16, u"&H8000000F"}, {25, u"&H80000018"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        f->cmbSys.userSelect(row.entry);
        const forms::Colour value = plat.sysColours[static_cast<size_t>(row.entry - 1)];
        const int r = value & 0xFF, g = (value >> 8) & 0xFF, b = (value >> 16) & 0xFF;
        EXPECT_TRUE(f->SysMode);
        EXPECT_EQ(f->SysCode, row.code);
        EXPECT_EQ(copy(1), row.code);
        EXPECT_EQ(copy(0), RgbForm(r, g, b));
        EXPECT_EQ(copy(2), HtmlForm(r, g, b));
        EXPECT_EQ(text(0), DecText(static_cast<int64_t>(r)));
        EXPECT_EQ(f->picLook.backColor(), value);
        EXPECT_EQ(f->txtLook.backColor(), value);
        EXPECT_EQ(f->BackStr, row.code);  // the sample remembers the code
        EXPECT_TRUE(f->cmbSys.hasFocus());
    }
}

TEST_F(SystemColours, EntryZeroKeepsTheValuesInThePlainForm) {
    f->cmbSys.userSelect(16);
    f->cmbSys.userSelect(0);
    EXPECT_FALSE(f->SysMode);
    EXPECT_EQ(copy(1), u"&H00C0C0C0");
    EXPECT_EQ(text(0), u"192");
    EXPECT_EQ(f->SysCode, u"&H8000000F");  // kept for later
}

TEST_F(SystemColours, ASystemColourEqualToTheCurrentColourStillSwitchesTheLabel) {
    plat.sysColours[5] = 0x00000000;  // window background as black, the start colour
    f->cmbSys.userSelect(6);
    EXPECT_EQ(copy(1), u"&H80000005");
    EXPECT_EQ(copy(0), u"RGB(0,0,0)");
}

TEST_F(SystemColours, TypingReturnsToEntryZeroBeforeTheDigitArrives) {
    plat.sysColours[15] = PackColor(1, 2, 3);
    f->cmbSys.userSelect(16);
    bool sysModeAtTheDigit = true;
    auto cycle = f->txtCol[0].onChange;
    f->txtCol[0].onChange = [&] {
        if (f->txtCol[0].text() == u"41") sysModeAtTheDigit = f->SysMode;
        cycle();
    };
    type(0, u"4");  // the caret is at 0 after the program's write
    EXPECT_EQ(text(0), u"41");
    EXPECT_FALSE(sysModeAtTheDigit);
    EXPECT_EQ(copy(1), HexForm(41, 2, 3));
}

TEST_F(SystemColours, SwatchClickTurnsTheSystemColourOrdinary) {
    f->picLook.userClick();  // ordinary mode: nothing
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    f->cmbSys.userSelect(14);
    f->picLook.userClick();
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_FALSE(f->SysMode);
    EXPECT_EQ(copy(1), u"&H00800000");  // highlight, 0, 0, 128
}

TEST_F(SystemColours, ALaterThemeChangeIsSeenAtTheNextResolution) {
    f->cmbSys.userSelect(16);
    plat.sysColours[15] = PackColor(10, 20, 30);
    EXPECT_EQ(text(0), u"192");  // resolved once, when chosen
    f->cmbSys.userSelect(17);
    f->cmbSys.userSelect(16);
    EXPECT_EQ(copy(0), u"RGB(10,20,30)");
}

TEST_F(SystemColours, FocusFailureEndsTheHandlerQuietly) {
    // With the window hidden the list cannot take the focus: the handler's last step
    // fails, inside its own trap, after the mode and the views are done.
    f->hide();
    f->cmbSys.userSelect(16);
    EXPECT_TRUE(f->SysMode);
    EXPECT_EQ(copy(1), u"&H8000000F");
    EXPECT_TRUE(plat.messages.empty());
    EXPECT_EQ(plat.beeps, 0);
}

}  // namespace
