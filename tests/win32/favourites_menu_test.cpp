// The favourites menus of the Win32 view with the most favourites the program keeps
// (32,767): opened from the menu bar and worked with the keys of a native menu in the
// system's own menu loop, the last favourite is chosen and offered for deletion, the
// first again after going round, every shown row's id fits WM_COMMAND, the rows the
// popup paints at once are those the system draws row by row, and each shown row is
// named to assistive technology by the favourite it shows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/frmColor.h"
#include "favorites/frmDel.h"
#include "support/program_ptr.h"
#include "support/temp_folder.h"
//
#include <windows.h>
//
#include <oleacc.h>

#include "win32/formwin.h"
#include "win32/menus.h"
#include "win32/win32platform.h"

namespace {

constexpr int kMost = 32767;

// Favourite n is RGB(n mod 256, n / 256, 100): the last is RGB(255,127,100).
std::u16string favourite(int n) {
    const std::string s = "RGB(" + std::to_string(n % 256) + "," + std::to_string(n / 256) + ",100)";
    return std::u16string(s.begin(), s.end());
}

frmDel* g_dialog = nullptr;
std::vector<std::pair<bool, WPARAM>> g_keys;
size_t g_next = 0;
HWND g_target = nullptr;
std::u16string g_offered;
// A step of {false, 0} among the keys runs this instead, inside the menu loop.
void (*g_check)() = nullptr;

// The client area of h as 32-bit pixels, either as it shows on screen or as the
// system's own drawing of it (WM_PRINTCLIENT) gives it.
std::vector<uint32_t> clientPixels(HWND h, bool printed) {
    RECT rc;
    GetClientRect(h, &rc);
    HDC screen = GetDC(h);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = rc.right;
    bi.bmiHeader.biHeight = -rc.bottom;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    if (printed)
        SendMessageW(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
    else
        BitBlt(mem, 0, 0, rc.right, rc.bottom, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(
        static_cast<const uint32_t*>(bits),
        static_cast<const uint32_t*>(bits) + static_cast<size_t>(rc.right) * rc.bottom);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(h, screen);
    return pixels;
}

class FavouritesMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing_support::makeTempFolder();
        {
            std::ofstream ini(folder / "velmora.ini", std::ios::binary);
            ini << "[Favorites]\r\n";
            for (int n = 1; n <= kMost; ++n) {
                const std::u16string v = favourite(n);
                ini << "No." << n << "=" << std::string(v.begin(), v.end()) << "\r\n";
            }
        }
        plat = std::make_unique<win32::Win32Platform>(folder.string());
        forms::setPlatform(plat.get());
        f = testing_support::makeProgram();
        f->load();
        plat->doEvents();
        main = plat->window(*f)->hwnd();
        SetForegroundWindow(main);
        SetFocus(main);
    }
    void TearDown() override {
        if (f && f->loaded()) f->unload();
        f.reset();
        plat.reset();
        forms::setPlatform(nullptr);
        testing_support::removeFolder(folder);
    }

    // Opens お気に入り(&A) from the menu bar and runs the system's menu loop over the
    // given keys (characters as typed, other keys by their virtual-key code), then lets
    // the choice they make reach the program.
    // The keys are posted one by one from a timer that runs inside the menu loop, so each
    // comes after the menu has opened.
    void menuKeys(std::vector<std::pair<bool, WPARAM>> keys) {
        g_keys = std::move(keys);
        g_next = 0;
        g_target = main;
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
            if (g_next >= g_keys.size()) return;
            const auto [character, key] = g_keys[g_next++];
            if (!character && key == 0) {
                if (g_check) g_check();
                return;
            }
            PostMessageW(g_target, character ? WM_CHAR : WM_KEYDOWN, key, 1);
        });
        SendMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, L'a');
        KillTimer(nullptr, timer);
        plat->doEvents();
        EXPECT_EQ(g_next, g_keys.size()) << "the menu closed before every key was pressed";
    }
    static std::pair<bool, WPARAM> ch(wchar_t c) { return {true, c}; }
    static std::pair<bool, WPARAM> vk(WPARAM k) { return {false, k}; }

    std::u16string channels() const {
        return f->txtCol[0].text() + u"," + f->txtCol[1].text() + u"," + f->txtCol[2].text();
    }

    std::filesystem::path folder;
    std::unique_ptr<win32::Win32Platform> plat;
    testing_support::ProgramPtr f;
    HWND main = nullptr;
};

TEST_F(FavouritesMenuTest, TheLastFavouriteIsChosenWithEndOrByGoingRoundAndTheFirstAgainAfterIt) {
    ASSERT_EQ(f->Kaz, kMost);
    struct Case {
        const char* what;
        std::vector<std::pair<bool, WPARAM>> keys;
        const char16_t* colour;
    };
    const Case cases[] = {
        {"End", {ch(L's'), vk(VK_END), vk(VK_RETURN)}, u"255,127,100"},
        {"Home after End", {ch(L's'), vk(VK_END), vk(VK_HOME), vk(VK_RETURN)}, u"1,0,100"},
        {"Up from the first goes round to the last", {ch(L's'), vk(VK_UP), vk(VK_RETURN)}, u"255,127,100"},
        {"Down from the last goes round to the first",
         {ch(L's'), vk(VK_END), vk(VK_DOWN), vk(VK_RETURN)},
         u"1,0,100"},
        {"Up from the last steps back",
         {ch(L's'), vk(VK_END), vk(VK_UP), vk(VK_UP), vk(VK_RETURN)},
         u"253,127,100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f->txtCol[0].setText(u"9");
        menuKeys(c.keys);
        EXPECT_EQ(channels(), c.colour);
    }
    // Beyond the last shown row, Down moves the rows on by one; Page Down by a screenful
    // less one.
    const int shown = GetMenuItemCount(GetSubMenu(GetSubMenu(GetMenu(main), 2), 1));
    ASSERT_GT(shown, 3);
    const auto colourOf = [](int n) {
        return std::to_string(n % 256) + "," + std::to_string(n / 256) + ",100";
    };
    const auto asText = [](const std::u16string& s) { return std::string(s.begin(), s.end()); };
    f->txtCol[0].setText(u"9");
    std::vector<std::pair<bool, WPARAM>> downs{ch(L's')};
    for (int i = 0; i < shown; ++i) downs.push_back(vk(VK_DOWN));
    downs.push_back(vk(VK_RETURN));
    menuKeys(downs);
    EXPECT_EQ(asText(channels()), colourOf(shown + 1));
    f->txtCol[0].setText(u"9");
    menuKeys({ch(L's'), vk(VK_NEXT), vk(VK_NEXT), vk(VK_RETURN)});
    EXPECT_EQ(asText(channels()), colourOf(2 * (shown - 1) + 1));
}

TEST_F(FavouritesMenuTest, TheLastFavouriteIsOfferedForDeletion) {
    g_dialog = &f->del();
    g_offered.clear();
    // The dialog runs modally inside the choice: a timer notes its caption and cancels it.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        if (g_dialog && g_dialog->isVisible()) {
            g_offered = g_dialog->caption();
            g_dialog->cmdCancel.userClick();
        }
    });
    menuKeys({ch(L'd'), vk(VK_UP), vk(VK_RETURN)});
    KillTimer(nullptr, timer);
    g_dialog = nullptr;
    EXPECT_EQ(g_offered, favourite(kMost));
    EXPECT_EQ(f->Lindex, kMost);
    EXPECT_EQ(f->Kaz, kMost);
}

// The popup of 32,767 rows paints its shown rows in one pass: on screen they are, pixel
// for pixel, what the system's own drawing of the popup row by row gives (the frame,
// each row's place, the selected row, the arrows, the rows shown after a scroll).
std::vector<int> g_painted;  // the pixels that differ at each check; -1: no popup shown

TEST_F(FavouritesMenuTest, ThePopupPaintsTheRowsAsTheSystemDrawsThem) {
    g_painted.clear();
    g_check = [] {
        // The sub-menu is made again each time the Favourites menu opens.
        HWND h = win32::PopupWindowOf(GetSubMenu(GetSubMenu(GetMenu(g_target), 2), 1));
        if (!h) {
            g_painted.push_back(-1);
            return;
        }
        const std::vector<uint32_t> shown = clientPixels(h, false), printed = clientPixels(h, true);
        int differ = 0;
        for (size_t i = 0; i < shown.size() && i < printed.size(); ++i)
            differ += (shown[i] & 0xFFFFFF) != (printed[i] & 0xFFFFFF);
        g_painted.push_back(differ);
    };
    const auto check = vk(0);
    menuKeys({ch(L's'), check, vk(VK_DOWN), vk(VK_NEXT), check, vk(VK_END), check, vk(VK_UP), vk(VK_UP),
              check, vk(VK_ESCAPE), vk(VK_ESCAPE), vk(VK_ESCAPE)});
    g_check = nullptr;
    const char* const where[] = {"opened", "Page Down from the second row", "End", "Up twice from the last"};
    ASSERT_EQ(g_painted.size(), std::size(where));
    for (size_t i = 0; i < g_painted.size(); ++i) EXPECT_EQ(g_painted[i], 0) << where[i];
}

// Each shown row's name as assistive technology reads an owner-drawn row's (the
// MSAAMENUINFO its item data points at), "?" where it has none or it is not terminated.
std::vector<std::u16string> accessibleNames(HMENU menu) {
    std::vector<std::u16string> names;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_DATA;
        const auto* info = GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii)
                               ? reinterpret_cast<const MSAAMENUINFO*>(mii.dwItemData)
                               : nullptr;
        if (!info || info->dwMSAASignature != MSAA_MENU_SIG || info->pszWText[info->cchWText] != 0)
            names.push_back(u"?");
        else
            names.emplace_back(reinterpret_cast<const char16_t*>(info->pszWText), info->cchWText);
    }
    return names;
}
std::vector<std::vector<std::u16string>> g_names;  // at each check, of the choose sub-menu

// The rows are named by what they show as the popup opens and after they have moved.
TEST_F(FavouritesMenuTest, ShownRowsAreNamedToAssistiveTechnologyByTheRowsTheyShow) {
    g_names.clear();
    g_check = [] { g_names.push_back(accessibleNames(GetSubMenu(GetSubMenu(GetMenu(g_target), 2), 1))); };
    const auto check = vk(0);
    menuKeys({ch(L's'), check, vk(VK_NEXT), check, vk(VK_END), check, vk(VK_ESCAPE), vk(VK_ESCAPE),
              vk(VK_ESCAPE)});
    g_check = nullptr;
    ASSERT_EQ(g_names.size(), 3u);
    // The sub-menu's rows: the items of the list that are shown.
    std::vector<std::u16string_view> rows;
    const forms::MenuArray& list = f->mnuFavSelList;
    for (int i = 0; i < list.size(); ++i)
        if (list.exists(i) && list.visible(i)) rows.push_back(list.caption(i));
    ASSERT_EQ(rows.size(), static_cast<size_t>(kMost));
    const int n = static_cast<int>(g_names[0].size());
    ASSERT_GT(n, 3);
    // Page Down from the first row moves the rows on by a screenful less one.
    const int firsts[] = {0, n - 1, kMost - n};
    const char* const where[] = {"opened", "Page Down", "End"};
    for (size_t c = 0; c < g_names.size(); ++c) {
        SCOPED_TRACE(where[c]);
        ASSERT_EQ(static_cast<int>(g_names[c].size()), n);
        for (int slot = 0; slot < n; ++slot)
            EXPECT_EQ(g_names[c][static_cast<size_t>(slot)], rows[static_cast<size_t>(firsts[c] + slot)])
                << "row " << slot;
    }
}

// Every row shown has a menu id that WM_COMMAND carries whole, and the rows shown are a
// screenful, not all 32,768.
TEST_F(FavouritesMenuTest, ShownRowsHaveIdsThatFitWmCommand) {
    HMENU fav = GetSubMenu(GetMenu(main), 2);
    SendMessageW(main, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(fav), 2);
    for (int sub : {1, 3}) {
        HMENU list = GetSubMenu(fav, sub);
        ASSERT_NE(list, nullptr);
        SendMessageW(main, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(list), static_cast<LPARAM>(sub));
        const int n = GetMenuItemCount(list);
        EXPECT_GT(n, 3);
        EXPECT_LT(n, 200);
        for (int i = 0; i < n; ++i) EXPECT_LT(GetMenuItemID(list, i), 0x10000u);
    }
}

}  // namespace
