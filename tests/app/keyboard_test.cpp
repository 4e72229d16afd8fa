// The program's windows from the keyboard, as every view hands keys to the forms layer:
// the Tab orders of the main window and the palette, the arrows in an option group, the
// step keys in a channel box, the copy labels pressed with Space or Enter, and Esc in
// the palette.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"

namespace {

namespace key = forms::key;

class KeyboardProgram : public AppFixture {
protected:
    static std::string focusOf(const forms::Form& w) { return w.focused() ? w.focused()->name() : "none"; }
    // The focus after each of `n` presses of Tab (with `shift`) in window `w`.
    static std::vector<std::string> walk(forms::Form& w, int n, int16_t shift = 0) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(w.userKeyDown(key::Tab, shift));
            w.userKeyUp(key::Tab, shift);
            out.push_back(focusOf(w));
        }
        return out;
    }
};

TEST_F(KeyboardProgram, TabGoesRoundTheMainWindowAndNeverStaysInTheSampleText) {
    ASSERT_EQ(focusOf(*f), "cmbSys");  // where start-up leaves it
    const std::vector<std::string> forward = {"cmdPaste",  "lblCopy(0)", "lblCopy(1)", "lblCopy(2)",
                                              "cmdEnd",    "txtLook",    "optSel(0)",  "optSel(1)",
                                              "txtCol(0)", "txtCol(1)",  "txtCol(2)",  "cmbSys"};
    EXPECT_EQ(walk(*f, 12), forward);
    EXPECT_EQ(walk(*f, 12, key::Ctrl), forward);
    std::vector<std::string> back(forward.rbegin() + 1, forward.rend());
    back.push_back("cmbSys");
    EXPECT_EQ(walk(*f, 12, key::Shift), back);
}

TEST_F(KeyboardProgram, ThePalettesTabOrderAndItsOptionGroupByTheArrows) {
    f->mnuVisPal.userClick();
    frmPal& p = pal();
    p.userFocus(&p.cmdHide);
    EXPECT_EQ(walk(p, 7), (std::vector<std::string>{"picPal", "picBar", "optChk(0)", "optChk(1)", "optChk(2)",
                                                    "chkRefresh", "cmdHide"}));
    // The arrows choose the fixed channel among the options, round the group.
    f->txtCol[1].setText(u"128");
    p.userFocus(&p.optChk[0]);
    const struct {
        int16_t k;
        int selected;
        const char16_t* bar;
    } steps[] = {
        {key::Down, 1, u"Green"}, {key::Right, 2, u"Blue"}, {key::Down, 0, u"Red"}, {key::Up, 2, u"Blue"}};
    for (const auto& s : steps) {
        EXPECT_TRUE(p.userKeyDown(s.k, 0));
        EXPECT_EQ(p.focused(), &p.optChk[static_cast<size_t>(s.selected)]);
        EXPECT_TRUE(p.optChk[static_cast<size_t>(s.selected)].value());
        EXPECT_EQ(p.lblBar.caption(), s.bar);
    }
    // Esc is the Hide button's.
    EXPECT_TRUE(p.userKeyDown(key::Esc, 0));
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(f->mnuVisPal.checked());
}

TEST_F(KeyboardProgram, StepKeysInAChannelBoxAndArrowsInTheTargetGroup) {
    f->txtCol[0].setFocus();
    const struct {
        int16_t k;
        const char16_t* box;
    } steps[] = {{key::Up, u"1"}, {key::PageUp, u"17"}, {key::Down, u"16"}, {key::PageDown, u"0"}};
    for (const auto& s : steps) {
        EXPECT_TRUE(f->userKeyDown(s.k, 0));
        EXPECT_EQ(text(0), s.box);
    }
    EXPECT_FALSE(f->userKeyDown(key::Left, 0));  // the caret's, in the box
    f->optSel[1].setFocus();
    EXPECT_TRUE(f->userKeyDown(key::Up, 0));
    EXPECT_TRUE(f->optSel[0].value());  // ForeColor: the letters' colour is the target now
    EXPECT_EQ(f->focused(), &f->optSel[0]);
}

TEST_F(KeyboardProgram, SpaceOrEnterOnACopyLabelCopiesItsTextWithThePressedLookWhileHeld) {
    f->txtCol[0].setText(u"255");
    f->txtCol[1].setText(u"128");
    f->cmdPaste.setFocus();
    for (const auto& [press, index] : {std::pair{key::Space, 0}, std::pair{key::Enter, 1}}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(f->userKeyDown(key::Tab, 0));
        const forms::Label& label = f->lblCopy[static_cast<size_t>(index)];
        ASSERT_EQ(f->focused(), &label);
        plat.clipText.reset();
        EXPECT_TRUE(f->userKeyDown(press, 0));
        EXPECT_EQ(plat.clipText, f->CopyText[static_cast<size_t>(index)]);
        EXPECT_EQ(label.backColor(), 0x00FFFFC0);  // pressed
        plat.clipText.reset();
        EXPECT_TRUE(f->userKeyDown(press, 0, true));  // the key's repeat copies nothing
        EXPECT_FALSE(plat.clipText.has_value());
        EXPECT_TRUE(f->userKeyUp(press, 0));
        EXPECT_EQ(label.backColor(), 0x00000000);
    }
    EXPECT_EQ(f->CopyText[1], u"&H000080FF");
}

}  // namespace
