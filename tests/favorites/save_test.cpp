// The favourites save when the file cannot be replaced: the old file stays byte for
// byte, no temporary file is left, the user is told, and the program still ends.
#include <gtest/gtest.h>

#include <optional>

#include "favorites/fav_fixture.h"
#include "favorites/favlist.h"
#include "forms/profile.h"
#include "forms/profile_testing.h"

namespace fs = std::filesystem;

namespace {

TEST_F(FavFixture, AFailedSaveKeepsTheOldFileAndTellsTheUser) {
    const std::string old = "[Favorites]\r\nNo.1=RGB(1,2,3)\r\nNo.2=RGB(4,5,6)\r\n[Mine]\r\nx=1\r\n";
    // A read-only folder alone stops no save (the file is rewritten in place); with the
    // file read-only too, or a full disk during the rewrite, it fails.
    enum class Fault {
        ReadOnlyFolderAndFile,
        ReadOnlyFile,
        FullDiskMidway,
        FullDiskAtStart,
        RemovalInReadOnlyFolder,
        FullDiskInReadOnlyFolder
    };
    for (Fault fault :
         {Fault::ReadOnlyFolderAndFile, Fault::ReadOnlyFile, Fault::FullDiskMidway, Fault::FullDiskAtStart,
          Fault::RemovalInReadOnlyFolder, Fault::FullDiskInReadOnlyFolder}) {
        SCOPED_TRACE(static_cast<int>(fault));
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::permissions(ini(), fs::perms::owner_read | fs::perms::owner_write, ec);
        plat.messages.clear();
        startWith(old);
        if (fault == Fault::RemovalInReadOnlyFolder) {
            offer(1, [](frmDel& d) { d.cmdOk.userClick(); });
            offer(1, [](frmDel& d) { d.cmdOk.userClick(); });
            ASSERT_EQ(f->Kaz, 0);
        } else {
            f->mnuFavAdd.userClick();
        }
        std::optional<forms::profile::WriteFault> full;
        if (fault == Fault::ReadOnlyFolderAndFile || fault == Fault::RemovalInReadOnlyFolder ||
            fault == Fault::FullDiskInReadOnlyFolder)
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        if (fault == Fault::ReadOnlyFile || fault == Fault::ReadOnlyFolderAndFile ||
            fault == Fault::RemovalInReadOnlyFolder)
            fs::permissions(ini(), fs::perms::owner_read);
        if (fault == Fault::FullDiskMidway || fault == Fault::FullDiskInReadOnlyFolder) full.emplace(20);
        if (fault == Fault::FullDiskAtStart) full.emplace(0);

        f->unload();
        EXPECT_FALSE(f->del().loaded()) << "the rest of the shut-down ran";
        stop();
        ASSERT_EQ(plat.messages.size(), 1u);
        EXPECT_EQ(plat.messages[0].text,
                  u"お気に入りを保存できませんでした。\n" + forms::u16(ini().string()));
        EXPECT_EQ(plat.messages[0].caption, plat.appTitle());
        EXPECT_EQ(plat.messages[0].icon, forms::Platform::Icon::Exclamation);
        EXPECT_EQ(files::read(ini()), old);
        EXPECT_EQ(files::names(folder), std::set<std::string>{"velmora.ini"});
    }
}

// What another copy added to the file since this one read it: every text of the file now
// that is not accounted for by an equal text read before, counted one for one, in the
// file's order.
TEST(FavouriteAdditions, AreTheTextsOfTheFileNotReadBeforeCountedOneForOne) {
    using List = std::vector<std::u16string>;
    struct Row {
        List now, before, added;
    };
    const Row rows[] = {
        {{u"RGB(1,1,1)", u"RGB(2,2,2)"}, {u"RGB(1,1,1)", u"RGB(2,2,2)"}, {}},
        {{u"RGB(2,2,2)", u"RGB(9,9,9)", u"RGB(1,1,1)", u"RGB(8,8,8)"},
         {u"RGB(1,1,1)", u"RGB(2,2,2)"},
         {u"RGB(9,9,9)", u"RGB(8,8,8)"}},
        {{u"RGB(1,1,1)", u"RGB(1,1,1)", u"RGB(1,1,1)"}, {u"RGB(1,1,1)", u"RGB(1,1,1)"}, {u"RGB(1,1,1)"}},
        {{u"RGB(1,1,1)"}, {u"RGB(1,1,1)", u"RGB(1,1,1)", u"RGB(3,3,3)"}, {}},  // deleted elsewhere
        {{u"RGB(5,5,5)"}, {}, {u"RGB(5,5,5)"}},
        // alike at first, then apart: what follows is counted against all the rest
        {{u"RGB(1,1,1)", u"RGB(2,2,2)", u"RGB(9,9,9)", u"RGB(1,1,1)"},
         {u"RGB(1,1,1)", u"RGB(2,2,2)", u"RGB(1,1,1)", u"RGB(3,3,3)"},
         {u"RGB(9,9,9)"}},
        {{u"RGB(1,1,1)", u"RGB(3,3,3)", u"RGB(2,2,2)"}, {u"RGB(1,1,1)", u"RGB(2,2,2)", u"RGB(3,3,3)"}, {}},
        {{u"RGB(1,1,1)", u"RGB(1,1,1)", u"RGB(4,4,4)"}, {u"RGB(1,1,1)"}, {u"RGB(1,1,1)", u"RGB(4,4,4)"}},
    };
    for (const Row& r : rows) EXPECT_EQ(favlist::Additions(r.now, r.before), r.added);
}

// Compiled for Linux only: it checks the Linux form of the file's bytes (LF line ends);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(FavFixture, ASaveThatSucceedsShowsNoMessage) {
    startWith("[Favorites]\nNo.1=RGB(1,2,3)\n");
    f->mnuFavAdd.userClick();
    stop();
    EXPECT_TRUE(plat.messages.empty());
    EXPECT_EQ(files::read(ini()), "[Favorites]\nNo.1=RGB(1,2,3)\nNo.2=RGB(0,0,0)\n");
}
#endif

}  // namespace
