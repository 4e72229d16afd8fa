// The additions to the main window on the whole program without a display: the edit
// menu's further notations, the screen pick's whole-colour path, stepping a channel box
// from the keyboard, and the accessible names and values.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>

#include "color/colortext.h"
#include "support/app_fixture.h"

namespace {

using Additions = AppFixture;

constexpr int16_t kUp = 38, kDown = 40, kPageUp = 33, kPageDown = 34;

TEST_F(Additions, OtherFormsMenuSitsAtTheEndOfTheFirstEditGroup) {
    const auto& e = f->mnuedit.entries;
    ASSERT_GE(e.size(), 5u);
    EXPECT_EQ(e[2].item, &f->mnuEditBack);
    EXPECT_EQ(e[3].item, &f->mnuEditOther);
    EXPECT_EQ(e[4].item, &f->mnuEditBar);
    EXPECT_EQ(f->mnuEditOther.caption(), u"その他の形式でコピー(&O)");
    EXPECT_EQ(f->mnuEditOther.entries.size(), 7u);
    // The tooltips tell the 0x literal's byte order against the &H form's.
    for (const forms::MenuItem* m : {&f->mnuEditOther, &f->mnuEditOtherList[4]}) {
        EXPECT_NE(m->toolTip().find(u"0xRRGGBB"), std::u16string::npos);
        EXPECT_NE(m->toolTip().find(u"赤・緑・青"), std::u16string::npos);
        EXPECT_NE(m->toolTip().find(u"&H00BBGGRR"), std::u16string::npos);
    }
    // Every caption of the designed menus is as it was.
    EXPECT_EQ(f->mnuEditBar.caption(), u"-");
    EXPECT_EQ(f->mnuEditCls.caption(), u"テキストのクリア(&C)");
    const auto& v = f->mnuVis.entries;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].item, &f->mnuVisPal);
    EXPECT_EQ(v[1].item, &f->mnuVisPick);
    EXPECT_EQ(v[2].item, &f->mnuVisHsl);  // the hue window, added after the eyedropper
    EXPECT_EQ(f->mnuVisPick.caption(), u"スポイト(&E)");
    EXPECT_FALSE(f->mnuVisPick.checked());
}

TEST_F(Additions, OpeningTheSubMenuShowsTheCurrentColourAndChoosingCopiesIt) {
    f->GetPic(PackColor(255, 128, 0));
    f->mnuEditOther.userOpen();
    const std::u16string expected[7] = {
        u"rgb(255 128 0)", u"rgb(255, 128, 0)", u"hsl(30.1 100% 50%)",
        u"#ff8000",        u"0xFF8000",         u"Color.FromArgb(255, 128, 0)",
        u"255, 128, 0",
    };
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f->mnuEditOtherList[i].caption(), expected[i]);
        plat.clipText.reset();
        plat.clipHasOther = true;
        f->mnuEditOtherList[i].userClick();
        EXPECT_EQ(plat.clipText, expected[i]);
        EXPECT_FALSE(plat.clipHasOther);  // every other format goes
    }
    // The captions follow the colour at the next opening.
    f->txtCol[0].setText(u"9");
    f->mnuEditOther.userOpen();
    EXPECT_EQ(f->mnuEditOtherList[0].caption(), u"rgb(9 128 0)");
}

TEST_F(Additions, InSystemColourModeTheOtherFormsAreTheResolvedColour) {
    f->cmbSys.userSelect(16);  // button face, 192, 192, 192 on the classic scheme
    ASSERT_TRUE(f->SysMode);
    EXPECT_EQ(copy(1), u"&H8000000F");
    f->mnuEditOther.userOpen();
    EXPECT_EQ(f->mnuEditOtherList[3].caption(), u"#c0c0c0");
    f->mnuEditOtherList[4].userClick();
    EXPECT_EQ(plat.clipText, u"0xC0C0C0");
}

TEST_F(Additions, ALockedClipboardCostsABeepAndNothingElse) {
    plat.clipLocked = true;
    const int beeps = plat.beeps;
    f->mnuEditOtherList[0].userClick();
    EXPECT_EQ(plat.beeps, beeps + 1);
}

// ---- the screen pick ----

// Counts each box's Change runs while it lives, and puts the boxes' own handlers back when
// it goes, so no handler outlives the counter it counts into.
struct ChangeCounter {
    explicit ChangeCounter(frmColor& f) : form(f) {
        for (size_t k = 0; k < 3; ++k) {
            originals[k] = f.txtCol[k].onChange;
            f.txtCol[k].onChange = [this, k] {
                ++runs[k];
                originals[k]();
            };
        }
    }
    ~ChangeCounter() {
        for (size_t k = 0; k < 3; ++k) form.txtCol[k].onChange = originals[k];
    }
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;
    frmColor& form;
    std::array<std::function<void()>, 3> originals;
    std::array<int, 3> runs{};
};

TEST_F(Additions, APickedColourIsLoadedAsAWholeColour) {
    plat.onPick = [](const std::function<void(forms::Colour)>& picked) { picked(PackColor(10, 0, 200)); };
    f->mnuVis.userOpen();
    EXPECT_TRUE(f->mnuVisPick.enabled());
    EXPECT_TRUE(f->mnuVisPick.toolTip().empty());
    // With the palette open and sync off only a whole-colour change reaches it.
    f->mnuVisPal.userClick();
    ASSERT_EQ(pal().chkRefresh.value(), 0);
    ChangeCounter counter(*f);
    f->mnuVisPick.userClick();
    EXPECT_EQ(plat.picks, 1);
    EXPECT_EQ(counter.runs, (std::array<int, 3>{1, 0, 1}));  // green stayed 0
    EXPECT_EQ(copy(0), u"RGB(10,0,200)");
    EXPECT_EQ(copy(1), u"&H00C8000A");
    EXPECT_EQ(copy(2), u"#0A00C8");
    EXPECT_EQ(pal().Kosa, 10);  // ColToPal(0) refreshed the open palette
    EXPECT_EQ(f->picLook.backColor(), PackColor(10, 0, 200));
}

TEST_F(Additions, APickLeavesSystemColourMode) {
    f->cmbSys.userSelect(16);
    ASSERT_TRUE(f->SysMode);
    plat.onPick = [](const std::function<void(forms::Colour)>& picked) { picked(PackColor(1, 2, 3)); };
    f->mnuVisPick.userClick();
    EXPECT_FALSE(f->SysMode);
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_EQ(copy(1), u"&H00030201");
}

TEST_F(Additions, ACancelledPickChangesNothing) {
    f->GetPic(PackColor(5, 6, 7));
    plat.onPick = nullptr;  // the user pressed Esc
    f->mnuVisPick.userClick();
    EXPECT_EQ(plat.picks, 1);
    EXPECT_EQ(copy(0), u"RGB(5,6,7)");
}

TEST_F(Additions, WhereNoPickCanBeMadeTheItemIsDisabledAndSaysWhy) {
    plat.pickUnavailable = u"画面を読めません。";
    f->mnuVis.userOpen();
    EXPECT_FALSE(f->mnuVisPick.enabled());
    EXPECT_EQ(f->mnuVisPick.toolTip(), u"画面を読めません。");
    plat.pickUnavailable.clear();
    f->mnuVis.userOpen();
    EXPECT_TRUE(f->mnuVisPick.enabled());
}

// ---- channel keys ----

TEST_F(Additions, ArrowAndPageKeysStepTheBoxWithinItsRange) {
    const struct {
        const char16_t* start;
        int16_t key;
        const char16_t* after;
    } rows[] = {
        {u"0", kUp, u"1"},        {u"0", kDown, u"0"},       {u"254", kUp, u"255"},
        {u"255", kUp, u"255"},    {u"100", kPageUp, u"116"}, {u"250", kPageUp, u"255"},
        {u"20", kPageDown, u"4"}, {u"10", kPageDown, u"0"},  {u"128", kDown, u"127"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.start, row.start + std::char_traits<char16_t>::length(row.start)) +
                     " key " + std::to_string(row.key));
        f->txtCol[1].setText(row.start);
        EXPECT_TRUE(f->txtCol[1].userKeyDown(row.key, 0));
        EXPECT_EQ(text(1), row.after);
        EXPECT_EQ(f->Col[1], std::stoi(std::string(
                                 row.after, row.after + std::char_traits<char16_t>::length(row.after))));
    }
}

TEST_F(Additions, AStepRunsTheUpdateCycleAndLeavesTheSystemColourListAsItIs) {
    // As the Delete key would: the views take the new value, the &H label keeps the
    // system code, the list and the focus stay.
    f->cmbSys.userSelect(16);  // 192, 192, 192
    ASSERT_TRUE(f->SysMode);
    f->txtCol[2].setFocus();
    ChangeCounter counter(*f);
    EXPECT_TRUE(f->txtCol[2].userKeyDown(kUp, 0));
    EXPECT_TRUE(f->SysMode);
    EXPECT_EQ(f->cmbSys.listIndex(), 16);
    EXPECT_EQ(counter.runs[2], 1);
    EXPECT_EQ(copy(0), u"RGB(192,192,193)");
    EXPECT_EQ(copy(1), u"&H8000000F");
    EXPECT_EQ(f->picLook.backColor(), PackColor(192, 192, 193));
    EXPECT_TRUE(f->txtCol[2].hasFocus());
    // Out of system-colour mode the list stays on entry 0 and the &H form follows.
    f->cmbSys.userSelect(0);
    f->txtCol[0].setFocus();
    EXPECT_TRUE(f->txtCol[0].userKeyDown(kPageDown, 0));
    EXPECT_EQ(copy(1), u"&H00C1C0B0");
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
}

TEST_F(Additions, AStepThatChangesNothingDoesNothing) {
    // At either end of the range, also in system-colour mode: no cycle, the list, the
    // mode and the focus as they were.
    const struct {
        int entry;  // system colour list entry; its colour has the channel at the end
        int k;
        int16_t key;
    } rows[] = {
        {9, 0, kDown},      // window text, black
        {9, 2, kPageDown},  //
        {6, 1, kUp},        // window background, white
        {6, 0, kPageUp},    //
        {0, 0, kDown},      // no system colour, black
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "entry " << row.entry << " box " << row.k << " key " << row.key);
        f->cmbSys.userSelect(0);
        f->GetPic(0);
        f->cmbSys.userSelect(row.entry);
        const bool mode = f->SysMode;
        const auto box = static_cast<size_t>(row.k);
        f->txtCol[box].setFocus();
        const std::u16string before = text(box);
        ChangeCounter counter(*f);
        EXPECT_TRUE(f->txtCol[box].userKeyDown(row.key, 0));
        EXPECT_EQ(text(box), before);
        EXPECT_EQ(counter.runs[0] + counter.runs[1] + counter.runs[2], 0);
        EXPECT_EQ(f->cmbSys.listIndex(), row.entry);
        EXPECT_EQ(f->SysMode, mode);
        EXPECT_TRUE(f->txtCol[box].hasFocus());
    }
}

TEST_F(Additions, OtherKeysAndShiftedArrowsAreLeftToTheBox) {
    f->txtCol[0].setText(u"7");
    EXPECT_FALSE(f->txtCol[0].userKeyDown(37, 0));   // Left
    EXPECT_FALSE(f->txtCol[0].userKeyDown(kUp, 1));  // Shift+Up
    EXPECT_EQ(text(0), u"7");
}

// ---- accessible names and values ----

TEST_F(Additions, ChannelsAndCopyLabelsHaveDistinctNamesAndLiveValues) {
    std::set<std::u16string> names;
    for (size_t k = 0; k < 3; ++k) names.insert(f->txtCol[k].accessibleName);
    EXPECT_EQ(names, (std::set<std::u16string>{u"赤", u"緑", u"青"}));
    f->GetPic(PackColor(255, 128, 0));
    EXPECT_EQ(f->txtCol[1].accessibleValue(), u"128");
    EXPECT_EQ(f->lblCol[0].accessibleValue(), u"255");
    EXPECT_EQ(f->picLook.accessibleName, u"見本の色");
    EXPECT_EQ(f->picLook.accessibleValue(), u"#FF8000");
    EXPECT_EQ(f->lblCopy[0].accessibleName, u"RGB形式");
    EXPECT_EQ(f->lblCopy[0].accessibleValue(), u"RGB(255,128,0)");
    EXPECT_EQ(f->cmdPaste.accessibleName, u"クリップボードから入力");
    pal().optChk[1].userClick();
    pal().Kosa = 77;
    EXPECT_EQ(pal().picPal.accessibleValue(), u"青×赤＋緑、緑 77");
}

}  // namespace
