// The sample text's target choice and its Edit commands, on the whole program: what the
// editor, the copy labels, the sample's colours and the stored colour texts show after
// each command, and which commands refresh an open palette.
#include <functional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "support/app_fixture.h"
#include "support/counting_view.h"

namespace {

constexpr forms::Colour kPaleCyan = 0x00FFFFC0;
constexpr forms::Colour kButtonFace = static_cast<forms::Colour>(0x8000000F);

class SampleTest : public AppFixture {
protected:
    void expectEditor(const char* r, const char* g, const char* b) {
        EXPECT_EQ(text(0), forms::fromUtf8(r));
        EXPECT_EQ(text(1), forms::fromUtf8(g));
        EXPECT_EQ(text(2), forms::fromUtf8(b));
    }
    void expectStored(const std::u16string& fore, const std::u16string& back) {
        EXPECT_EQ(f->ForeStr, fore);
        EXPECT_EQ(f->BackStr, back);
    }
    void expectSample(forms::Colour fore, forms::Colour back) {
        EXPECT_EQ(f->txtLook.foreColor(), fore);
        EXPECT_EQ(f->txtLook.backColor(), back);
    }
};

TEST_F(SampleTest, StartStateTargetsTheBackColour) {
    EXPECT_TRUE(f->optSel[1].value());
    EXPECT_FALSE(f->optSel[0].value());
    expectEditor("0", "0", "0");
    expectSample(kPaleCyan, 0x00000000);
    expectStored(u"&H00FFFFC0", u"&H00000000");
}

TEST_F(SampleTest, SelectingForeColorLoadsTheTextColourIntoTheEditor) {
    f->optSel[0].userClick();
    ASSERT_TRUE(f->optSel[0].value());
    EXPECT_FALSE(f->optSel[1].value());
    expectEditor("192", "255", "255");
    EXPECT_EQ(copy(0), u"RGB(192,255,255)");
    EXPECT_EQ(copy(1), u"&H00FFFFC0");
    EXPECT_EQ(copy(2), u"#C0FFFF");
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_FALSE(f->SysMode);
    expectSample(kPaleCyan, 0x00000000);
    expectStored(u"&H00FFFFC0", u"&H00000000");

    // And back: the editor shows the back colour again.
    f->optSel[1].userClick();
    expectEditor("0", "0", "0");
    EXPECT_EQ(copy(1), u"&H00000000");
}

TEST_F(SampleTest, SelectingATargetHoldingASystemCodeEntersSystemColourMode) {
    f->cmbSys.userSelect(16);  // back colour becomes button face, stored as its code
    ASSERT_EQ(f->BackStr, u"&H8000000F");
    f->optSel[0].userClick();  // the text colour is a plain colour: mode ends
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_FALSE(f->SysMode);
    EXPECT_EQ(copy(1), u"&H00FFFFC0");
    EXPECT_EQ(f->ForeStr, u"&H00FFFFC0");

    plat.sysColours[15] = 0x00102030;  // the scheme changed meanwhile
    f->optSel[1].userClick();
    EXPECT_EQ(f->cmbSys.listIndex(), 16);
    EXPECT_TRUE(f->SysMode);
    expectEditor("48", "32", "16");
    EXPECT_EQ(copy(1), u"&H8000000F");
    EXPECT_EQ(f->BackStr, u"&H8000000F");
}

// Both targets hold the same system code while a channel was edited away from its value
// with Delete: choosing the other target again resolves the code to the colour the
// editor already shows, so no box changes, yet the target must take that colour.
TEST_F(SampleTest, ChoosingATargetAlwaysShowsItInTheEditorsColour) {
    f->cmbSys.userSelect(1);     // scroll bar, 192, 192, 192; BackStr holds its code
    f->mnuEditBack.userClick();  // the letters take the code too
    f->optSel[0].userClick();
    f->txtCol[2].userEdit(u"", 0);  // Delete: blue 0, the code stays the text colour's text
    ASSERT_EQ(f->txtLook.foreColor(), 0x0000C0C0);
    f->optSel[1].userClick();
    f->optSel[0].userClick();
    expectEditor("192", "192", "192");
    EXPECT_EQ(forms::resolveColour(f->txtLook.foreColor()), 0x00C0C0C0);
    EXPECT_EQ(f->ForeStr, u"&H80000000");
    EXPECT_EQ(copy(1), u"&H80000000");
}

// The two fill commands from either target: the command's colour goes to both of the
// sample's colours, and the editor keeps showing the target's (now filled) colour.
struct FillCase {
    const char* name;
    bool backColourBlue128;  // the back colour made 0, 0, 128 before the command
    bool textIsTarget;
    bool fillWithBack;  // "back colour" command, else "text colour"
    const char *r, *g, *b;
    int copyIndex;
    const char16_t* copyText;
    forms::Colour fore, back;
    const char16_t *foreStr, *backStr;
};

class FillTest : public SampleTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, GivesBothColoursTheCommandsColour) {
    const FillCase& c = GetParam();
    if (c.backColourBlue128) {
        f->txtCol[2].setText(u"128");
        ASSERT_EQ(f->BackStr, u"&H00800000");
    }
    if (c.textIsTarget) {
        f->optSel[0].userClick();
        expectEditor("192", "255", "255");
    }
    (c.fillWithBack ? f->mnuEditBack : f->mnuEditFore).userClick();
    expectEditor(c.r, c.g, c.b);
    EXPECT_EQ(copy(c.copyIndex), c.copyText);
    expectSample(c.fore, c.back);
    expectStored(c.foreStr, c.backStr);
    EXPECT_TRUE(f->optSel[c.textIsTarget ? 0 : 1].value());
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(
        // black letters on black
        FillCase{"BackColourWhileTheBackIsTheTarget", false, false, true, "0", "0", "0", 1, u"&H00000000",
                 0x00000000, 0x00000000, u"&H00000000", u"&H00000000"},
        FillCase{"BackColourWhileTheTextIsTheTarget", true, true, true, "0", "0", "128", 0, u"RGB(0,0,128)",
                 0x00800000, 0x00800000, u"&H00800000", u"&H00800000"},
        FillCase{"TextColourWhileTheBackIsTheTarget", false, false, false, "192", "255", "255", 1,
                 u"&H00FFFFC0", kPaleCyan, kPaleCyan, u"&H00FFFFC0", u"&H00FFFFC0"}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(SampleTest, SwapFromStartAndSwapBack) {
    f->mnuEditSwap.userClick();
    expectSample(0x00000000, kPaleCyan);  // black letters on pale cyan
    expectEditor("192", "255", "255");
    expectStored(u"&H00000000", u"&H00FFFFC0");
    EXPECT_TRUE(f->optSel[1].value());
    EXPECT_EQ(f->cmbSys.listIndex(), 0);

    f->mnuEditSwap.userClick();
    expectSample(kPaleCyan, 0x00000000);
    expectEditor("0", "0", "0");
    expectStored(u"&H00FFFFC0", u"&H00000000");
    EXPECT_TRUE(f->optSel[1].value());
}

TEST_F(SampleTest, SwapWithTheTextAsTargetAndASystemCodeAsBackColour) {
    f->cmbSys.userSelect(16);
    f->optSel[0].userClick();
    ASSERT_EQ(f->BackStr, u"&H8000000F");
    ASSERT_EQ(f->ForeStr, u"&H00FFFFC0");

    f->mnuEditSwap.userClick();
    EXPECT_EQ(f->cmbSys.listIndex(), 16);
    EXPECT_TRUE(f->SysMode);
    EXPECT_EQ(copy(1), u"&H8000000F");
    expectStored(u"&H8000000F", u"&H00FFFFC0");
    const forms::Colour face = plat.sysColours[15];
    EXPECT_EQ(f->txtLook.foreColor(), face);  // the editor's plain colour
    EXPECT_EQ(f->txtLook.backColor(), kPaleCyan);
    const auto r = face & 0xFF, g = (face >> 8) & 0xFF, b = (face >> 16) & 0xFF;
    EXPECT_EQ(text(0), forms::fromUtf8(std::to_string(r)));
    EXPECT_EQ(text(1), forms::fromUtf8(std::to_string(g)));
    EXPECT_EQ(text(2), forms::fromUtf8(std::to_string(b)));
    EXPECT_TRUE(f->optSel[0].value());
}

TEST_F(SampleTest, FillWithASystemCodeKeepsTheCodeInTheSample) {
    f->optSel[0].userClick();
    f->cmbSys.userSelect(16);
    ASSERT_EQ(f->ForeStr, u"&H8000000F");

    f->mnuEditFore.userClick();
    EXPECT_EQ(f->txtLook.backColor(), kButtonFace);  // the code, not its value
    expectStored(u"&H8000000F", u"&H8000000F");
    EXPECT_TRUE(f->SysMode);
    EXPECT_EQ(f->cmbSys.listIndex(), 16);

    // Painted in the scheme's current value, which follows a change of the scheme.
    EXPECT_EQ(forms::resolveColour(f->txtLook.backColor()), plat.sysColours[15]);
    plat.sysColours[15] = 0x00336699;
    EXPECT_EQ(f->txtLook.backColor(), kButtonFace);
    EXPECT_EQ(forms::resolveColour(f->txtLook.backColor()), 0x00336699);
}

TEST_F(SampleTest, ClearKeepsBothColours) {
    f->mnuEditSwap.userClick();
    f->mnuEditCls.userClick();
    EXPECT_EQ(f->txtLook.text(), u"");
    expectSample(0x00000000, kPaleCyan);
    expectStored(u"&H00000000", u"&H00FFFFC0");
    expectEditor("192", "255", "255");

    ASSERT_TRUE(f->txtLook.userEdit(u"abc", 3));
    EXPECT_EQ(f->txtLook.text(), u"abc");
    expectSample(0x00000000, kPaleCyan);
}

TEST_F(SampleTest, StartAndResetTexts) {
    const std::u16string credit(kCreditLine);
    EXPECT_EQ(f->txtLook.text(), u" Velmora Ver.1.32\r\n" + credit + u"\r\n");

    f->mnuEditDefault.userClick();
    EXPECT_EQ(f->txtLook.text(), u" Velmora Ver1.32\r\n" + credit);
    EXPECT_NE(f->txtLook.text().substr(f->txtLook.text().size() - 2), u"\r\n");
}

TEST_F(SampleTest, ResetRestoresTheStartStateFromAnyTarget) {
    struct Row {
        const char* name;
        std::function<void(frmColor&)> prepare;
    };
    const std::vector<Row> rows = {
        {"back target, plain colour", [](frmColor& t) { t.txtCol[1].setText(u"77"); }},
        {"text target, plain colour",
         [](frmColor& t) {
             t.optSel[0].userClick();
             t.txtCol[0].setText(u"5");
         }},
        {"text target, system colour",
         [](frmColor& t) {
             t.optSel[0].userClick();
             t.cmbSys.userSelect(6);
         }},
        // The reset's own return to entry 0 is what ends system-colour mode here: the
        // target does not change, so no option click reloads the editor first.
        {"back target, system colour", [](frmColor& t) { t.cmbSys.userSelect(16); }},
        {"back target, system colour after a swap",
         [](frmColor& t) {
             t.cmbSys.userSelect(16);
             t.mnuEditSwap.userClick();
             t.mnuEditCls.userClick();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        stop();
        start();
        row.prepare(*f);
        f->mnuEditDefault.userClick();
        EXPECT_TRUE(f->optSel[1].value());
        EXPECT_FALSE(f->optSel[0].value());
        expectEditor("0", "0", "0");
        expectSample(kPaleCyan, 0x00000000);
        expectStored(u"&H00FFFFC0", u"&H00000000");
        EXPECT_EQ(f->cmbSys.listIndex(), 0);
        EXPECT_FALSE(f->SysMode);
        EXPECT_EQ(copy(0), u"RGB(0,0,0)");
        EXPECT_EQ(copy(1), u"&H00000000");
        EXPECT_EQ(f->txtLook.text(), ResetSampleText());
    }
}

TEST_F(SampleTest, ResetSwitchesThePaletteToRed) {
    f->txtCol[0].setText(u"200");
    pal().optChk[2].userClick();
    ASSERT_TRUE(pal().optChk[2].value());

    f->mnuEditDefault.userClick();
    EXPECT_TRUE(pal().optChk[0].value());
    EXPECT_FALSE(pal().optChk[2].value());
    // optChk_Click(0) has recoloured the bar and read the red box (0 after the reset),
    // although the palette is closed.
    EXPECT_EQ(pal().lblBar.caption(), u"Red");
    EXPECT_EQ(pal().lblBar.foreColor(), 0x00000080);
    EXPECT_EQ(pal().picBar.foreColor(), 0x008080FF);
    EXPECT_EQ(pal().picBar.backColor(), 0x00C0C0FF);
    EXPECT_EQ(pal().Kosa, 0);
}

// Whole-colour changes of the sample reach an open palette through ColToPal(0) even
// with sync off; commands that leave the editor alone do not render it.
TEST_F(SampleTest, SampleCommandsRefreshAnOpenPaletteWithSyncOff) {
    struct Row {
        const char* name;
        std::function<void(frmColor&)> prepare;
        std::function<void(frmColor&)> act;
        bool renders;
    };
    auto none = [](frmColor&) {};
    const std::vector<Row> rows = {
        {"select ForeColor", none, [](frmColor& t) { t.optSel[0].userClick(); }, true},
        // The fixed channel (red) keeps its value 0: only mode 0 can render here.
        {"select BackColor", [](frmColor& t) { t.optSel[0].userClick(); },
         [](frmColor& t) {
             t.txtCol[0].setText(u"0");
             t.optSel[1].userClick();
         },
         true},
        {"fill with text colour, back target", none, [](frmColor& t) { t.mnuEditFore.userClick(); }, true},
        {"fill with text colour, text target", [](frmColor& t) { t.optSel[0].userClick(); },
         [](frmColor& t) { t.mnuEditFore.userClick(); }, false},
        {"fill with back colour, text target", [](frmColor& t) { t.optSel[0].userClick(); },
         [](frmColor& t) { t.mnuEditBack.userClick(); }, true},
        {"fill with back colour, back target", none, [](frmColor& t) { t.mnuEditBack.userClick(); }, false},
        {"swap", none, [](frmColor& t) { t.mnuEditSwap.userClick(); }, true},
        {"reset", none, [](frmColor& t) { t.mnuEditDefault.userClick(); }, true},
        {"clear", none, [](frmColor& t) { t.mnuEditCls.userClick(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        stop();
        start();
        row.prepare(*f);
        f->mnuVisPal_Click();
        ASSERT_TRUE(f->mnuVisPal.checked());
        ASSERT_EQ(pal().chkRefresh.value(), 0);
        CountingView view;
        pal().picPal.attachView(&view);
        row.act(*f);
        pal().picPal.attachView(nullptr);
        if (row.renders)
            EXPECT_GT(view.repaints, 0);
        else
            EXPECT_EQ(view.repaints, 0);
    }
}

}  // namespace
