// Whatever stands at the settings file's path on Windows, the program starts and no
// favourite is lost without a message: the Windows forms of the cases (a file another
// program holds without sharing, the read-only attribute, the ANSI code page's bytes,
// CR LF lines), the lossless code-page codec, the save lock between copies, and a save
// killed at any moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "favorites/fav_fixture.h"
#include "favorites/ini.h"
#include "forms/profile.h"
#include "forms/profile_testing.h"
#include "support/temp_folder.h"
// After the forms layer, whose names windows.h would otherwise turn into its macros.
#include <windows.h>
#undef DeleteFile

namespace fs = std::filesystem;
namespace pf = forms::profile;

namespace {

const std::string kTwo = "[Favorites]\r\nNo.1=RGB(1,2,3)\r\nNo.2=RGB(4,5,6)\r\n";

void setAttributes(const fs::path& p, DWORD attrs) { SetFileAttributesW(p.wstring().c_str(), attrs); }

struct Case {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& ini)> make;
    std::vector<std::u16string> menus;  // what the load shows
    bool message;                       // the save fails and says so
    // The path afterwards, given the favourite the run added (its text).
    std::function<void(const fs::path& folder, const fs::path& ini, const std::string& added)> check;
};

TEST_F(FavFixture, WhateverStandsAtTheWindowsPathNothingIsLostWithoutAMessage) {
    HANDLE held = INVALID_HANDLE_VALUE;
    std::vector<Case> cases = {
        // Held only while the program starts: the save then could replace it, and must not.
        {"a file another program held open without sharing at start-up",
         [&](const fs::path&, const fs::path& ini) {
             files::write(ini, kTwo);
             held = CreateFileW(ini.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             ASSERT_NE(held, INVALID_HANDLE_VALUE);
         },
         {},
         true,
         [&](const fs::path&, const fs::path& ini, const std::string&) {
             EXPECT_EQ(files::read(ini), kTwo);
         }},
        {"a folder",
         [](const fs::path&, const fs::path& ini) { fs::create_directory(ini); },
         {},
         true,
         [](const fs::path&, const fs::path& ini, const std::string&) {
             EXPECT_TRUE(fs::is_directory(ini));
         }},
        {"a file over the size limit whose first line is a favourite",
         [](const fs::path&, const fs::path& ini) {
             files::write(ini, "[Favorites]\r\nNo.1=RGB(9,9,9)\r\n");
             fs::resize_file(ini, pf::kMaxFileBytes + 1);
         },
         {},
         true,
         [](const fs::path&, const fs::path& ini, const std::string&) {
             EXPECT_EQ(fs::file_size(ini), pf::kMaxFileBytes + 1);
             EXPECT_EQ(files::read(ini).substr(0, 30), "[Favorites]\r\nNo.1=RGB(9,9,9)\r\n");
         }},
        {"the read-only attribute",
         [](const fs::path&, const fs::path& ini) {
             files::write(ini, kTwo);
             setAttributes(ini, FILE_ATTRIBUTE_READONLY);
         },
         {u"RGB(1,2,3)", u"RGB(4,5,6)"},
         true,
         [](const fs::path&, const fs::path& ini, const std::string&) {
             EXPECT_TRUE(GetFileAttributesW(ini.wstring().c_str()) & FILE_ATTRIBUTE_READONLY);
             setAttributes(ini, FILE_ATTRIBUTE_NORMAL);
             EXPECT_EQ(files::read(ini), kTwo);
         }},
        {"CR-only line ends",
         [](const fs::path&, const fs::path& ini) {
             files::write(ini, "[Favorites]\rNo.1=RGB(1,2,3)\rNo.2=RGB(4,5,6)\r");
         },
         {u"RGB(1,2,3)", u"RGB(4,5,6)"},
         false,
         [](const fs::path&, const fs::path& ini, const std::string& added) {
             EXPECT_EQ(files::read(ini), kTwo + "No.3=" + added + "\r\n");
         }},
        {"mixed line ends with a lone CR",
         [](const fs::path&, const fs::path& ini) {
             files::write(ini, "[Favorites]\nNo.1=RGB(1,2,3)\rNo.2=RGB(4,5,6)\r\nNo.3=RGB(7,8,9)");
         },
         {u"RGB(1,2,3)", u"RGB(4,5,6)", u"RGB(7,8,9)"},
         false,
         [](const fs::path&, const fs::path& ini, const std::string& added) {
             EXPECT_EQ(files::read(ini), kTwo + "No.3=RGB(7,8,9)\r\nNo.4=" + added + "\r\n");
         }},
        {"a temporary file a killed save left",
         [](const fs::path& folder, const fs::path& ini) {
             files::write(ini, kTwo);
             files::write(folder / "velmora.ini.tmp4242-0", "[Favorites]\r\nNo.1=RGB(0");
             files::write(folder / "velmora.ini.tmp-keep", "not ours");
         },
         {u"RGB(1,2,3)", u"RGB(4,5,6)"},
         false,
         [](const fs::path& folder, const fs::path& ini, const std::string& added) {
             EXPECT_EQ(files::read(ini), kTwo + "No.3=" + added + "\r\n");
             EXPECT_EQ(files::names(folder), (std::set<std::string>{"velmora.ini", "velmora.ini.tmp-keep"}));
         }},
    };
    if (GetACP() == 932) {
        // あ (two bytes of code page 932) and a lead byte with no second byte: the one
        // is read as the character, the other travels as itself and is written back.
        cases.push_back({"bytes of the ANSI code page and a byte that is no character of it",
                         [](const fs::path&, const fs::path& ini) {
                             files::write(ini, "[Favorites]\r\nNo.1=RGB(1,2,3) \x82\xA0\x81\r\n");
                         },
                         {u"RGB(1,2,3) \u3042\xDC81"},
                         false,
                         [](const fs::path&, const fs::path& ini, const std::string& added) {
                             EXPECT_EQ(
                                 files::read(ini),
                                 "[Favorites]\r\nNo.1=RGB(1,2,3) \x82\xA0\x81\r\nNo.2=" + added + "\r\n");
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        plat.messages.clear();
        for (const auto& e : fs::directory_iterator(folder)) {
            setAttributes(e.path(), FILE_ATTRIBUTE_NORMAL);
            fs::remove_all(e.path());
        }
        c.make(folder, ini());
        start();
        if (held != INVALID_HANDLE_VALUE) {
            CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
        }
        EXPECT_EQ(favs(), c.menus);
        f->mnuFavAdd.userClick();
        const std::string added = forms::toUtf8(favs().back());
        stop();
        EXPECT_EQ(plat.messages.size(), c.message ? 1u : 0u);
        c.check(folder, ini(), added);
    }
}

// What is read and written back unchanged keeps its bytes, whatever they are: every pair
// of bytes above ASCII, alone, between ASCII and at the end of a value.
TEST(AnsiCodec, EveryByteSequenceIsWrittenBackAsItWasRead) {
    int changed = 0;
    for (int a = 0x80; a <= 0xFF; ++a) {
        for (int b = 0; b <= 0xFF; ++b) {
            const std::string s =
                std::string("R") + static_cast<char>(a) + static_cast<char>(b) + "x" + static_cast<char>(a);
            if (pf::BytesOfText(pf::TextOfBytes(s)) != s && ++changed <= 5)
                ADD_FAILURE() << "bytes " << a << " " << b << " changed";
        }
    }
    EXPECT_EQ(changed, 0);
    if (GetACP() == 932) {
        EXPECT_EQ(pf::TextOfBytes("\x82\xA0\xB1"), u"\u3042\uFF71");  // あ, half-width ｱ
        EXPECT_EQ(pf::TextOfBytes("a\x81"), u"a\xDC81");
        EXPECT_EQ(pf::BytesOfText(u"\u3042\xDC81z"), "\x82\xA0\x81z");
    }
}

// A second save waits for the first one's lock, whether it asks from another thread or
// through another spelling of the path (Windows names are not case-sensitive).
TEST_F(FavFixture, ASaveWaitsForAnotherSavesLock) {
    files::write(ini(), kTwo);
    std::string upper = ini().string();
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::atomic<bool> through{false};
    std::thread second;
    {
        pf::SaveLock first(ini().string());
        second = std::thread([&] {
            pf::SaveLock lock(upper);
            through = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(through) << "the second save did not wait";
    }
    second.join();
    EXPECT_TRUE(through);
}

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// The lists the saves below go between: a short one, a long one, none.
struct Lists {
    Entries lists[3] = {{{u"No.1", u"RGB(1,1,1)"}}, {}, {}};
    std::string texts[3] = {"[Favorites]\r\nNo.1=RGB(1,1,1)\r\n", "[Favorites]\r\n", ""};
    Lists() {
        for (int n = 1; n <= 2000; ++n) {
            lists[1].emplace_back(u"No." + forms::u16(std::to_string(n)), u"RGB(2,2,2)");
            texts[1] += "No." + std::to_string(n) + "=RGB(2,2,2)\r\n";
        }
    }
};

// One save as the program makes it: under the lock, a cut-off rewrite finished first.
void saveLikeTheProgram(const std::string& path, const std::string& copies, const Entries& list) {
    pf::SaveLock lock(path);
    if (!pf::FinishRewrite(path, copies)) std::abort();
    ini::ReplaceIni(path, u"Favorites", list, copies);
}

// The child of the test below: saves the lists in turn until it is killed, telling the
// parent when its first save begins. With VELMORA_SAVE_IN_PLACE set, every save rewrites
// the file in place, as in a folder that refuses new files.
TEST(SaveLoopChild, SavesUntilKilled) {
    const char* path = std::getenv("VELMORA_SAVE_LOOP");
    if (!path) GTEST_SKIP() << "runs only as the child of AKilledSaveLeavesTheFileWhole";
    const Lists l;
    std::optional<pf::RefuseNewFiles> inPlace;
    if (std::getenv("VELMORA_SAVE_IN_PLACE")) inPlace.emplace();
    const std::string copies = std::getenv("VELMORA_SAVE_COPIES");
    const int first = std::atoi(std::getenv("VELMORA_SAVE_FIRST"));
    const std::wstring began = L"Local\\velmora-test-save-loop-" + std::to_wstring(first);
    SetEvent(OpenEventW(EVENT_MODIFY_STATE, FALSE, began.c_str()));
    for (int i = first;; ++i) saveLikeTheProgram(path, copies, l.lists[i % 3]);
}

// A save killed at any moment, on each of its paths, leaves the file whole, old or new,
// once the next start has finished what the kill cut off; what it leaves beside the file
// is gone after the next save. A few children run at once, each on a file of its own,
// since starting a process is slow here.
TEST_F(FavFixture, AKilledSaveLeavesTheFileWholeAndNothingBehind) {
    const Lists l;
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    constexpr int kAtOnce = 10;
    struct Child {
        fs::path folder = testing_support::makeTempFolder(), copies = testing_support::makeTempFolder();
        PROCESS_INFORMATION pi{};
        HANDLE began = nullptr;
    } children[kAtOnce];
    const auto nextStart = [&](Child& c) {
        // The next start finishes what the kill cut off, and reads one whole list.
        plat.folder = c.folder.string();
        plat.copies = c.copies.string();
        start();
        const size_t favourites = favs().size();
        stop();
        return favourites;
    };
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "rewritten in place" : "replaced in one step");
        SetEnvironmentVariableW(L"VELMORA_SAVE_IN_PLACE", inPlace ? L"1" : nullptr);
        for (Child& c : children) files::write(c.folder / "velmora.ini", l.texts[0]);
        std::mt19937 rng(12);
        int finished = 0, seen[3] = {0, 0, 0};
        const int rounds = 500;
        for (int round = 0; round < rounds; round += kAtOnce) {
            for (int k = 0; k < kAtOnce; ++k) {
                Child& c = children[k];
                const std::wstring n = std::to_wstring(round + k);
                c.began =
                    CreateEventW(nullptr, FALSE, FALSE, (L"Local\\velmora-test-save-loop-" + n).c_str());
                ASSERT_NE(c.began, nullptr);
                SetEnvironmentVariableW(L"VELMORA_SAVE_LOOP", (c.folder / "velmora.ini").wstring().c_str());
                SetEnvironmentVariableW(L"VELMORA_SAVE_COPIES", c.copies.wstring().c_str());
                SetEnvironmentVariableW(L"VELMORA_SAVE_FIRST", n.c_str());
                std::wstring cmd = L"\"" + std::wstring(self) + L"\" --gtest_filter=SaveLoopChild.*";
                STARTUPINFOW si{};
                si.cb = sizeof si;
                // A busy machine may refuse a new process for a moment.
                bool made = false;
                for (int attempt = 0; attempt < 50 && !made; ++attempt) {
                    made = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                          nullptr, nullptr, &si, &c.pi) != 0;
                    if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                if (!made) {
                    for (int j = 0; j < k; ++j) TerminateProcess(children[j].pi.hProcess, 9);
                    FAIL() << "no child process could be started (error " << GetLastError() << ")";
                }
            }
            // Each is killed at some moment of its first saves.
            for (Child& c : children) {
                WaitForSingleObject(c.began, 20000);
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
                TerminateProcess(c.pi.hProcess, 9);
            }
            for (Child& c : children) {
                WaitForSingleObject(c.pi.hProcess, INFINITE);
                CloseHandle(c.pi.hThread);
                CloseHandle(c.pi.hProcess);
                CloseHandle(c.began);
                if (!fs::is_empty(c.copies)) ++finished;
                const size_t favourites = nextStart(c);
                const fs::path ini = c.folder / "velmora.ini";
                const std::string now = fs::exists(ini) ? files::read(ini) : "";
                const auto* at = std::find(std::begin(l.texts), std::end(l.texts), now);
                ASSERT_NE(at, std::end(l.texts)) << "round " << round << ": " << now.size() << " bytes";
                const auto which = static_cast<size_t>(at - std::begin(l.texts));
                EXPECT_EQ(favourites, l.lists[which].size()) << "round " << round;
                ++seen[which];
                EXPECT_TRUE(fs::is_empty(c.copies)) << "round " << round << ": the copy stayed";
            }
        }
        for (Child& c : children) {
            std::optional<pf::RefuseNewFiles> refuse;
            if (inPlace) refuse.emplace();
            saveLikeTheProgram((c.folder / "velmora.ini").string(), c.copies.string(), l.lists[0]);
            EXPECT_EQ(files::names(c.folder), std::set<std::string>{"velmora.ini"});
            EXPECT_TRUE(fs::is_empty(c.copies));
        }
        std::printf(
            "[ kill loop ] %s: %d kills; afterwards short %d, long %d, none %d; %d rewrites "
            "finished at the next start\n",
            inPlace ? "rewritten in place" : "replaced in one step", seen[0] + seen[1] + seen[2], seen[0],
            seen[1], seen[2], finished);
    }
    for (const wchar_t* v :
         {L"VELMORA_SAVE_LOOP", L"VELMORA_SAVE_COPIES", L"VELMORA_SAVE_IN_PLACE", L"VELMORA_SAVE_FIRST"})
        SetEnvironmentVariableW(v, nullptr);
    for (Child& c : children) {
        testing_support::removeFolder(c.folder);
        testing_support::removeFolder(c.copies);
    }
}

}  // namespace
