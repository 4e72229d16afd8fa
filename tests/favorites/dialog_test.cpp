// The deletion dialog: its design, the modal offer, and each way of answering it.
#include <gtest/gtest.h>

#include "app/design.h"
#include "favorites/fav_fixture.h"

using Strings = std::vector<std::u16string>;

namespace {

// Start-up alone must load the dialog, hidden and without a caption, because no deletion has been
// offered yet when these values are read.
TEST_F(FavFixture, DialogDesign) {
    start();
    frmDel& d = f->del();
    EXPECT_TRUE(d.loaded());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.caption(), u"");
    EXPECT_EQ(d.clientWidth, 3150);
    EXPECT_EQ(d.clientHeight, 1155);
    EXPECT_EQ(d.border, forms::Form::Border::FixedDialog);
    EXPECT_FALSE(d.minButton);
    EXPECT_FALSE(d.showInTaskbar);
    EXPECT_TRUE(d.centerOnOwner);
    EXPECT_EQ(d.owner, f.get());
    EXPECT_EQ(d.font, design::kPGothic975);
    // Comparing addresses pins both which controls the dialog holds and their order.
    const std::vector<forms::Control*> order{&d.picDel, &d.lblDel, &d.cmdOk, &d.cmdCancel};
    EXPECT_EQ(d.controls(), order);
    EXPECT_EQ(d.picDel.rect(), (forms::Rect{120, 165, 495, 495}));
    EXPECT_EQ(d.lblDel.rect(), (forms::Rect{720, 285, 2505, 195}));
    EXPECT_EQ(d.cmdOk.rect(), (forms::Rect{120, 795, 1335, 255}));
    EXPECT_EQ(d.cmdCancel.rect(), (forms::Rect{1680, 795, 1335, 255}));
    EXPECT_EQ(d.lblDel.caption(), u"このカラー情報を破棄します。");
    EXPECT_EQ(d.lblDel.foreColor(), static_cast<forms::Colour>(0x80000008));
    EXPECT_TRUE(d.lblDel.transparent);
    EXPECT_EQ(d.cmdOk.caption(), u"OK(&O)");
    EXPECT_EQ(d.cmdCancel.caption(), u"ｷｬﾝｾﾙ(&C)");
    EXPECT_FALSE(d.cmdOk.isDefault || d.cmdOk.isCancel);
    // Cancel is both the default and the cancel button, so Enter and Esc each keep the favourite
    // unless the focus has been moved to OK.
    EXPECT_TRUE(d.cmdCancel.isDefault && d.cmdCancel.isCancel);
}

// The checks inside the lambda run while the dialog is up, since offer() hands it to the
// platform's modal hook before clicking the delete menu. The editor is set to 9,9,9, which matches
// neither favourite, so an unwanted choice would show in the boxes.
TEST_F(FavFixture, OfferShowsTheFavouriteModallyOverTheMainWindow) {
    startWith("[Favorites]\nNo.1=RGB(1,2,3)\nNo.2=RGB(10,20,30)\n");
    setColour(9, 9, 9);
    // Only the difference counts, so beeps from start-up or from filling the boxes do not matter.
    const int beeps = plat.beeps;
    bool shown = false;
    offer(2, [&](frmDel& d) {
        shown = true;
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(plat.beeps, beeps + 1);
        EXPECT_EQ(f->Lindex, 2);
        EXPECT_EQ(d.caption(), u"RGB(10,20,30)");
        // Red sits in the lowest byte: 10, 20, 30 are 0A, 14, 1E, giving 0x1E140A.
        EXPECT_EQ(d.picDel.backColor(), 0x1E140A);
        EXPECT_TRUE(d.cmdCancel.hasFocus());
        EXPECT_EQ(d.left(), f->left() + (f->width() - d.width()) / 2);
        EXPECT_EQ(d.top(), f->top() + (f->height() - d.height()) / 2);
        // The main window takes no input meanwhile.
        f->mnuFavAdd.userClick();
        // If this click got through, text(0) would become 1; the add above would raise Kaz to 3.
        f->mnuFavSelList.userClick(1);
        f->mnuFavDelList.userClick(1);
        f->userClose();
        EXPECT_EQ(f->Kaz, 2);
        EXPECT_EQ(text(0), u"9");
        EXPECT_TRUE(f->loaded());
        d.cmdCancel.userClick();
    });
    // Without this flag the test would pass if the dialog never opened, as the lambda's checks
    // would not run.
    EXPECT_TRUE(shown);
    EXPECT_EQ(text(0), u"9");  // offering does not touch the editor
}

TEST_F(FavFixture, OnlyOkDeletes) {
    const Strings all{u"RGB(1,1,1)", u"RGB(2,2,2)", u"RGB(3,3,3)"};
    struct Row {
        const char* name;
        std::function<void(frmDel&)> answer;
        Strings left;
    } rows[] = {
        {"Enter at once", [](frmDel& d) { d.userEnter(); }, all},
        {"Esc", [](frmDel& d) { d.userEscape(); }, all},
        {"Cancel", [](frmDel& d) { d.cmdCancel.userClick(); }, all},
        {"close box", [](frmDel& d) { d.userClose(); }, all},
        {"OK", [](frmDel& d) { d.cmdOk.userClick(); }, {u"RGB(1,1,1)", u"RGB(3,3,3)"}},
        {"Enter on OK",
         [](frmDel& d) {
             // With the focus on OK, Enter presses that button instead of the default Cancel.
             d.userFocus(&d.cmdOk);
             d.userEnter();
         },
         {u"RGB(1,1,1)", u"RGB(3,3,3)"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each answer starts from the same three favourites, whatever the previous round saved.
        startWith("[Favorites]\nNo.1=RGB(1,1,1)\nNo.2=RGB(2,2,2)\nNo.3=RGB(3,3,3)\n");
        offer(2, r.answer);
        frmDel& d = f->del();
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(d.loaded());
        EXPECT_EQ(favs(), r.left);
        // The change flag rises only when a favourite was really deleted, so a refused offer
        // leaves nothing to save.
        EXPECT_EQ(f->oKini, r.left == all ? 0 : 1);
        // Lindex keeps the offered number even after OK, when item 2 already holds RGB(3,3,3).
        EXPECT_EQ(f->Lindex, 2);
        // The dialog answers again after any of them.
        offer(1, [](frmDel& again) { again.cmdCancel.userClick(); });
        EXPECT_EQ(favs(), r.left);
        stop();
    }
}

TEST_F(FavFixture, ShutDownUnloadsTheDialog) {
    start();
    // The reference is taken before the unload and read after it, so unloading the main window
    // must not destroy the dialog object.
    frmDel& d = f->del();
    f->unload();
    EXPECT_FALSE(d.loaded());
}

}  // namespace
