// The first opening of the favourites menus of the Win32 view, timed inside the system's
// menu loop: from the key that opens a menu to the loop's first idle moment with it on
// screen. The program is started on the settings file of the folder given; the Edit
// menu (eight items) is timed first, in the same process, as the reference.
// A native popup of as many rows as the choose sub-menu shows is timed too. The watch on
// the main window is a plain window-procedure subclass: comctl32's SetWindowSubclass looks
// its data up in a window property on every message (a call to the server under wine),
// which would be charged to each owner-drawn row's WM_MEASUREITEM and WM_DRAWITEM and not
// to the native popup's rows, and which the program itself does not have.
//   menu_open_bench FOLDER   (prints one line: the Edit menu, お気に入り, its choose and delete
//   sub-menus, the native popup of the same rows, in ms; the rows shown; the favourites)
#include "program/program.h"
//
#include <windows.h>
//
#include <cstdio>
#include <string>

#include "forms/text.h"
#include "win32/formwin.h"
#include "win32/win32platform.h"

namespace {

LARGE_INTEGER g_freq;
double now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(g_freq.QuadPart);
}

// The steps inside one menu loop: at each idle moment the time since the last key is
// noted and the next key is pressed.
struct Script {
    std::vector<std::pair<UINT, WPARAM>> keys;  // message, key; after the last, the menu ends
    std::vector<double> times;
    size_t next = 0;
    double since = 0;
};
Script* g_script = nullptr;
WNDPROC g_program = nullptr;  // the main window's own procedure

LRESULT CALLBACK watch(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ENTERIDLE && w == MSGF_MENU && g_script) {
        Script& s = *g_script;
        if (s.times.size() == s.next) {
            s.times.push_back(now() - s.since);
            if (s.next < s.keys.size()) {
                PostMessageW(h, s.keys[s.next].first, s.keys[s.next].second, 1);
                ++s.next;
                s.since = now();
            } else {
                EndMenu();
            }
        }
    }
    return CallWindowProcW(g_program, h, m, w, l);
}

std::vector<double> run(HWND main, wchar_t menuKey, std::vector<std::pair<UINT, WPARAM>> keys) {
    Script s;
    s.keys = std::move(keys);
    g_script = &s;
    s.since = now();
    SendMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, menuKey);
    g_script = nullptr;
    return s.times;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: menu_open_bench FOLDER\n");
        return 2;
    }
    QueryPerformanceFrequency(&g_freq);
    const std::wstring folder(argv[1]);
    win32::Win32Platform platform(forms::toUtf8(std::u16string(folder.begin(), folder.end())));
    forms::setPlatform(&platform);
    int status = 0;
    {
        Program program;
        frmColor& frm = program.Color;
        frm.load();
        platform.doEvents();
        HWND main = platform.window(frm)->hwnd();
        g_program = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watch)));
        SetForegroundWindow(main);
        const std::vector<double> edit = run(main, L'e', {});
        // お気に入り(&A), then its sub-menus: お気に入りの選択(&S), back (Left), お気に入りの削除(&D).
        const std::vector<double> fav =
            run(main, L'a', {{WM_CHAR, L's'}, {WM_KEYDOWN, VK_LEFT}, {WM_CHAR, L'd'}});
        // A native popup of as many rows as the choose sub-menu shows, opened the same way.
        HMENU favMenu = GetSubMenu(GetMenu(main), 2);
        const int shown = GetMenuItemCount(GetSubMenu(favMenu, 1));
        HMENU same = CreatePopupMenu();
        for (int i = 0; i < shown; ++i)
            AppendMenuW(same, MF_STRING, 100 + static_cast<UINT>(i), L"RGB(255,255,255)");
        Script s;
        g_script = &s;
        s.since = now();
        TrackPopupMenuEx(same, TPM_RETURNCMD, 40, 40, main, nullptr);
        g_script = nullptr;
        DestroyMenu(same);
        if (edit.size() == 1 && fav.size() == 4 && s.times.size() == 1) {
            std::printf("%.2f %.2f %.2f %.2f %.2f %d %d\n", edit[0], fav[0], fav[1], fav[3], s.times[0],
                        shown, frm.Kaz);
        } else {
            std::fprintf(stderr, "menu_open_bench: the menus did not open as asked\n");
            status = 1;
        }
        SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_program));
        frm.unload();
    }
    forms::setPlatform(nullptr);
    return status;
}
