// The hue window on the headless program: opened from the View menu, it shows the
// current colour in both models; a change in it is a whole-colour change of the main
// window (the palette, the copy labels and the system list follow), and every change of
// the main window comes back; its keys, bars and access keys; the contrast of the sample.
#include <gtest/gtest.h>

#include <string>

#include "color/colortext.h"
#include "color/contrast.h"
#include "color/hue.h"
#include "hsl/frmHsl.h"
#include "support/app_fixture.h"

namespace {

namespace key = forms::key;

class HslTest : public AppFixture {
protected:
    frmHsl& hsl() { return *f->Hsl; }
    void open() {
        if (!f->mnuVisHsl.checked()) f->mnuVisHsl.userClick();
    }
    // The user selects a box's text and types `keys` over it.
    static void fill(forms::TextBox& box, std::u16string_view keys) {
        box.form()->userFocus(&box);
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(box.text().size()));
        for (char16_t c : keys) box.userType(c);
    }
    void setMain(int r, int g, int b) {
        const int v[3] = {r, g, b};
        for (size_t k = 0; k < 3; ++k) fill(f->txtCol[k], DecText(int64_t{v[k]}));
    }
    std::u16string boxes(int m) {
        return hsl().Box(m, 0).text() + u"," + hsl().Box(m, 1).text() + u"," + hsl().Box(m, 2).text();
    }
    // The boxes' texts of the triples that name the main window's colour.
    std::u16string named(int m) {
        const auto& c = f->Col;
        if (m == 0) {
            const Hsl n = HslNaming(c[0], c[1], c[2]);
            return DecText(n.hue) + u"," + DecText(n.saturation) + u"," + DecText(n.lightness);
        }
        const Hsv n = HsvNaming(c[0], c[1], c[2]);
        return DecText(n.hue) + u"," + DecText(n.saturation) + u"," + DecText(n.value);
    }
    std::u16string mainColour() { return f->lblCopy[0].caption(); }
};

TEST_F(HslTest, OpensFromTheViewMenuBelowTheMainWindowWithTheColourInBothModels) {
    setMain(255, 128, 0);
    EXPECT_FALSE(hsl().loaded());  // not made until it is first opened
    open();
    EXPECT_TRUE(hsl().isVisible());
    EXPECT_TRUE(f->mnuVisHsl.checked());
    // Below the main window where that is on the screen, else beside it on the left
    // (the headless screen is 768 pixels high, the main window centred on it).
    const auto [sw, sh] = plat.screenSizeTwips();
    EXPECT_EQ(hsl().left() + hsl().width(), f->left());
    EXPECT_EQ(hsl().top(), f->top());
    EXPECT_GE(hsl().left(), 0);
    EXPECT_LE(hsl().top() + hsl().height(), sh);
    (void)sw;
    EXPECT_EQ(boxes(0), u"30,100,50");
    EXPECT_EQ(boxes(1), u"30,100,100");

    // Minimised and restored with the main window, as the palette is.
    f->userMinimize();
    EXPECT_FALSE(hsl().isVisible());
    f->userRestore();
    EXPECT_TRUE(hsl().isVisible());

    // The close button, Esc and the close box hide it; the menu opens it again, and
    // closes it when it is open.
    hsl().cmdClose.userClick();
    EXPECT_FALSE(hsl().isVisible());
    EXPECT_FALSE(f->mnuVisHsl.checked());
    open();
    hsl().userKeyDown(key::Esc, 0);
    EXPECT_FALSE(hsl().isVisible());
    open();
    hsl().userClose();
    EXPECT_TRUE(hsl().loaded());
    EXPECT_FALSE(hsl().isVisible());
    EXPECT_FALSE(f->mnuVisHsl.checked());
    open();
    f->mnuVisHsl.userClick();
    EXPECT_FALSE(hsl().isVisible());

    // The program's end unloads it.
    f->unload();
    EXPECT_FALSE(hsl().loaded());
}

// Typing here is a whole-colour change there: the copy labels, the swatch, the system
// list (back to entry 0) and a palette whose sync is off, which only whole-colour
// changes reach.
TEST_F(HslTest, ATypedValueIsAWholeColourChangeOfTheMainWindow) {
    f->mnuVisPal.userClick();
    pal().optChk[1].userClick();  // green fixed
    ASSERT_EQ(pal().chkRefresh.value(), 0);
    f->cmbSys.setListIndex(14);  // highlight: navy in the classic scheme, system-colour mode
    ASSERT_EQ(mainColour(), u"RGB(0,0,128)");
    ASSERT_EQ(f->lblCopy[1].caption(), u"&H8000000D");
    open();
    EXPECT_EQ(boxes(0), u"240,100,25");

    fill(hsl().txtHsl[0], u"120");
    EXPECT_EQ(mainColour(), u"RGB(0,128,0)");  // 127.5 to the even 128
    EXPECT_EQ(f->lblCopy[1].caption(), u"&H00008000");
    EXPECT_EQ(f->lblCopy[2].caption(), u"#008000");
    EXPECT_EQ(f->picLook.backColor(), PackColor(0, 128, 0));
    EXPECT_EQ(f->txtLook.backColor(), PackColor(0, 128, 0));  // the sample's target
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_EQ(pal().Kosa, 128);  // the whole-colour rule read the fixed channel again
    // The boxes keep what was typed; the other model names the new colour.
    EXPECT_EQ(boxes(0), u"120,100,25");
    EXPECT_EQ(boxes(1), u"120,100,50");

    fill(hsl().txtHsv[2], u"100");
    EXPECT_EQ(mainColour(), u"RGB(0,255,0)");
    EXPECT_EQ(boxes(1), u"120,100,100");
    EXPECT_EQ(boxes(0), u"120,100,50");

    // Beyond the largest value a box holds its largest; a leading zero goes.
    fill(hsl().txtHsl[0], u"400");
    EXPECT_EQ(hsl().txtHsl[0].text(), u"359");
    fill(hsl().txtHsl[1], u"05");
    EXPECT_EQ(hsl().txtHsl[1].text(), u"5");
    EXPECT_EQ(boxes(0), u"359,5,50");

    // Only digits reach a box.
    fill(hsl().txtHsl[2], u"4x");
    EXPECT_EQ(hsl().txtHsl[2].text(), u"4");
    EXPECT_EQ(boxes(0), u"359,5,4");
    EXPECT_GE(plat.beeps, 1);
}

TEST_F(HslTest, EveryChangeOfTheMainWindowComesBack) {
    open();
    setMain(51, 102, 153);
    EXPECT_EQ(boxes(0), u"210,50,40");
    EXPECT_EQ(boxes(1), named(1));
    // A press at the end of the red bar, a paste, the sample's other colour loaded.
    f->lblCol[0].userMouseDown(1, 0, 3825, 0);
    EXPECT_EQ(mainColour(), u"RGB(255,102,153)");
    EXPECT_EQ(boxes(0), named(0));
    EXPECT_EQ(boxes(1), named(1));
    plat.clipboardSetText(u"#FF8000");
    f->cmdPaste.userClick();
    EXPECT_EQ(boxes(0), u"30,100,50");
    f->optSel[0].userClick();  // the letters, pale cyan, become the target
    EXPECT_EQ(mainColour(), u"RGB(192,255,255)");
    EXPECT_EQ(boxes(0), named(0));
    EXPECT_EQ(boxes(1), named(1));
}

// Boxes that still give the main window's colour keep what they hold: a hue typed on a
// grey stays, though the grey's own hue is 0; once the colour changes they name it.
TEST_F(HslTest, BoxesThatStillGiveTheColourKeepWhatTheyHold) {
    open();
    fill(hsl().txtHsl[2], u"50");
    fill(hsl().txtHsl[1], u"0");
    fill(hsl().txtHsl[0], u"200");
    EXPECT_EQ(mainColour(), u"RGB(128,128,128)");
    EXPECT_EQ(boxes(0), u"200,0,50");
    EXPECT_EQ(boxes(1), u"0,0,50");
    setMain(10, 20, 30);
    EXPECT_EQ(boxes(0), named(0));
    EXPECT_EQ(boxes(1), named(1));
}

TEST_F(HslTest, StepKeysAndBars) {
    open();
    forms::TextBox& hue = hsl().txtHsl[0];
    hsl().userFocus(&hue);
    fill(hue, u"359");
    EXPECT_TRUE(hsl().userKeyDown(key::Up, 0));
    EXPECT_EQ(hue.text(), u"0");  // the hue goes round
    hsl().userKeyDown(key::Down, 0);
    EXPECT_EQ(hue.text(), u"359");
    forms::TextBox& sat = hsl().txtHsv[1];
    fill(sat, u"95");
    hsl().userKeyDown(key::PageUp, 0);
    EXPECT_EQ(sat.text(), u"100");
    hsl().userKeyDown(key::PageUp, 0);
    EXPECT_EQ(sat.text(), u"100");  // the others stop at their ends
    fill(sat, u"5");
    hsl().userKeyDown(key::PageDown, 0);
    EXPECT_EQ(sat.text(), u"0");
    EXPECT_FALSE(hsl().userKeyDown(key::Up, key::Shift));  // Shift+Up selects, as ever

    // A bar: its pixel 0 is 0, its pixel 209 the largest; a drag follows with a button
    // held, and the mark stands at the value.
    forms::PictureBox& bar = hsl().picHsl[0];
    bar.userMouseDown(1, 0, 209, 8);
    EXPECT_EQ(hue.text(), u"359");
    bar.userMouseMove(1, 0, 105, 8);
    EXPECT_EQ(hue.text(), u"180");
    bar.userMouseMove(0, 0, 30, 8);
    EXPECT_EQ(hue.text(), u"180");
    bar.userMouseMove(1, 0, 400, 8);
    EXPECT_EQ(hue.text(), u"359");
    forms::PictureBox& light = hsl().picHsl[2];
    light.userMouseDown(1, 0, 104, 8);
    EXPECT_EQ(hsl().txtHsl[2].text(), u"50");
    const forms::Surface& img = light.image();
    const int mark = 104;  // 50 of 100 over 209 pixels: 104.5, to the even 104
    EXPECT_EQ(img.pixel(mark, 5), 0x00000000);
    EXPECT_EQ(img.pixel(mark - 1, 5), 0x00FFFFFF);
    EXPECT_EQ(img.pixel(mark + 1, 5), 0x00FFFFFF);
    // Away from the mark the lightness bar runs from black to white through the colour.
    EXPECT_EQ(img.pixel(0, 5), 0x00000000);
    EXPECT_EQ(img.pixel(209, 5), 0x00FFFFFF);
}

TEST_F(HslTest, TabOrderAndAccessKeys) {
    open();
    std::vector<std::string> order;
    for (const forms::Control* c : hsl().tabOrder()) order.push_back(c->name());
    EXPECT_EQ(order, (std::vector<std::string>{"txtHsl(0)", "txtHsl(1)", "txtHsl(2)", "txtHsv(0)",
                                               "txtHsv(1)", "txtHsv(2)", "lblRatio", "cmdClose"}));
    const struct {
        char16_t letter;
        const forms::Control* focus;
    } keys[] = {
        {u'H', &hsl().txtHsl[0]}, {u'S', &hsl().txtHsl[1]}, {u'L', &hsl().txtHsl[2]},
        {u'U', &hsl().txtHsv[0]}, {u'A', &hsl().txtHsv[1]}, {u'V', &hsl().txtHsv[2]},
    };
    for (const auto& k : keys) {
        EXPECT_TRUE(hsl().userKeyDown(static_cast<int16_t>(k.letter), key::Alt));
        EXPECT_EQ(hsl().focused(), k.focus) << static_cast<char>(k.letter);
    }
    EXPECT_FALSE(hsl().userKeyDown('Q', key::Alt));  // no control's: left to the menus
    EXPECT_TRUE(hsl().userKeyDown('C', key::Alt));
    EXPECT_FALSE(hsl().isVisible());
}

TEST_F(HslTest, ContrastOfTheSampleFollowsEitherColour) {
    open();
    auto expected = [&] {
        const auto rgb = [](forms::Colour c) {
            c = forms::resolveColour(c);
            return Rgb{c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
        };
        return ContrastText(ContrastRatio(rgb(f->txtLook.foreColor()), rgb(f->txtLook.backColor())));
    };
    // Pale cyan letters on black: 17.6.
    EXPECT_EQ(hsl().lblRatio.caption(), expected());
    EXPECT_EQ(hsl().lblVerdict[0].caption(), u"AA 合格");
    EXPECT_EQ(hsl().lblVerdict[1].caption(), u"AAA 合格");

    // The back colour through the update cycle: #767676 against pale cyan.
    setMain(0x76, 0x76, 0x76);
    EXPECT_EQ(hsl().lblRatio.caption(), expected());
    // Black letters on #777777 (the edit menu's fill changes the letters with no cycle).
    f->optSel[0].userClick();
    setMain(0, 0, 0);
    f->optSel[1].userClick();
    setMain(0x77, 0x77, 0x77);
    EXPECT_EQ(hsl().lblRatio.caption(), u"4.69:1");
    f->optSel[0].userClick();  // the letters are the target now
    f->mnuEditFore_Click();    // the background takes the letters' colour, no cycle runs
    EXPECT_EQ(hsl().lblRatio.caption(), u"1:1");
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(hsl().lblVerdict[i].caption().substr(0, 2), u"AA") << i;
    EXPECT_EQ(hsl().lblVerdict[0].caption(), u"AA 不合格");
    EXPECT_EQ(hsl().lblVerdict[3].caption(), u"AAA 不合格");

    // A system colour as the back keeps its code in the preview and is resolved for the
    // ratio: the button face of the classic scheme, 192,192,192, against black letters.
    f->optSel[1].userClick();
    f->cmbSys.setListIndex(16);
    f->mnuEditSwap_Click();  // letters: the code; back: black
    EXPECT_EQ(hsl().lblPreview.foreColor(), static_cast<forms::Colour>(0x8000000F));
    EXPECT_EQ(hsl().lblRatio.caption(), ContrastText(ContrastRatio({192, 192, 192}, {0, 0, 0})));
    EXPECT_EQ(hsl().lblRatio.caption(), expected());

    // The ratio copies itself, with the pressed look while held.
    const forms::Colour fore = hsl().lblRatio.foreColor();
    hsl().lblRatio.userMouseDown(1, 0, 5, 5);
    EXPECT_EQ(plat.clipboardText(), hsl().lblRatio.caption());
    EXPECT_EQ(hsl().lblRatio.backColor(), fore);
    hsl().lblRatio.userMouseUp(1, 0, 5, 5);
    EXPECT_EQ(hsl().lblRatio.foreColor(), fore);
}

// The sample's back colour as the system colour itself (the fill with the letters'
// colour while that is a code): a new desktop scheme repaints it and the ratio and the
// verdicts follow at once, while the channel values and the codes stay as they were.
TEST_F(HslTest, ASchemeChangeReachesTheContrastOfASampleThatShowsASystemColour) {
    open();
    f->optSel[0].userClick();  // the letters are the target
    f->cmbSys.userSelect(9);   // window text: black in the classic scheme
    f->mnuEditFore_Click();    // the background takes the code itself
    ASSERT_EQ(f->txtLook.backColor(), static_cast<forms::Colour>(0x80000008));
    EXPECT_EQ(hsl().lblRatio.caption(), u"1:1");
    EXPECT_EQ(hsl().lblVerdict[2].caption(), u"AA 不合格");

    plat.sysColours[8] = 0x00FFFFFF;  // a dark scheme: white window text
    forms::Form::userSysColoursChanged();
    EXPECT_EQ(hsl().lblRatio.caption(), u"21:1");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(hsl().lblVerdict[i].caption().substr(i % 2 == 0 ? 3 : 4), u"合格") << i;
    // What the program holds is unchanged: the resolution was taken when the entry was chosen.
    EXPECT_EQ(mainColour(), u"RGB(0,0,0)");
    EXPECT_EQ(f->lblCopy[1].caption(), u"&H80000008");
    EXPECT_EQ(f->ForeStr, u"&H80000008");
    EXPECT_EQ(f->BackStr, u"&H80000008");
    EXPECT_EQ(f->txtLook.foreColor(), 0);
    EXPECT_EQ(hsl().lblPreview.backColor(), static_cast<forms::Colour>(0x80000008));
}

}  // namespace
