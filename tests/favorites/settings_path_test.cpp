// Whatever stands at the settings file's path, the program starts, and no favourite the
// user had or added is lost without a message: for each kind of file, what the menus
// show, what a save does and what the path holds afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

#include "favorites/fav_fixture.h"
#include "favorites/ini.h"
#include "forms/profile.h"
#include "program/program.h"

namespace fs = std::filesystem;

namespace {

const std::string kTwo = "[Favorites]\nNo.1=RGB(1,2,3)\nNo.2=RGB(4,5,6)\n";

struct Case {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& ini)> make;
    std::vector<std::u16string> menus;  // what the load shows
    enum class Change { Add, DeleteAll } change;
    bool message;  // the save fails and says so
    // The path (and what it names) afterwards.
    std::function<void(const fs::path& folder, const fs::path& ini)> check;
};

uintmax_t sizeOf(const fs::path& p) { return fs::file_size(p); }

TEST_F(FavFixture, WhateverStandsAtThePathNothingIsLostWithoutAMessage) {
    const std::vector<Case> cases = {
        {"write-only file (no read permission by its bits)",
         [](const fs::path&, const fs::path& ini) {
             files::write(ini, kTwo);
             fs::permissions(ini, fs::perms::owner_write);
         },
         {},
         Case::Change::Add,
         true,
         [](const fs::path&, const fs::path& ini) {
             fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
             EXPECT_EQ(files::read(ini), kTwo);
         }},
        {"FIFO",
         [](const fs::path&, const fs::path& ini) { ASSERT_EQ(::mkfifo(ini.c_str(), 0666), 0); },
         {},
         Case::Change::Add,
         true,
         [](const fs::path&, const fs::path& ini) { EXPECT_TRUE(fs::is_fifo(ini)); }},
        {"link to a device",
         [](const fs::path&, const fs::path& ini) { fs::create_symlink("/dev/zero", ini); },
         {},
         Case::Change::Add,
         true,
         [](const fs::path&, const fs::path& ini) {
             EXPECT_TRUE(fs::is_symlink(ini));
             EXPECT_EQ(fs::read_symlink(ini), "/dev/zero");
         }},
        {"huge sparse file whose first line is a favourite",
         [](const fs::path&, const fs::path& ini) {
             files::write(ini, "[Favorites]\nNo.1=RGB(9,9,9)\n");
             fs::resize_file(ini, uintmax_t{40} << 30);
         },
         {},
         Case::Change::Add,
         true,
         [](const fs::path&, const fs::path& ini) {
             EXPECT_EQ(sizeOf(ini), uintmax_t{40} << 30);
             std::ifstream in(ini, std::ios::binary);
             std::string head(28, '\0');
             in.read(head.data(), 28);
             EXPECT_EQ(head, "[Favorites]\nNo.1=RGB(9,9,9)\n");
         }},
        {"CR-only line ends",
         [](const fs::path&, const fs::path& ini) {
             files::write(ini, "[Favorites]\rNo.1=RGB(1,2,3)\rNo.2=RGB(4,5,6)\r");
         },
         {u"RGB(1,2,3)", u"RGB(4,5,6)"},
         Case::Change::Add,
         false,
         [](const fs::path&, const fs::path& ini) {
             EXPECT_EQ(files::read(ini), kTwo + "No.3=RGB(0,0,0)\n");
         }},
        {"mixed line ends with a lone CR",
         [](const fs::path&, const fs::path& ini) {
             files::write(ini, "[Favorites]\r\nNo.1=RGB(1,2,3)\rNo.2=RGB(4,5,6)\nNo.3=rgb(7,8,9)\r\n");
         },
         {u"RGB(1,2,3)", u"RGB(4,5,6)", u"rgb(7,8,9)"},
         Case::Change::Add,
         false,
         [](const fs::path&, const fs::path& ini) {
             EXPECT_EQ(files::read(ini), kTwo + "No.3=rgb(7,8,9)\nNo.4=RGB(0,0,0)\n");
         }},
        {"bytes that are not UTF-8",
         [](const fs::path&, const fs::path& ini) {
             files::write(ini, "[Favorites]\nNo.1=RGB(1,2,3)\xff\xfe\x80\nNo.2=rgb\xc3(\xed\xa0\x80)\n");
         },
         {u"RGB(1,2,3)\xdcff\xdcfe\xdc80", u"rgb\xdcc3(\xdced\xdca0\xdc80)"},
         Case::Change::Add,
         false,
         [](const fs::path&, const fs::path& ini) {
             EXPECT_EQ(
                 files::read(ini),
                 "[Favorites]\nNo.1=RGB(1,2,3)\xff\xfe\x80\nNo.2=rgb\xc3(\xed\xa0\x80)\nNo.3=RGB(0,0,0)\n");
         }},
        {"link to a file, a favourite added",
         [](const fs::path& folder, const fs::path& ini) {
             files::write(folder / "real.ini", kTwo);
             fs::create_symlink("real.ini", ini);
         },
         {u"RGB(1,2,3)", u"RGB(4,5,6)"},
         Case::Change::Add,
         false,
         [](const fs::path& folder, const fs::path& ini) {
             EXPECT_TRUE(fs::is_symlink(ini));
             EXPECT_EQ(files::read(folder / "real.ini"), kTwo + "No.3=RGB(0,0,0)\n");
         }},
        {"link to a file, every favourite deleted",
         [](const fs::path& folder, const fs::path& ini) {
             files::write(folder / "real.ini", kTwo);
             fs::create_symlink("real.ini", ini);
         },
         {u"RGB(1,2,3)", u"RGB(4,5,6)"},
         Case::Change::DeleteAll,
         false,
         [](const fs::path& folder, const fs::path& ini) {
             EXPECT_TRUE(fs::is_symlink(ini));
             EXPECT_EQ(files::read(folder / "real.ini"), "");
         }},
        {"dangling link whose folder exists",
         [](const fs::path& folder, const fs::path& ini) {
             fs::create_directory(folder / "sub");
             fs::create_symlink("sub/real.ini", ini);
         },
         {},
         Case::Change::Add,
         false,
         [](const fs::path& folder, const fs::path& ini) {
             EXPECT_TRUE(fs::is_symlink(ini));
             EXPECT_EQ(files::read(folder / "sub" / "real.ini"), "[Favorites]\nNo.1=RGB(0,0,0)\n");
         }},
        {"dangling link into a missing folder",
         [](const fs::path&, const fs::path& ini) { fs::create_symlink("nowhere/real.ini", ini); },
         {},
         Case::Change::Add,
         true,
         [](const fs::path& folder, const fs::path& ini) {
             EXPECT_TRUE(fs::is_symlink(ini));
             EXPECT_EQ(fs::read_symlink(ini), "nowhere/real.ini");
             EXPECT_FALSE(fs::exists(folder / "nowhere"));
         }},
        {"a folder",
         [](const fs::path&, const fs::path& ini) {
             fs::create_directory(ini);
             files::write(ini / "inside", "x");
         },
         {},
         Case::Change::Add,
         true,
         [](const fs::path&, const fs::path& ini) {
             EXPECT_TRUE(fs::is_directory(ini));
             EXPECT_EQ(files::read(ini / "inside"), "x");
         }},
        {"read-only folder, writable file",
         [](const fs::path& folder, const fs::path& ini) {
             files::write(ini, kTwo);
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         {u"RGB(1,2,3)", u"RGB(4,5,6)"},
         Case::Change::Add,
         false,
         [](const fs::path&, const fs::path& ini) {
             EXPECT_EQ(files::read(ini), kTwo + "No.3=RGB(0,0,0)\n");
         }},
        {"read-only folder, writable file, every favourite deleted",
         [](const fs::path& folder, const fs::path& ini) {
             files::write(ini, kTwo);
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         {u"RGB(1,2,3)", u"RGB(4,5,6)"},
         Case::Change::DeleteAll,
         false,
         [](const fs::path&, const fs::path& ini) { EXPECT_EQ(files::read(ini), ""); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::removeFolder(folder);
        fs::create_directories(folder);
        plat.messages.clear();
        c.make(folder, ini());
        const std::set<std::string> before = files::names(folder);
        start();
        EXPECT_EQ(favs(), c.menus);
        if (c.change == Case::Change::Add) {
            f->mnuFavAdd.userClick();
        } else {
            while (f->Kaz > 0) deleteFav(1);
        }
        stop();
        if (c.message) {
            ASSERT_EQ(plat.messages.size(), 1u);
            EXPECT_EQ(plat.messages[0].text,
                      u"お気に入りを保存できませんでした。\n" + forms::u16(ini().string()));
        } else {
            EXPECT_TRUE(plat.messages.empty());
        }
        c.check(folder, ini());
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(files::names(folder), before) << "something was left beside the file";
    }
}

// The single-key write refuses a value that would carry a line end into the file; the
// whole-file save refuses it the same way, before anything is touched.
TEST_F(FavFixture, NoFavouriteCarriesALineEndIntoTheFile) {
    startWith(kTwo);
    f->mnuFavAdd.userClick();
    for (const char16_t* bad : {u"RGB(1,2,3)\nNo.9=RGB(6,6,6)", u"RGB(1,2,3)\r[Other]"}) {
        SCOPED_TRACE(forms::toUtf8(bad));
        EXPECT_THROW(ini::ReplaceIni(ini().string(), u"Favorites", {{u"No.1", bad}}, copies.string()),
                     forms::Failure);
        EXPECT_EQ(files::read(ini()), kTwo);
    }
    f->mnuFavSelList[3].setCaption(u"RGB(1,2,3)\nNo.9=RGB(6,6,6)");
    stop();
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(files::read(ini()), kTwo);
}

// Read as a user the file's bits forbid, not merely by the bits rule: a child process
// gives up root (when the test has it) and meets a file of another user's with mode 0200.
TEST_F(FavFixture, AFileTheUserMayNotReadIsNeverReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
    files::write(ini(), kTwo);
    ::chmod(ini().c_str(), 0602);  // others may write but not read
    ::chmod(folder.c_str(), 0777);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        forms::HeadlessPlatform p;
        p.folder = folder.string();
        forms::setPlatform(&p);
        {
            Program program;
            frmColor& c = program.Color;
            c.load();
            if (c.Kaz != 0) ::_exit(4);
            c.mnuFavAdd_Click();
            c.unload();
        }
        ::_exit(p.messages.size() == 1 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(files::read(ini()), kTwo);
    EXPECT_EQ(files::names(folder), std::set<std::string>{"velmora.ini"});
}

// A save killed at any moment, on each of its paths, leaves the file whole, old or new,
// once the next start has finished what the kill cut off; what it leaves beside the file
// is gone after the next save. The saves go through the lock, the finishing of a cut-off
// rewrite and the replacement, as the program's do, between a short list, a long one
// and none at all (the file removed, or emptied where its folder refuses the removal).
TEST_F(FavFixture, AKilledSaveLeavesTheFileWholeAndNothingBehind) {
    using Entries = std::vector<std::pair<std::u16string, std::u16string>>;
    // A short list, a long one, none.
    Entries lists[3] = {{{u"No.1", u"RGB(1,1,1)"}}, {}, {}};
    std::string texts[3] = {"[Favorites]\nNo.1=RGB(1,1,1)\n", "[Favorites]\n", ""};
    for (int n = 1; n <= 2000; ++n) {
        lists[1].emplace_back(u"No." + forms::u16(std::to_string(n)), u"RGB(2,2,2)");
        texts[1] += "No." + std::to_string(n) + "=RGB(2,2,2)\n";
    }
    const std::string path = ini().string(), copyFolder = copies.string();
    const auto save = [&](const Entries& list) {
        forms::profile::SaveLock lock(path);
        ASSERT_TRUE(forms::profile::FinishRewrite(path, copyFolder));
        ini::ReplaceIni(path, u"Favorites", list, copyFolder);
    };
    struct Path {
        const char* name;
        bool folderReadOnly;  // the folder refuses new files: the file is rewritten in place
    } paths[] = {{"replaced in one step", false}, {"rewritten in place", true}};
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        fs::permissions(folder, fs::perms::owner_all);
        files::write(ini(), texts[0]);
        if (p.folderReadOnly) fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        std::mt19937 rng(12);
        int finished = 0, leftovers = 0, seen[3] = {0, 0, 0};
        const int rounds = 500;
        for (int round = 0; round < rounds; ++round) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (int i = 0;; ++i) save(lists[(i + round) % 3]);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 8000));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            if (!fs::is_empty(copies)) ++finished;
            // The next start finishes what the kill cut off, and reads one whole list.
            start();
            const size_t favourites = favs().size();
            stop();
            const std::string now = fs::exists(ini()) ? files::read(ini()) : "";
            const auto* at = std::find(std::begin(texts), std::end(texts), now);
            ASSERT_NE(at, std::end(texts)) << "round " << round << ": " << now.size() << " bytes";
            const auto which = static_cast<size_t>(at - std::begin(texts));
            EXPECT_EQ(favourites, lists[which].size()) << "round " << round;
            ++seen[which];
            EXPECT_TRUE(fs::is_empty(copies)) << "round " << round << ": the copy stayed";
            if (files::names(folder).size() > 1) ++leftovers;
        }
        save(lists[0]);
        EXPECT_EQ(files::names(folder), std::set<std::string>{"velmora.ini"})
            << leftovers << " kills left a file";
        EXPECT_TRUE(fs::is_empty(copies));
        std::printf(
            "[ kill loop ] %s: %d kills; afterwards short %d, long %d, none %d; %d rewrites finished at the "
            "next start\n",
            p.name, rounds, seen[0], seen[1], seen[2], finished);
    }
}

// A second copy stopped (SIGSTOP, a debugger) while it holds the save lock: this copy
// still starts, reading the file as it is, and its close ends with the failure message,
// the file as it was, instead of freezing.
TEST_F(FavFixture, ACopyStoppedWhileItHoldsTheLockFreezesNoOther) {
    files::write(ini(), kTwo);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t stopped = ::fork();
    ASSERT_GE(stopped, 0);
    if (stopped == 0) {
        forms::profile::SaveLock lock(ini().string());
        char x = 1;
        if (::write(ready[1], &x, 1) != 1) ::_exit(1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    char x = 0;
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    start();
    EXPECT_EQ(favs(), (std::vector<std::u16string>{u"RGB(1,2,3)", u"RGB(4,5,6)"}));
    f->mnuFavAdd.userClick();
    stop();
    ::kill(stopped, SIGKILL);
    ::waitpid(stopped, nullptr, 0);
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].text, u"お気に入りを保存できませんでした。\n" + forms::u16(ini().string()));
    EXPECT_EQ(files::read(ini()), kTwo);
}

// Two copies of the program on one file, each adding favourites: whichever closes first,
// or both at once, no addition is lost.
TEST_F(FavFixture, TwoCopiesOnOneFileLoseNoAddition) {
    enum class Order { FirstThenSecond, SecondThenFirst, AtOnce };
    for (Order order : {Order::FirstThenSecond, Order::SecondThenFirst, Order::AtOnce}) {
        for (int round = 0; round < (order == Order::AtOnce ? 10 : 2); ++round) {
            SCOPED_TRACE(static_cast<int>(order));
            files::write(ini(), "[Favorites]\nNo.1=RGB(1,2,3)\nNo.2=RGB(4,5,6)\n");
            // Each copy starts, deletes the first favourite, adds two of its own and waits
            // for its signal to close.
            pid_t pids[2];
            int go[2][2];
            int ready[2];
            for (int copy = 0; copy < 2; ++copy) {
                int r[2];
                ASSERT_EQ(::pipe(go[copy]), 0);
                ASSERT_EQ(::pipe(r), 0);
                pids[copy] = ::fork();
                ASSERT_GE(pids[copy], 0);
                if (pids[copy] == 0) {
                    forms::HeadlessPlatform p;
                    p.folder = folder.string();
                    forms::setPlatform(&p);
                    int code = 0;
                    {
                        Program program;
                        frmColor& c = program.Color;
                        c.load();
                        for (int k = 0; k < 2; ++k) {
                            c.txtCol[0].setText(forms::u16(std::to_string(100 + copy * 10 + k)));
                            c.mnuFavAdd_Click();
                        }
                        if (copy == 0) {
                            p.onModal = [&c](forms::Form&) { c.Del->cmdOk.userClick(); };
                            c.mnuFavDelList_Click(1);
                        }
                        char x = 1;
                        if (::write(r[1], &x, 1) != 1 || ::read(go[copy][0], &x, 1) != 1) ::_exit(6);
                        c.unload();
                        code = p.messages.empty() ? 0 : 7;
                    }
                    ::_exit(code);
                }
                ::close(r[1]);
                ready[copy] = r[0];
            }
            char x = 0;
            for (int copy = 0; copy < 2; ++copy) ASSERT_EQ(::read(ready[copy], &x, 1), 1);
            const auto release = [&](int copy, bool wait) {
                ASSERT_EQ(::write(go[copy][1], &x, 1), 1);
                if (!wait) return;
                int status = 0;
                ::waitpid(pids[copy], &status, 0);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            };
            if (order == Order::AtOnce) {
                release(0, false);
                release(1, false);
                for (pid_t pid : pids) {
                    int status = 0;
                    ::waitpid(pid, &status, 0);
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                }
            } else {
                const int first = order == Order::FirstThenSecond ? 0 : 1;
                release(first, true);
                release(1 - first, true);
            }
            for (int copy = 0; copy < 2; ++copy) {
                ::close(ready[copy]);
                ::close(go[copy][0]);
                ::close(go[copy][1]);
            }
            start();
            std::vector<std::u16string> got = favs();
            stop();
            std::sort(got.begin(), got.end());
            // Copy 0 deleted RGB(1,2,3); copy 1 kept it, so the one closing last decides
            // it. Every addition is there, and nothing twice.
            std::erase(got, u"RGB(1,2,3)");
            EXPECT_EQ(got, (std::vector<std::u16string>{u"RGB(100,0,0)", u"RGB(101,0,0)", u"RGB(110,0,0)",
                                                        u"RGB(111,0,0)", u"RGB(4,5,6)"}));
        }
    }
}

}  // namespace
