// The favourites: read from the settings file at start-up, added, chosen into the
// editor, deleted, and written back at shut-down only when they changed.
#include <gtest/gtest.h>

#include "favorites/fav_fixture.h"
#include "favorites/ini.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::u16string>;

namespace {

TEST_F(FavFixture, NoFileGivesOnlyThePlaceholdersAndWritesNothing) {
    start();
    EXPECT_EQ(favs(), Strings{});
    setColour(1, 2, 3);
    plat.onModal = [](forms::Form&) { ADD_FAILURE() << "the dialog opened"; };
    f->mnuFavSelList.userClick(0);
    f->mnuFavDelList.userClick(0);
    EXPECT_EQ(copy(0), u"RGB(1,2,3)");
    EXPECT_EQ(f->oKini, 0);
    stop();
    EXPECT_EQ(files::names(folder), std::set<std::string>{});
}

// Every row is also closed without a change: the file must stay byte for byte.
TEST_F(FavFixture, LoadTakesRgbTextsUpToTheFirstEmptyKey) {
    const std::string longValue = "RGB(" + std::string(296, '1');
    struct Row {
        const char* name;
        std::string file;
        Strings expected;
    } rows[] = {
        {"skips a non-RGB text",
         "[Favorites]\nNo.1=RGB(255,0,0)\nNo.2=hello\nNo.3=rgb(0,0,255)\n",
         {u"RGB(255,0,0)", u"rgb(0,0,255)"}},
        {"stops at a gap", "[Favorites]\r\nNo.1=RGB(1,2,3)\r\nNo.3=RGB(4,5,6)\r\n", {u"RGB(1,2,3)"}},
        {"stops at an empty No.1", "[Favorites]\nNo.1=\nNo.2=RGB(1,2,3)\n", {}},
        {"cuts a long value",
         "[Favorites]\nNo.1=" + longValue + "\n",
         {forms::u16(longValue.substr(0, 254))}},
        {"any letter case, any rest",
         "[Favorites]\nNo.1=rGb\nNo.2=RGBX\nNo.3=RG\nNo.4=Rgb(9,9,9)\n",
         {u"rGb", u"RGBX", u"Rgb(9,9,9)"}},
        {"only its own section", "[Other]\nNo.1=RGB(1,2,3)\n", {}},
        {"the first of repeated keys",
         "[Favorites]\nNo.1=RGB(1,1,1)\nno.1=RGB(2,2,2)\nNo.2=RGB(3,3,3)\n",
         {u"RGB(1,1,1)", u"RGB(3,3,3)"}},
        {"the first of repeated sections",
         "[Favorites]\nNo.1=RGB(1,1,1)\n[Other]\nNo.2=x\n[favorites]\nNo.2=RGB(2,2,2)\n",
         {u"RGB(1,1,1)"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        startWith(r.file);
        EXPECT_EQ(favs(), r.expected);
        stop();
        EXPECT_EQ(files::read(ini()), r.file);
    }
}

// The session's end (log-out, shut-down, a termination signal) closes the program as
// its close box does, whatever window is up: the changed favourites are saved.
TEST_F(FavFixture, TheSessionEndSavesChangedFavouritesLikeAClose) {
    const struct {
        const char* name;
        bool paletteShown, dialogUp;
    } rows[] = {{"main window only", false, false},
                {"palette shown", true, false},
                {"deletion dialog up", false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::filesystem::remove(ini());
        start();
        setColour(10, 20, 30);
        f->mnuFavAdd.userClick();
        if (r.paletteShown) f->mnuVisPal.userClick();
        bool ended = false;
        if (r.dialogUp) {
            offer(1, [&](frmDel&) { ended = f->userEndSession(); });
        } else {
            ended = f->userEndSession();
        }
        EXPECT_TRUE(ended);
        EXPECT_FALSE(f->loaded());
        EXPECT_FALSE(f->pal().loaded());
        EXPECT_FALSE(f->del().loaded());
        // (The line ends are the platform's.)
        EXPECT_NE(files::read(ini()).find("No.1=RGB(10,20,30)"), std::string::npos) << files::read(ini());
        stop();
    }
}

// Compiled for Linux only: it checks the Linux form of the file's bytes (LF line ends);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(FavFixture, ChangedFavouritesAreSavedRenumberedAndNothingElse) {
    startWith(
        "; "
        "mine\n[Favorites]\nNo.1=RGB(255,0,0)\nNo.2=hello\nNo.3=rgb(0,0,255)\nNo.5=RGB(5,5,5)\n[Other]\nx="
        "1\n");
    setColour(10, 20, 30);
    f->mnuFavAdd.userClick();
    EXPECT_EQ(f->oKini, 1);
    stop();
    EXPECT_EQ(files::read(ini()), "[Favorites]\nNo.1=RGB(255,0,0)\nNo.2=rgb(0,0,255)\nNo.3=RGB(10,20,30)\n");
    EXPECT_EQ(files::names(folder), std::set<std::string>{"velmora.ini"});
    start();
    EXPECT_EQ(favs(), (Strings{u"RGB(255,0,0)", u"rgb(0,0,255)", u"RGB(10,20,30)"}));
}
#endif

// Compiled for Linux only: it checks the Linux form of the file's bytes (LF line ends);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(FavFixture, AddingTheSameColourTwiceGivesTwoItems) {
    start();
    setColour(255, 128, 0);
    f->mnuFavAdd.userClick();
    f->mnuFavAdd.userClick();
    EXPECT_EQ(favs(), (Strings{u"RGB(255,128,0)", u"RGB(255,128,0)"}));
    stop();
    EXPECT_EQ(files::read(ini()), "[Favorites]\nNo.1=RGB(255,128,0)\nNo.2=RGB(255,128,0)\n");
}
#endif

TEST_F(FavFixture, AddingWhileASystemColourIsChosenKeepsItsValue) {
    start();
    f->cmbSys.userSelect(16);  // button face, C0C0C0 in the classic scheme
    f->mnuFavAdd.userClick();
    EXPECT_EQ(favs(), Strings{u"RGB(192,192,192)"});
}

TEST_F(FavFixture, AddingAndDeletingAgainLeavesNoFile) {
    for (const char* file : {static_cast<const char*>(nullptr), "[Favorites]\nNo.1=hello\n"}) {
        SCOPED_TRACE(file ? file : "no file");
        if (file) files::write(ini(), file);
        start();
        f->mnuFavAdd.userClick();
        deleteFav(1);
        EXPECT_EQ(favs(), Strings{});
        EXPECT_EQ(f->oKini, 1);
        stop();
        EXPECT_EQ(files::names(folder), std::set<std::string>{});
    }
}

// Compiled for Linux only: it checks the Linux form of the file's bytes (LF line ends);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(FavFixture, DeletingMovesTheLaterTextsUp) {
    const std::string abcd =
        "[Favorites]\nNo.1=RGB(1,1,1)\nNo.2=RGB(2,2,2)\nNo.3=RGB(3,3,3)\nNo.4=RGB(4,4,4)\n";
    struct Row {
        int index;
        Strings left;
        std::string saved;
    } rows[] = {
        {2,
         {u"RGB(1,1,1)", u"RGB(3,3,3)", u"RGB(4,4,4)"},
         "[Favorites]\nNo.1=RGB(1,1,1)\nNo.2=RGB(3,3,3)\nNo.3=RGB(4,4,4)\n"},
        {4,
         {u"RGB(1,1,1)", u"RGB(2,2,2)", u"RGB(3,3,3)"},
         "[Favorites]\nNo.1=RGB(1,1,1)\nNo.2=RGB(2,2,2)\nNo.3=RGB(3,3,3)\n"},
        {1,
         {u"RGB(2,2,2)", u"RGB(3,3,3)", u"RGB(4,4,4)"},
         "[Favorites]\nNo.1=RGB(2,2,2)\nNo.2=RGB(3,3,3)\nNo.3=RGB(4,4,4)\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        startWith(abcd);
        deleteFav(r.index);
        EXPECT_EQ(f->Kaz, 3);
        EXPECT_EQ(favs(), r.left);
        EXPECT_FALSE(f->mnuFavSelList.exists(4));
        stop();
        EXPECT_EQ(files::read(ini()), r.saved);
    }
}
#endif

TEST_F(FavFixture, DeletingTheOnlyFavouriteBringsThePlaceholdersBack) {
    startWith("[Favorites]\nNo.1=RGB(1,2,3)\n");
    deleteFav(1);
    EXPECT_EQ(favs(), Strings{});
    // A favourite added afterwards is visible although item 0 now is too.
    f->mnuFavAdd.userClick();
    EXPECT_EQ(favs(), Strings{u"RGB(0,0,0)"});
}

TEST_F(FavFixture, ChoosingAFavouriteInSystemModeLeavesIt) {
    startWith("[Favorites]\nNo.1=RGB(12,34,56)\n");
    f->mnuVisPal.userClick();
    pal().optChk[0].userClick();
    pal().chkRefresh.setValue(0);  // sync off: only whole-colour changes reach the palette
    f->cmbSys.userSelect(16);
    ASSERT_TRUE(f->SysMode);
    ASSERT_EQ(copy(1), u"&H8000000F");
    f->mnuFavSelList.userClick(1);
    EXPECT_EQ(text(0), u"12");
    EXPECT_EQ(text(1), u"34");
    EXPECT_EQ(text(2), u"56");
    EXPECT_FALSE(f->SysMode);
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_EQ(copy(0), u"RGB(12,34,56)");
    EXPECT_EQ(copy(1), u"&H0038220C");
    EXPECT_EQ(pal().Kosa, 12);
    EXPECT_EQ(f->oKini, 0);
}

TEST_F(FavFixture, ChoosingTheCurrentColourWritesNoBox) {
    startWith("[Favorites]\nNo.1=RGB(192,192,192)\n");
    f->mnuVisPal.userClick();
    pal().optChk[0].userClick();
    pal().chkRefresh.setValue(0);
    f->cmbSys.userSelect(16);  // the same colour, as a system colour
    pal().Kosa = 7;
    int changes = 0;
    for (auto& box : f->txtCol) {
        box.onChange = [&changes, inner = box.onChange] {
            ++changes;
            inner();
        };
    }
    f->mnuFavSelList.userClick(1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_EQ(copy(1), u"&H00C0C0C0");
    EXPECT_EQ(pal().Kosa, 192);  // the palette was still refreshed
}

// Compiled for Linux only: it checks the Linux form of the file's bytes (LF line ends);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
// Texts only an edited file brings: taken and written back as read; choosing one that
// a channel box would refuse tells the user and changes nothing; the dialog still opens.
TEST_F(FavFixture, MalformedFavourites) {
    constexpr forms::Colour kNeutral = static_cast<forms::Colour>(0x8000000F);
    struct Row {
        const char16_t* text;
        bool chosen;            // false: the message and no change
        const char16_t* boxes;  // after choosing
        forms::Colour swatch;
    } rows[] = {
        {u"RGB(a,b,c)", false, u"1,2,3", kNeutral},
        {u"RGB(1, 2, 3)", false, u"1,2,3", 0x030201},
        {u"RGB", false, u"1,2,3", kNeutral},
        {u"RGB(1,2,3,4)", false, u"1,2,3", kNeutral},
        {u"RGB(-1,0,0)", false, u"1,2,3", 0x000000},
        {u"RGB(300,0,99999)", true, u"255,0,255", 0xFF00FF},
        {u"RGB(7,8)", true, u"7,8,0", 0x000807},
        {u"RGB(0009,10,11)", true, u"0009,10,11", 0x0B0A09},  // the box keeps the zeros
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(forms::toUtf8(r.text));
        const std::string file = "[Favorites]\nNo.1=" + forms::toUtf8(r.text) + "\n";
        startWith(file);
        EXPECT_EQ(favs(), Strings{r.text});
        setColour(1, 2, 3);
        plat.messages.clear();
        f->mnuFavSelList.userClick(1);
        const std::u16string boxes = text(0) + u"," + text(1) + u"," + text(2);
        EXPECT_EQ(boxes, r.boxes);
        if (r.chosen) {
            EXPECT_TRUE(plat.messages.empty());
        } else {
            ASSERT_EQ(plat.messages.size(), 1u);
            EXPECT_EQ(plat.messages[0].text, u"対応している形式ではありません。");
            EXPECT_EQ(plat.messages[0].caption, plat.appTitle());
            EXPECT_EQ(plat.messages[0].icon, forms::Platform::Icon::Exclamation);
        }

        bool opened = false;
        offer(1, [&](frmDel& d) {
            opened = true;
            EXPECT_EQ(d.caption(), r.text);
            EXPECT_EQ(d.picDel.backColor(), r.swatch);
            d.cmdCancel.userClick();
        });
        EXPECT_TRUE(opened);
        f->mnuFavAdd.userClick();  // a change, so that the file is written
        stop();
        EXPECT_EQ(files::read(ini()).substr(0, file.size()), file);
        fs::remove(ini());
    }
}
#endif

TEST_F(FavFixture, AThirtyTwoThousandSevenHundredSixtyEighthFavouriteIsRefused) {
    start();
    f->mnuFavAdd.userClick();
    for (int i = 2; i <= 32767; ++i) {
        f->mnuFavSelList.load(i);
        f->mnuFavDelList.load(i);
    }
    f->Kaz = 32767;
    const int beeps = plat.beeps;
    f->mnuFavAdd.userClick();
    EXPECT_EQ(plat.beeps, beeps + 1);
    EXPECT_EQ(f->Kaz, 32767);
    EXPECT_EQ(f->mnuFavSelList.size(), 32768);
    EXPECT_EQ(f->mnuFavDelList.size(), 32768);
}

// The fullest list the program keeps is saved whole: the save's walk over the menus
// must not wrap at the last 16-bit index.
TEST_F(FavFixture, AFullListOf32767FavouritesIsSaved) {
    std::string file = "[Favorites]\n";
    for (int n = 1; n <= 32766; ++n)
        file += "No." + std::to_string(n) + "=RGB(" + std::to_string(n % 256) + ",0,0)\n";
    startWith(file);
    ASSERT_EQ(f->Kaz, 32766);
    f->txtCol[1].setText(u"7");
    f->mnuFavAdd.userClick();
    ASSERT_EQ(f->Kaz, 32767);
    stop();
    EXPECT_TRUE(plat.messages.empty());
    const std::string saved = files::read(ini());
    EXPECT_NE(saved.find("No.32767=RGB(0,7,0)"), std::string::npos);
    EXPECT_NE(saved.find("No.32766=RGB(254,0,0)"), std::string::npos);
}

TEST_F(FavFixture, TheLoadStopsAtKeyNumber32767) {
    std::string file = "[Favorites]\n";
    for (int n = 1; n <= 32768; ++n)
        file += "No." + std::to_string(n) + "=RGB(" + std::to_string(n % 256) + ",0,0)\n";
    file += "No.-32768=RGB(1,1,1)\n";  // where a wrapped 16-bit counter would go on
    startWith(file);
    EXPECT_EQ(f->Kaz, 32767);
    EXPECT_EQ(f->mnuFavSelList[32767].caption(), u"RGB(255,0,0)");  // 32767 % 256
    EXPECT_FALSE(f->mnuFavSelList[0].visible());
    EXPECT_FALSE(f->mnuFavDelList[0].visible());
}

}  // namespace
