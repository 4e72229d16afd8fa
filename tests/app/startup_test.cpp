// Start-up leaves the documented start state; the three quit paths run the same
// shut-down and release what start-up created.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "forms/gdi_testing.h"
#include "support/app_fixture.h"
#include "support/program_ptr.h"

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

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_P(QuitPaths, EndTheProgramThroughTheSameShutDown) {
    // A favourite added, and the palette open when the program ends.
    f->mnuFavAdd.userClick();
    f->mnuVisPal.userClick();
    ASSERT_TRUE(pal().isVisible());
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
    // The favourite was saved on the way out.
    EXPECT_NE(fileText(folder / "velmora.ini").find("No.1=RGB(0,0,0)"), std::string::npos);

    // The next start has the favourite, and the palette hidden and unchecked.
    stop();
    start();
    EXPECT_EQ(f->Kaz, 1);
    EXPECT_FALSE(pal().isVisible());
    EXPECT_FALSE(f->mnuVisPal.checked());
}

INSTANTIATE_TEST_SUITE_P(All, QuitPaths, ::testing::Values("quit button", "quit menu item", "close box"));

// A platform whose services fail where a test asks, to show the traps of start-up and
// shut-down.
class FailingPlatform : public forms::HeadlessPlatform {
public:
    bool failEvents = false;                    // letting pending events run fails
    const forms::Form* failUnloadOf = nullptr;  // destroying this form's window fails
    const forms::Form* failLoadOf = nullptr;    // creating this form's window fails

    void doEvents() override {
        HeadlessPlatform::doEvents();
        if (failEvents) forms::fail(forms::Failure::Kind::InvalidCall, "events failed");
    }
    void formLoaded(forms::Form& form) override {
        if (&form == failLoadOf) forms::fail(forms::Failure::Kind::InvalidCall, "load failed");
    }
    void formUnloaded(forms::Form& form) override {
        if (&form == failUnloadOf) forms::fail(forms::Failure::Kind::InvalidCall, "unload failed");
    }
};

class Traps : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing_support::makeTempFolder();
        plat.folder = folder.string();
        forms::setPlatform(&plat);
    }
    void TearDown() override {
        if (f && f->loaded()) f->unload();
        f.reset();
        forms::setPlatform(nullptr);
        testing_support::removeFolder(folder);
    }
    FailingPlatform plat;
    std::filesystem::path folder;
    testing_support::ProgramPtr f;
};

// A failure in start-up ends it there, quietly: the window stands, the later steps
// are not run, and the program can still be closed.
TEST_F(Traps, AFailingStartUpStepEndsStartUpQuietly) {
    plat.failEvents = true;
    f = testing_support::makeProgram();
    EXPECT_NO_THROW(f->load());
    EXPECT_TRUE(f->loaded());
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->pal().loaded());  // the step after the failing one
    EXPECT_EQ(f->cmbSys.listIndex(), -1);
    EXPECT_TRUE(plat.messages.empty());
    EXPECT_EQ(plat.beeps, 0);
    f->cmdEnd.userClick();
    EXPECT_FALSE(f->loaded());
}

// The palette loads, then the dialog, and only then are the memory bitmap and its
// device context made: a dialog that fails to load leaves no handle behind.
TEST_F(Traps, AFailingDialogLoadLeavesNoMemorySurface) {
    f = testing_support::makeProgram();
    plat.failLoadOf = &f->del();
    const int handlesBefore = forms::gdi::liveHandles();  // the picture boxes' own images
    EXPECT_NO_THROW(f->load());
    EXPECT_TRUE(f->pal().loaded());
    EXPECT_EQ(forms::gdi::liveHandles(), handlesBefore);
    EXPECT_EQ(f->hBMP, 0);
    EXPECT_EQ(f->hDestDC, 0);
    f->cmdEnd.userClick();
    EXPECT_FALSE(f->loaded());
    EXPECT_EQ(forms::gdi::liveHandles(), handlesBefore);
}

// A failing shut-down step is skipped and the next ones run: the dialog is unloaded
// after the palette's unload failed, and the main window closes.
TEST_F(Traps, AFailingShutDownStepIsSkippedAndTheNextRuns) {
    f = testing_support::makeProgram();
    f->load();
    f->mnuFavAdd.userClick();
    plat.failUnloadOf = &f->pal();
    f->cmdEnd.userClick();
    EXPECT_FALSE(f->pal().loaded());
    EXPECT_FALSE(f->del().loaded());
    EXPECT_FALSE(f->loaded());
    EXPECT_EQ(plat.beeps, 0);
    EXPECT_NE(fileText(folder / "velmora.ini").find("No.1=RGB(0,0,0)"), std::string::npos);
}

}  // namespace
