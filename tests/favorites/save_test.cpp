// The favourites save when the file cannot be replaced: the old file stays byte for
// byte, no temporary file is left, the user is told, and the program still ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "favorites/fav_fixture.h"
#include "favorites/favlist.h"
#include "forms/profile.h"
#include "forms/profile_testing.h"
#include "support/temp_folder.h"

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

// Another copy closing while this one's failure message waits for the user is not held
// up: the lock is gone before the message shows.
TEST_F(FavFixture, TheFailureMessageWaitsWithoutTheSaveLock) {
    startWith("[Favorites]\nNo.1=RGB(1,2,3)\n");
    f->mnuFavAdd.userClick();
    forms::profile::WriteFault full(0);
    std::optional<forms::profile::SaveLock::State> other;
    plat.onMessage = [&](const forms::HeadlessPlatform::Message&) {
        // Another copy's save, from another thread (a lock of this thread's own would be
        // had on Windows whatever this one holds).
        std::thread([&] { other = forms::profile::SaveLock(ini().string(), 0).state(); }).join();
    };
    stop();
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(other, forms::profile::SaveLock::State::Held);
}

// A lock that another copy keeps (stopped inside its own save) is waited for no longer
// than its limit: the save then fails with the message, the file as it was, and the rest
// of the shut-down runs.
TEST_F(FavFixture, ALockThatNeverComesFailsTheSaveWithTheMessage) {
    const std::string old = "[Favorites]\nNo.1=RGB(1,2,3)\n";
    startWith(old);
    f->mnuFavAdd.userClick();
    std::atomic<bool> locked{false}, done{false};
    std::thread holder([&] {
        forms::profile::SaveLock lock(ini().string());
        locked = true;
        // Held until the shut-down is over (or long past the limit, should it hang).
        for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    f->unload();
    const bool heldThroughout = !done;
    done = true;
    holder.join();
    EXPECT_TRUE(heldThroughout);
    EXPECT_FALSE(f->loaded());
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].text, u"お気に入りを保存できませんでした。\n" + forms::u16(ini().string()));
    EXPECT_EQ(files::read(ini()), old);
}

// The save at an end of session with nobody to answer (a lost display): the file the
// load read and nothing else, whatever the platform says later, and no message; a failure
// gives that file's path.
TEST_F(FavFixture, TheQuietSaveWritesTheFileTheLoadReadAndShowsNothing) {
    const std::string old = "[Favorites]\nNo.1=RGB(1,2,3)\n";
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable);
        std::error_code ec;
        fs::permissions(ini(), fs::perms::owner_read | fs::perms::owner_write, ec);
        plat.folder = folder.string();
        plat.messages.clear();
        startWith(old);
        f->mnuFavAdd.userClick();
        if (!writable) fs::permissions(ini(), fs::perms::owner_read);
        const testing_support::TempFolder elsewhere;
        plat.folder = elsewhere.path().string();
        const std::optional<std::u16string> failed = f->WriteFavorites();
        EXPECT_TRUE(plat.messages.empty());
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
        if (writable) {
            EXPECT_FALSE(failed);
#ifdef _WIN32
            EXPECT_EQ(files::read(ini()), "[Favorites]\r\nNo.1=RGB(1,2,3)\r\nNo.2=RGB(0,0,0)\r\n");
#else
            EXPECT_EQ(files::read(ini()), old + "No.2=RGB(0,0,0)\n");
#endif
        } else {
            EXPECT_EQ(failed, forms::u16(ini().string()));
            EXPECT_EQ(files::read(ini()), old);
        }
        f->oKini = 0;
        stop();
    }
}

// At an end of session nobody answers a message: a failing save is reported quietly
// with the file's path (the program then ends with status 1), the file stays as it was;
// an ordinary close keeps the message. Whatever ends it, a screen pick's grab goes first.
TEST_F(FavFixture, AFailingSaveAtASessionEndIsReportedNotShown) {
    const std::string old = "[Favorites]\nNo.1=RGB(1,2,3)\n";
    const std::u16string unsaved = u"お気に入りを保存できませんでした。\n" + forms::u16(ini().string());
    for (const bool session : {true, false}) {
        SCOPED_TRACE(session);
        forms::HeadlessPlatform p;
        p.folder = plat.folder;
        p.copies = plat.copies;
        forms::setPlatform(&p);
        startWith(old);
        f->mnuFavAdd.userClick();
        forms::profile::WriteFault full(0);
        if (session)
            EXPECT_TRUE(f->EndSession());
        else
            f->cmdEnd.userClick();
        EXPECT_FALSE(f->loaded());
        EXPECT_FALSE(f->del().loaded()) << "the rest of the shut-down ran";
        EXPECT_GE(p.pickEnds, 1);
        EXPECT_EQ(files::read(ini()), old);
        EXPECT_EQ(p.failedQuietly(), session);
        EXPECT_EQ(p.reports, session ? std::vector<std::u16string>{unsaved} : std::vector<std::u16string>{});
        EXPECT_EQ(p.messages.size(), session ? 0u : 1u);
        stop();
        forms::setPlatform(&plat);
    }
}

// The shut-down runs once: the session ends (a signal, the session manager) while the
// failure message of the user's close waits. Nobody will answer it: the failure is
// reported, the shut-down under way finishes, nothing runs twice.
TEST_F(FavFixture, ASessionEndDuringTheShutDownRunsNothingTwice) {
    const std::string old = "[Favorites]\nNo.1=RGB(1,2,3)\n";
    startWith(old);
    f->mnuFavAdd.userClick();
    forms::profile::WriteFault full(0);
    int asked = 0;
    plat.onMessage = [&](const forms::HeadlessPlatform::Message&) {
        for (asked = 0; asked < 2; ++asked) EXPECT_FALSE(f->EndSession());
    };
    f->cmdEnd.userClick();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(f->loaded());
    EXPECT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.reports, std::vector<std::u16string>{u"お気に入りを保存できませんでした。\n" +
                                                        forms::u16(ini().string())});
    EXPECT_TRUE(plat.failedQuietly());
    EXPECT_EQ(files::read(ini()), old);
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
