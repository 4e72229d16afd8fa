// Start-up leaves the documented start state; the three quit paths run the same
// shut-down and release what start-up created.
#include <gtest/gtest.h>

#include "support/app_fixture.h"

namespace {

TEST_F(AppFixture, StartsInTheDocumentedState) {
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(copy(0), u"RGB(0,0,0)");
    EXPECT_EQ(copy(1), u"&H00000000");
    EXPECT_EQ(copy(2), u"#000000");
    EXPECT_EQ(f->picLook.backColor(), 0);
    EXPECT_EQ(forms::GetPixel(f->picLook.hDC(), 0, 0), 0);
    EXPECT_EQ(f->txtLook.backColor(), 0);
    EXPECT_EQ(f->txtLook.foreColor(), 0x00FFFFC0);
    EXPECT_EQ(f->BackStr, u"&H00000000");
    EXPECT_EQ(f->ForeStr, u"&H00FFFFC0");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(text(k), u"0");
        EXPECT_EQ(f->lblCol[static_cast<size_t>(k)].toolTip(), u"00");
    }
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_TRUE(f->cmbSys.hasFocus());
    EXPECT_FALSE(f->SysMode);
    EXPECT_EQ(plat.doEventsCalls, 1);

    // The other windows exist, hidden; the memory surface is ready for the palette.
    EXPECT_TRUE(pal().loaded());
    EXPECT_FALSE(pal().isVisible());
    EXPECT_TRUE(f->del().loaded());
    EXPECT_FALSE(f->del().isVisible());
    EXPECT_NE(forms::SetPixelV(f->hDestDC, 126, 126, 0x00FFFFFF), 0);
    EXPECT_EQ(forms::GetPixel(f->hDestDC, 126, 126), 0x00FFFFFF);

    // Centred on the 1024 x 768 screen.
    EXPECT_NEAR(f->left() + f->width() / 2, 1024 * 15 / 2, 1);
    EXPECT_NEAR(f->top() + f->height() / 2, 768 * 15 / 2, 1);
}

class QuitPaths : public AppFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitPaths, EndTheProgramThroughTheSameShutDown) {
    const int handlesBefore = forms::gdi::liveHandles();
    const std::string path = GetParam();
    if (path == "quit button")
        f->cmdEnd.userClick();
    else if (path == "quit menu item")
        f->mnuEditEnd.userClick();
    else
        f->userClose();
    EXPECT_FALSE(f->loaded());
    EXPECT_FALSE(pal().loaded());
    EXPECT_FALSE(f->del().loaded());
    // The memory bitmap and its device context are gone.
    EXPECT_EQ(forms::gdi::liveHandles(), handlesBefore - 2);
    EXPECT_EQ(forms::GetPixel(f->hDestDC, 0, 0), -1);
    EXPECT_TRUE(plat.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(All, QuitPaths, ::testing::Values("quit button", "quit menu item", "close box"));

}  // namespace
