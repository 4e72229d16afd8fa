// The Win32 view over the whole program, through its real windows: what the program
// writes shows in the window without firing its events again, and what reaches a window
// as the system's own messages (a key typed, a press on a bar, a pick in the list, the
// close box) reaches the model as the user's input. Also the platform services:
// the clipboard as Unicode text and the real system colours.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/frmColor.h"
#include "color/contrast.h"
#include "favorites/frmDel.h"
#include "forms/text.h"
#include "hsl/frmHsl.h"
#include "palette/frmPal.h"
#include "support/program_ptr.h"
//
#include <windows.h>
//
#include <ole2.h>
//
#include <oleacc.h>

#include "forms/loupe.h"
#include "support/headless_program.h"
#include "win32/dragdrop.h"
#include "win32/eyedropper.h"
#include "win32/formwin.h"
#include "win32/win32platform.h"

namespace {

class Win32ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing_support::makeTempFolder();
        plat = std::make_unique<win32::Win32Platform>(folder.string());
        forms::setPlatform(plat.get());
        f = testing_support::makeProgram();
        f->load();
        plat->doEvents();
    }
    void TearDown() override {
        if (f && f->loaded()) f->unload();
        f.reset();
        plat.reset();
        forms::setPlatform(nullptr);
        testing_support::removeFolder(folder);
    }
    HWND hwnd(const forms::Control& c) const { return plat->window(*c.form())->hwndOf(&c); }
    // A key pressed and let go as the system delivers it to the window with the focus,
    // through the program's message loop, with Shift or Ctrl held as asked.
    void key(WORD vk, bool shift = false, bool ctrl = false) {
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(state);
        HWND to = GetFocus();
        PostMessageW(to, WM_KEYDOWN, vk, 1);
        PostMessageW(to, WM_KEYUP, vk, static_cast<LPARAM>(1u | (1u << 30) | (1u << 31)));
        plat->doEvents();
        state[VK_SHIFT] = state[VK_CONTROL] = 0;
        SetKeyboardState(state);
    }
    // The control whose window has the keyboard focus, by name.
    std::string focused(const forms::Form& w) const {
        HWND h = GetFocus();
        for (forms::Control* c : w.controls())
            if (plat->window(w)->hwndOf(c) == h) return c->name();
        return "none";
    }
    void activate(const forms::Form& w, const forms::Control& c) {
        SetForegroundWindow(plat->window(w)->hwnd());
        SetFocus(hwnd(c));
        plat->doEvents();
    }
    std::u16string shown(const forms::Control& c) const { return win32::windowText(hwnd(c)); }

    std::filesystem::path folder;
    std::unique_ptr<win32::Win32Platform> plat;
    testing_support::ProgramPtr f;
};

TEST_F(Win32ViewTest, TheMainWindowIsShownWithItsClientAreaAsDesigned) {
    win32::FormWin* w = plat->window(*f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindowVisible(w->hwnd()));
    RECT r;
    GetClientRect(w->hwnd(), &r);
    EXPECT_EQ(r.right, w->px(f->clientWidth));
    EXPECT_EQ(r.bottom, w->px(f->clientHeight));
    EXPECT_NE(GetMenu(w->hwnd()), nullptr);
    EXPECT_EQ(shown(f->cmdEnd), u"終了(&Q)");
}

TEST_F(Win32ViewTest, AProgramWriteShowsAtOnceAndRunsChangeOnlyOnce) {
    int changes = 0;
    const auto change = f->txtCol[0].onChange;
    f->txtCol[0].onChange = [&] {
        ++changes;
        change();
    };
    f->txtCol[0].setText(u"128");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shown(f->txtCol[0]), u"128");
    plat->doEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f->CopyText[0], u"RGB(128,0,0)");
}

TEST_F(Win32ViewTest, KeysTypedIntoABoxGoThroughItsKeyPressAndEditTheModel) {
    HWND box = hwnd(f->txtCol[1]);
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, 0, -1);
    for (wchar_t c : std::wstring(L"6x4")) SendMessageW(box, WM_CHAR, c, 1);
    plat->doEvents();
    // The channel box's key-press handler drops the letter.
    EXPECT_EQ(f->txtCol[1].text(), u"64");
    EXPECT_EQ(shown(f->txtCol[1]), u"64");
    SendMessageW(box, WM_CHAR, 8, 1);  // Backspace
    EXPECT_EQ(f->txtCol[1].text(), u"6");
    EXPECT_EQ(shown(f->txtCol[1]), u"6");
}

TEST_F(Win32ViewTest, APressOnABarSetsTheChannelFromThePixelUnderIt) {
    HWND bar = hwnd(f->lblCol[2]);
    const int x = plat->window(*f)->px(100 * 15);
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
    SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 20, 5));
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(x + 20, 5));
    EXPECT_EQ(f->txtCol[2].text(), u"120");
    EXPECT_EQ(shown(f->txtCol[2]), u"120");
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Win32ViewTest, APickInTheListReachesTheModelAsTheUsersSelection) {
    HWND list = hwnd(f->cmbSys);
    SendMessageW(list, CB_SETCURSEL, 6, 0);  // the window's background
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(f->cmbSys.listIndex(), 6);
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(f->txtCol[0].text(), forms::u16(std::to_string(GetRValue(c))));
    EXPECT_EQ(f->txtCol[2].text(), forms::u16(std::to_string(GetBValue(c))));
    // And a program selection shows in the window.
    f->cmbSys.setListIndex(0);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
}

// A right press on a channel box reaches its MouseDown after the box's own handling
// (the handler notes the value before the box's menu can paste into it).
TEST_F(Win32ViewTest, APressOnABoxReachesItsMouseDown) {
    f->txtCol[0].setText(u"42");
    f->OldCol = -1;
    SendMessageW(hwnd(f->txtCol[0]), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(f->OldCol, 42);
}

TEST_F(Win32ViewTest, MinimiseAndRestoreReachTheModel) {
    HWND main = plat->window(*f)->hwnd();
    ShowWindow(main, SW_MINIMIZE);
    plat->doEvents();
    EXPECT_EQ(f->state(), forms::Form::State::Minimized);
    ShowWindow(main, SW_RESTORE);
    plat->doEvents();
    EXPECT_EQ(f->state(), forms::Form::State::Normal);
}

TEST_F(Win32ViewTest, MenusShowTheModelsItemsAndCheckMarksWhenOpened) {
    HWND main = plat->window(*f)->hwnd();
    HMENU bar = GetMenu(main);
    // The model's menus, the help menu last.
    ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(f->menuBar.size()));
    ASSERT_EQ(f->menuBar.back(), &f->mnuHelp);
    HMENU fav = GetSubMenu(bar, 2);
    const auto open = [&](HMENU m) { SendMessageW(main, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m), 2); };
    open(fav);
    const int before = GetMenuItemCount(GetSubMenu(fav, 1));  // お気に入りの選択
    f->mnuFavSelList.load(f->mnuFavSelList.size());
    f->mnuFavSelList[f->mnuFavSelList.size() - 1].setCaption(u"RGB(1,2,3)");
    open(fav);
    HMENU sel = GetSubMenu(fav, 1);
    ASSERT_EQ(GetMenuItemCount(sel), before + 1);
    wchar_t caption[64] = {};
    GetMenuStringW(sel, static_cast<UINT>(before), caption, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(caption), L"RGB(1,2,3)");
    // A check mark set by the program shows the next time the menu opens.
    HMENU vis = GetSubMenu(bar, 1);
    f->mnuVisPal.setChecked(true);
    open(vis);
    EXPECT_TRUE(GetMenuState(vis, 0, MF_BYPOSITION) & MF_CHECKED);
    f->mnuVisPal.setChecked(false);
    open(vis);
    EXPECT_FALSE(GetMenuState(vis, 0, MF_BYPOSITION) & MF_CHECKED);
}

// Moved to a monitor of another DPI: the layout keeps its twips.
TEST_F(Win32ViewTest, ANewDpiPlacesAndSizesEverythingAgain) {
    HWND main = plat->window(*f)->hwnd();
    RECT suggested;
    GetWindowRect(main, &suggested);
    SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(plat->window(*f)->dpi(), 144);
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, MulDiv(f->clientWidth, 144, 1440));
    EXPECT_EQ(client.bottom, MulDiv(f->clientHeight, 144, 1440));
    RECT box;
    GetWindowRect(hwnd(f->txtCol[0]), &box);
    EXPECT_EQ(box.right - box.left, MulDiv(f->txtCol[0].rect().width, 144, 1440));
    // The bars still give one step a pixel of the design: 100 pixels at 96 dpi is 150 here.
    SendMessageW(hwnd(f->lblCol[0]), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 5));
    SendMessageW(hwnd(f->lblCol[0]), WM_LBUTTONUP, 0, MAKELPARAM(150, 5));
    EXPECT_EQ(f->txtCol[0].text(), u"100");
}

// The window goes where Windows suggests for the monitor it moved to, with the design's
// client area at the new DPI, and the model learns its new place.
TEST_F(Win32ViewTest, ANewDpiTakesThePlaceWindowsSuggests) {
    win32::FormWin* w = plat->window(*f);
    HWND main = w->hwnd();
    RECT before;
    GetWindowRect(main, &before);
    RECT suggested{before.left + 120, before.top + 60, before.left + 120 + 600, before.top + 60 + 500};
    SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    RECT after;
    GetWindowRect(main, &after);
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.top, suggested.top);
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, MulDiv(f->clientWidth, 120, 1440));
    EXPECT_EQ(client.bottom, MulDiv(f->clientHeight, 120, 1440));
    EXPECT_EQ(f->left(), w->twips(suggested.left));
    EXPECT_EQ(f->top(), w->twips(suggested.top));
}

// The palette is a fixed dialog with the ordinary caption, kept off the task bar by
// its owner, the main window, and not a tool window (which would leave it out of
// Alt+Tab). Its icon is checked on the real program (scripts/win-window-check).
TEST_F(Win32ViewTest, ThePaletteIsAnOwnedFixedDialogNotAToolWindow) {
    HWND main = plat->window(*f)->hwnd();
    HWND pal = plat->window(f->pal())->hwnd();
    const auto ex = static_cast<DWORD>(GetWindowLongPtrW(pal, GWL_EXSTYLE));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(pal, GWL_STYLE));
    EXPECT_FALSE(ex & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_EQ(GetWindow(pal, GW_OWNER), main);
    // The confirmation dialog stays a dialog without an icon.
    HWND del = plat->window(f->del())->hwnd();
    EXPECT_EQ(GetWindow(del, GW_OWNER), main);
    EXPECT_FALSE(GetWindowLongPtrW(del, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

// Every character of the sample's designed text (" Velmora Ver.1.32" and the credit
// line) lies whole inside the box's formatting rectangle, with the face this system
// gives the design's font; a Tab into the box keeps its first line at the top.
TEST_F(Win32ViewTest, TheSampleShowsEveryDesignedLineWholeAndATabKeepsItsTop) {
    HWND box = hwnd(f->txtLook);
    RECT format;
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    const std::u16string text = f->txtLook.text();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') continue;
        SCOPED_TRACE(i);
        const LRESULT pos = SendMessageW(box, EM_POSFROMCHAR, i, 0);
        ASSERT_NE(pos, -1);
        const int x = static_cast<int16_t>(LOWORD(pos)), y = static_cast<int16_t>(HIWORD(pos));
        SIZE size;
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(&text[i]), 1, &size);
        EXPECT_GE(y, format.top);
        EXPECT_LE(y + tm.tmHeight, format.bottom);
        EXPECT_LE(x + size.cx, format.right);
    }
    SelectObject(dc, old);
    ReleaseDC(box, dc);

    HWND main = plat->window(*f)->hwnd();
    SetForegroundWindow(main);
    HWND before = GetNextDlgTabItem(main, box, TRUE);
    ASSERT_NE(before, nullptr);
    SetFocus(before);
    for (int tries = 0; tries < 40 && GetFocus() != box; ++tries) {
        MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 1, 0, {}};
        IsDialogMessageW(main, &tab);
    }
    ASSERT_EQ(GetFocus(), box);
    EXPECT_EQ(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// The designed captions of the option buttons and check box show whole: the text
// fits beside the button's mark.
TEST_F(Win32ViewTest, OptionCaptionsFitBesideTheirMarks) {
    std::vector<const forms::OptionButton*> options{&f->optSel[0], &f->optSel[1]};
    for (const auto* o : options) {
        SCOPED_TRACE(std::string(o->name()));
        HWND b = hwnd(*o);
        RECT r;
        GetClientRect(b, &r);
        HDC dc = GetDC(b);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(b, WM_GETFONT, 0, 0)));
        SIZE size;
        const std::u16string c = o->caption();
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(c.c_str()), static_cast<int>(c.size()),
                              &size);
        SelectObject(dc, old);
        ReleaseDC(b, dc);
        // The mark and the gap after it, as the system draws radio buttons.
        const int mark = GetSystemMetrics(SM_CXMENUCHECK) + 4;
        EXPECT_LE(mark + size.cx, r.right) << "caption " << size.cx << " px beside a " << mark << " px mark";
    }
}

// What a screen reader reads through MSAA (and UI Automation's bridge to it): the
// names, values and descriptions the forms layer gives, as the Qt view gives them, and
// read again after a change.
TEST_F(Win32ViewTest, AccessibleNamesValuesAndDescriptionsReachMsaa) {
    const auto read = [&](const forms::Control& c) {
        IAccessible* acc = nullptr;
        HWND h = plat->window(*c.form())->hwndOf(&c);
        EXPECT_EQ(AccessibleObjectFromWindow(h, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&acc)),
                  S_OK);
        struct Read {
            std::wstring name, value, description;
            long role = 0;
        } r;
        if (!acc) return r;
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR s = nullptr;
        const auto take = [](BSTR b, std::wstring& into) {
            if (b) into = b;
            SysFreeString(b);
        };
        if (acc->get_accName(self, &s) == S_OK) take(s, r.name);
        s = nullptr;
        if (acc->get_accValue(self, &s) == S_OK) take(s, r.value);
        s = nullptr;
        if (acc->get_accDescription(self, &s) == S_OK) take(s, r.description);
        VARIANT role;
        VariantInit(&role);
        if (acc->get_accRole(self, &role) == S_OK && role.vt == VT_I4) r.role = role.lVal;
        acc->Release();
        return r;
    };
    struct Case {
        const forms::Control* control;
        const wchar_t* name;
        const wchar_t* value;
        long role;
    };
    const Case cases[] = {
        {&f->lblCol[0], L"赤のグラフ: 0", L"0", ROLE_SYSTEM_SLIDER},
        {&f->picCol[2], L"青のグラフ: 0", L"0", ROLE_SYSTEM_GRAPHIC},
        {&f->txtCol[1], L"緑: 0", L"0", 0},
        {&f->picLook, L"見本の色: #000000", L"#000000", ROLE_SYSTEM_GRAPHIC},
        {&f->lblCopy[1], L"16進数形式: &H00000000", L"&H00000000", ROLE_SYSTEM_STATICTEXT},
        {&f->cmdEnd, L"終了", nullptr, 0},  // a standard control: the system's role
        {&f->fraCol, L"色情報", nullptr, ROLE_SYSTEM_GROUPING},
        {&f->pal().lblInfo, L"RGB(Red,Green,Blue)", nullptr, ROLE_SYSTEM_STATICTEXT},
    };
    f->pal().show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->name());
        const auto r = read(*c.control);
        EXPECT_EQ(r.name, c.name);
        if (c.value) {
            EXPECT_EQ(r.value, c.value);
        }
        if (c.role) {
            EXPECT_EQ(r.role, c.role);
        }
    }
    EXPECT_EQ(read(f->txtLook).description, L"選んだ色で塗られる見本の文字列です。テキストは編集できます");
    f->txtCol[0].setText(u"128");
    EXPECT_EQ(read(f->lblCol[0]).name, L"赤のグラフ: 128");
    EXPECT_EQ(read(f->lblCopy[0]).value, L"RGB(128,0,0)");
}

// The eyedropper reads the screen through GDI: the pointer over the red bar's pale red
// shows it in the magnifier's centre (outlined, enlarged), a left click takes it into
// the editor; Esc and a right click cancel without a change.
TEST_F(Win32ViewTest, TheEyedropperTakesThePixelUnderThePointerWithTheMagnifiersRules) {
    HWND main = plat->window(*f)->hwnd();
    SetForegroundWindow(main);
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(plat->screenPickUnavailable().empty());
    // A point of the red bar right of its caption: the bar's back colour.
    POINT onBar{MulDiv(3400, plat->window(*f)->dpi(), 1440), 6};
    ClientToScreen(hwnd(f->lblCol[0]), &onBar);
    const auto start = [&] {
        f->mnuVisPick.userClick();
        ASSERT_NE(plat->screenPick(), nullptr);
        ASSERT_TRUE(plat->screenPick()->active());
    };
    const auto at = [&](POINT p) {
        return MAKELPARAM(p.x - GetSystemMetrics(SM_XVIRTUALSCREEN),
                          p.y - GetSystemMetrics(SM_YVIRTUALSCREEN));
    };
    start();
    HWND pick = plat->screenPick()->window();
    EXPECT_EQ(plat->screenPick()->pixel(onBar.x, onBar.y), f->picCol[0].backColor());
    SendMessageW(pick, WM_MOUSEMOVE, 0, at(onBar));
    // The magnifier beside the pointer: the centre cell's inside shows the pixel, its
    // outline is black on this light colour.
    const int x0 = onBar.x - GetSystemMetrics(SM_XVIRTUALSCREEN) + forms::loupe::kGap + 1 +
                   forms::loupe::kCentre * forms::loupe::kZoom;
    const int y0 = onBar.y - GetSystemMetrics(SM_YVIRTUALSCREEN) + forms::loupe::kGap + 1 +
                   forms::loupe::kCentre * forms::loupe::kZoom;
    HDC dc = GetDC(pick);
    EXPECT_EQ(static_cast<forms::Colour>(GetPixel(dc, x0 + 3, y0 + 3)), f->picCol[0].backColor());
    EXPECT_EQ(static_cast<forms::Colour>(GetPixel(dc, x0, y0 + 3)), 0);
    ReleaseDC(pick, dc);
    SendMessageW(pick, WM_LBUTTONDOWN, MK_LBUTTON, at(onBar));
    plat->doEvents();
    EXPECT_FALSE(plat->screenPick()->active());
    EXPECT_EQ(f->txtCol[0].text() + u"," + f->txtCol[1].text() + u"," + f->txtCol[2].text(), u"255,192,192");

    f->txtCol[0].setText(u"7");
    for (const auto& [message, key] :
         {std::pair<UINT, WPARAM>{WM_KEYDOWN, VK_ESCAPE}, {WM_RBUTTONDOWN, MK_RBUTTON}}) {
        start();
        SendMessageW(plat->screenPick()->window(), message, key, at(onBar));
        plat->doEvents();
        EXPECT_FALSE(plat->screenPick()->active());
        EXPECT_EQ(f->txtCol[0].text(), u"7");
    }
}

TEST_F(Win32ViewTest, ClipboardHoldsUnicodeTextOnly) {
    plat->clipboardSetText(u"色 #102030");
    EXPECT_TRUE(plat->clipboardHasText());
    EXPECT_EQ(plat->clipboardText(), u"色 #102030");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(CountClipboardFormats() > 0, true);
    EXPECT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
    CloseClipboard();
    plat->clipboardClear();
    EXPECT_FALSE(plat->clipboardHasText());
    EXPECT_EQ(plat->clipboardText(), u"");
}

TEST_F(Win32ViewTest, SystemColoursAreTheDesktopsOwn) {
    for (int n = 0; n < forms::kSysColourCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(plat->sysColour(n), static_cast<forms::Colour>(GetSysColor(n)));
        EXPECT_EQ(forms::resolveColour(static_cast<forms::Colour>(0x80000000u | static_cast<unsigned>(n))),
                  static_cast<forms::Colour>(GetSysColor(n)));
    }
}

// A new colour scheme: the windows repaint, and what shows a system colour (the form
// and the frames show the button face) takes its new value.
TEST_F(Win32ViewTest, ANewColourSchemeRepaintsWhatShowsASystemColour) {
    HWND main = plat->window(*f)->hwnd();
    SetForegroundWindow(main);
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const auto pixelAt = [](HWND h, int x, int y) {
        HDC dc = GetDC(h);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(h, dc);
        return c;
    };
    HWND frame = hwnd(f->fraCol);
    const COLORREF before = GetSysColor(COLOR_BTNFACE);
    ASSERT_EQ(pixelAt(main, 1, 100), before);
    const int index = COLOR_BTNFACE;
    const COLORREF scheme = RGB(192, 128, 64);
    ASSERT_TRUE(SetSysColors(1, &index, &scheme));
    plat->doEvents();
    EXPECT_EQ(plat->sysColour(COLOR_BTNFACE), static_cast<forms::Colour>(scheme));
    EXPECT_EQ(pixelAt(main, 1, 100), scheme);
    EXPECT_EQ(pixelAt(frame, 3, 80), scheme);
    SetSysColors(1, &index, &before);
    plat->doEvents();
}

// The letters of the sample as the system colour itself (filled with a back colour that
// is a code): a new scheme repaints them in its value, and the hue window's contrast
// follows at once, while the channel values stay as they were resolved.
TEST_F(Win32ViewTest, ANewColourSchemeReachesTheSampleAndTheContrastOfTheHueWindow) {
    f->cmbSys.userSelect(9);  // window text, as the back colour
    f->mnuEditBack_Click();   // the letters take the code itself
    f->mnuVisHsl.userClick();
    plat->doEvents();
    ASSERT_EQ(f->txtLook.foreColor(), static_cast<forms::Colour>(0x80000008));
    const auto rgbOf = [](COLORREF c) { return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}; };
    const COLORREF back = static_cast<COLORREF>(forms::resolveColour(f->txtLook.backColor()));
    const auto whitePixels = [&] {
        HWND h = hwnd(f->txtLook);
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        RECT r;
        GetClientRect(h, &r);
        HDC dc = GetDC(h);
        int n = 0;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) n += GetPixel(dc, x, y) == RGB(255, 255, 255);
        ReleaseDC(h, dc);
        return n;
    };
    const COLORREF before = GetSysColor(COLOR_WINDOWTEXT);
    ASSERT_NE(before, RGB(255, 255, 255));
    EXPECT_EQ(f->Hsl->lblRatio.caption(), ContrastText(ContrastRatio(rgbOf(before), rgbOf(back))));
    EXPECT_EQ(whitePixels(), 0);
    const std::u16string copies = f->lblCopy[0].caption() + f->lblCopy[1].caption();

    const int index = COLOR_WINDOWTEXT;
    const COLORREF white = RGB(255, 255, 255);
    ASSERT_TRUE(SetSysColors(1, &index, &white));
    plat->doEvents();
    EXPECT_EQ(f->Hsl->lblRatio.caption(), ContrastText(ContrastRatio({255, 255, 255}, rgbOf(back))));
    EXPECT_GT(whitePixels(), 50);
    EXPECT_EQ(f->lblCopy[0].caption() + f->lblCopy[1].caption(), copies);
    SetSysColors(1, &index, &before);
    plat->doEvents();
}

// A button on the form itself (not in a frame) reports its click to the form's window.
TEST_F(Win32ViewTest, AButtonOnTheFormItselfIsPressed) {
    SendMessageW(hwnd(f->cmdEnd), BM_CLICK, 0, 0);
    EXPECT_FALSE(f->loaded()) << "終了(&Q) did not end the program";
}

TEST_F(Win32ViewTest, AButtonsAccessKeyPressesIt) {
    HWND main = plat->window(*f)->hwnd();
    SetForegroundWindow(main);
    SetFocus(hwnd(f->txtCol[0]));
    PostMessageW(hwnd(f->txtCol[0]), WM_SYSCHAR, L'q', 1 << 29);
    plat->doEvents();
    EXPECT_FALSE(f->loaded()) << "Alt+Q did not press 終了(&Q)";
}

TEST_F(Win32ViewTest, TheCloseBoxUnloadsTheProgramThroughItsQueryUnload) {
    HWND main = plat->window(*f)->hwnd();
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(f->loaded());
    EXPECT_FALSE(IsWindow(main));
}

// The end of the session, as Windows tells it (the query, then the end): the program
// closes as from its close box, and a changed favourite is in velmora.ini.
TEST_F(Win32ViewTest, TheSessionEndSavesTheFavouritesAndClosesTheProgram) {
    enum class Up { MainOnly, Palette, DeletionDialog };
    for (const Up up : {Up::DeletionDialog, Up::MainOnly, Up::Palette}) {
        SCOPED_TRACE(static_cast<int>(up));
        if (!f || !f->loaded()) {
            f = testing_support::makeProgram();
            f->load();
            plat->doEvents();
        }
        std::filesystem::remove(folder / "velmora.ini");
        f->txtCol[0].setText(u"255");
        f->txtCol[1].setText(u"128");
        f->mnuFavAdd.userClick();
        HWND main = plat->window(*f)->hwnd();
        if (up == Up::DeletionDialog) {
            // The end comes while the deletion dialog's own message loop runs.
            PostMessageW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
            PostMessageW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
            f->mnuFavDelList.userClick(1);
            EXPECT_FALSE(f->del().loaded());
        } else {
            if (up == Up::Palette) {
                f->mnuVisPal.userClick();
                // The palette hears of it too; it leaves the ending to the main window.
                HWND pal = plat->window(f->pal())->hwnd();
                EXPECT_EQ(SendMessageW(pal, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
                EXPECT_TRUE(f->pal().loaded());
            }
            EXPECT_EQ(SendMessageW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
            SendMessageW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        }
        EXPECT_FALSE(f->loaded());
        EXPECT_FALSE(IsWindow(main));
        std::ifstream in(folder / "velmora.ini", std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(saved.find("No.1=RGB(255,128,0)"), std::string::npos) << saved;
        plat->doEvents();
    }
}

// The palette's field and bar take their keys through the window's own key routing:
// the field's point moves and Enter picks it; the bar's End sets the fixed value.
TEST_F(Win32ViewTest, ThePalettesFieldAndBarAnswerKeys) {
    f->mnuVisPal.userClick();
    plat->doEvents();
    win32::FormWin* pw = plat->window(f->pal());
    ASSERT_NE(pw, nullptr);
    const auto key = [&](HWND to, WPARAM vk) {
        PostMessageW(to, WM_KEYDOWN, vk, 1);
        PostMessageW(to, WM_KEYUP, vk, 1 | (1u << 30) | (1u << 31));
        plat->doEvents();
    };
    HWND field = pw->hwndOf(&f->pal().picPal);
    f->pal().picPal.setFocus();
    plat->doEvents();
    key(field, VK_RIGHT);
    key(field, VK_DOWN);
    EXPECT_EQ(f->pal().picPal.marker(), (forms::PictureBox::Point{64, 64}));
    EXPECT_TRUE(f->pal().keyboardInUse);
    key(field, VK_RETURN);
    EXPECT_EQ(f->txtCol[1].text(), u"128");
    EXPECT_EQ(f->txtCol[2].text(), u"128");
    HWND bar = pw->hwndOf(&f->pal().picBar);
    f->pal().picBar.setFocus();
    plat->doEvents();
    key(bar, VK_END);
    EXPECT_EQ(f->txtCol[0].text(), u"255");
    EXPECT_EQ(f->pal().Kosa, 255);
}

// Tab, Shift+Tab and Ctrl+Tab go round the main window from every control, the box of
// several lines and the copy labels included; the step keys work in a channel box; Space
// on a copy label copies.
TEST_F(Win32ViewTest, TabGoesRoundTheMainWindowAndNeverStaysInTheSampleText) {
    activate(*f, f->cmbSys);
    ASSERT_EQ(focused(*f), "cmbSys");
    const std::vector<std::string> order = {"cmdPaste",  "lblCopy(0)", "lblCopy(1)", "lblCopy(2)",
                                            "cmdEnd",    "txtLook",    "optSel(0)",  "optSel(1)",
                                            "txtCol(0)", "txtCol(1)",  "txtCol(2)",  "cmbSys"};
    std::vector<std::string> seen;
    for (size_t i = 0; i < order.size(); ++i) {
        key(VK_TAB);
        seen.push_back(focused(*f));
    }
    EXPECT_EQ(seen, order);
    activate(*f, f->txtLook);
    key(VK_TAB, false, true);
    EXPECT_EQ(focused(*f), "optSel(0)") << "Ctrl+Tab out of the sample text";
    key(VK_TAB, true);
    EXPECT_EQ(focused(*f), "txtLook");
    key(VK_TAB, true);
    EXPECT_EQ(focused(*f), "cmdEnd") << "Shift+Tab out of the sample text";
    EXPECT_EQ(f->txtLook.text().find(u'\t'), std::u16string::npos);
}

TEST_F(Win32ViewTest, StepKeysInAChannelBoxAndSpaceOnACopyLabel) {
    activate(*f, f->txtCol[0]);
    const struct {
        WORD vk;
        const char16_t* box;
    } steps[] = {{VK_UP, u"1"}, {VK_PRIOR, u"17"}, {VK_DOWN, u"16"}, {VK_NEXT, u"0"}};
    for (const auto& s : steps) {
        key(s.vk);
        EXPECT_EQ(f->txtCol[0].text(), s.box);
        EXPECT_EQ(shown(f->txtCol[0]), s.box);
    }
    f->txtCol[1].setText(u"128");
    activate(*f, f->cmdPaste);
    key(VK_TAB);
    key(VK_TAB);
    ASSERT_EQ(focused(*f), "lblCopy(1)");
    plat->clipboardClear();
    key(VK_SPACE);
    EXPECT_EQ(plat->clipboardText(), u"&H00008000");
    EXPECT_EQ(f->lblCopy[1].backColor(), 0x00000000);  // let go with the key
    plat->clipboardClear();
    key(VK_RETURN);
    EXPECT_EQ(plat->clipboardText(), u"&H00008000");
}

// The palette: Tab visits the field, the bar, each option, the sync button and Hide; the
// arrows choose among the options; Esc hides it.
TEST_F(Win32ViewTest, ThePalettesTabOrderAndItsOptionGroupByTheArrows) {
    f->mnuVisPal.userClick();
    plat->doEvents();
    frmPal& p = f->pal();
    activate(p, p.cmdHide);
    std::vector<std::string> seen;
    for (int i = 0; i < 7; ++i) {
        key(VK_TAB);
        seen.push_back(focused(p));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"picPal", "picBar", "optChk(0)", "optChk(1)", "optChk(2)",
                                              "chkRefresh", "cmdHide"}));
    activate(p, p.optChk[0]);
    key(VK_DOWN);
    EXPECT_EQ(focused(p), "optChk(1)");
    EXPECT_TRUE(p.optChk[1].value());
    EXPECT_EQ(SendMessageW(hwnd(p.optChk[1]), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(hwnd(p.optChk[0]), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(p.lblBar.caption(), u"Green");
    key(VK_UP);
    EXPECT_TRUE(p.optChk[0].value());
    key(VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(plat->window(p)->hwnd()));
}

// A dropped-down system-colour list takes Enter (keeping the entry it shows) and Esc.
TEST_F(Win32ViewTest, AnOpenListTakesEnterAndEsc) {
    HWND list = hwnd(f->cmbSys);
    for (const WORD close : {WORD{VK_RETURN}, WORD{VK_ESCAPE}}) {
        SCOPED_TRACE(close);
        activate(*f, f->cmbSys);
        SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
        plat->doEvents();
        ASSERT_TRUE(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0));
        key(close);
        EXPECT_FALSE(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0)) << "the list is still down";
        EXPECT_FALSE(f->cmbSys.listShown());
    }
    // The arrows move the entry shown; Enter chooses it, Esc chooses nothing.
    for (const WORD close : {WORD{VK_ESCAPE}, WORD{VK_RETURN}}) {
        SCOPED_TRACE(close);
        activate(*f, f->cmbSys);
        SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
        plat->doEvents();
        key(VK_DOWN);
        key(VK_DOWN);
        EXPECT_EQ(f->cmbSys.listIndex(), 0) << "chosen while the list is down";
        key(close);
        EXPECT_FALSE(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0));
        const int chosen = close == VK_RETURN ? 2 : 0;
        EXPECT_EQ(f->cmbSys.listIndex(), chosen);
        EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), chosen);
        EXPECT_EQ(f->CopyText[1], chosen == 2 ? u"&H80000001" : u"&H00000000");
    }
}

// Menus are brought up to date as they open: the further copy forms show the current
// colour's texts, and the eyedropper item is enabled only where a pick can be made.
TEST_F(Win32ViewTest, MenusAreRefreshedAsTheyOpen) {
    HWND main = plat->window(*f)->hwnd();
    HMENU bar = GetMenu(main);
    const auto open = [&](HMENU m, int pos) {
        SendMessageW(main, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m), pos);
        return m;
    };
    const auto captions = [&] {
        std::vector<std::u16string> out;
        for (const auto& item : f->mnuEditOtherList) out.push_back(item.caption());
        return out;
    };
    f->mnuEditOther.userOpen();
    const std::vector<std::u16string> black = captions();
    f->txtCol[0].setText(u"255");
    f->txtCol[1].setText(u"128");
    HMENU edit = open(GetSubMenu(bar, 0), 0);
    HMENU other = GetSubMenu(edit, 3);  // その他の形式でコピー
    ASSERT_NE(other, nullptr);
    std::vector<std::u16string> shownCaptions;
    for (int i = 0; i < GetMenuItemCount(other); ++i) {
        wchar_t caption[128] = {};
        GetMenuStringW(other, static_cast<UINT>(i), caption, 128, MF_BYPOSITION);
        shownCaptions.emplace_back(reinterpret_cast<const char16_t*>(caption));
    }
    f->mnuEditOther.userOpen();  // what the texts of 255,128,0 are
    const std::vector<std::u16string> current = captions();
    EXPECT_EQ(shownCaptions, current);
    for (size_t i = 0; i < current.size() && i < black.size(); ++i)
        EXPECT_NE(current[i], black[i]) << forms::toUtf8(current[i]);
    HMENU vis = open(GetSubMenu(bar, 1), 1);
    const bool grayed = (GetMenuState(vis, 1, MF_BYPOSITION) & MF_GRAYED) != 0;  // スポイト
    EXPECT_EQ(grayed, !plat->screenPickUnavailable().empty());
}

// Every press of every button counts, the second of a double-click too: a copy label
// looks ordinary again after a double-click of any button, a bar takes the second press,
// and a channel box notes its value at the right button's second press.
TEST_F(Win32ViewTest, ADoubleClickOfAnyButtonIsTwoPressesAndTwoReleases) {
    const struct {
        UINT down, dbl, up;
        WPARAM held;
    } buttons[] = {{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP, MK_LBUTTON},
                   {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_RBUTTONUP, MK_RBUTTON},
                   {WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_MBUTTONUP, MK_MBUTTON}};
    const int x1 = plat->window(*f)->px(40 * 15), x2 = plat->window(*f)->px(90 * 15);
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.down);
        HWND label = hwnd(f->lblCopy[0]);
        int copies = 0;
        const auto copyDown = f->lblCopy[0].onMouseDown;
        f->lblCopy[0].onMouseDown = [&](int16_t bt, int16_t s, float x, float y) {
            ++copies;
            copyDown(bt, s, x, y);
        };
        SendMessageW(label, b.down, b.held, MAKELPARAM(5, 5));
        SendMessageW(label, b.up, 0, MAKELPARAM(5, 5));
        SendMessageW(label, b.dbl, b.held, MAKELPARAM(5, 5));
        EXPECT_EQ(f->lblCopy[0].backColor(), 0x00FFFFC0);  // pressed while held
        SendMessageW(label, b.up, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(copies, 2);
        EXPECT_EQ(f->lblCopy[0].backColor(), 0x00000000);
        EXPECT_EQ(f->lblCopy[0].foreColor(), 0x00FFFFC0);
        f->lblCopy[0].onMouseDown = copyDown;

        HWND bar = hwnd(f->lblCol[1]);
        SendMessageW(bar, b.down, b.held, MAKELPARAM(x1, 5));
        SendMessageW(bar, b.up, 0, MAKELPARAM(x1, 5));
        SendMessageW(bar, b.dbl, b.held, MAKELPARAM(x2, 5));
        SendMessageW(bar, b.up, 0, MAKELPARAM(x2, 5));
        EXPECT_EQ(f->txtCol[1].text(), u"90");
        EXPECT_EQ(GetCapture(), nullptr);
    }
    f->txtCol[2].setText(u"42");
    f->OldCol = -1;
    SendMessageW(hwnd(f->txtCol[2]), WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(f->OldCol, 42);
}

// Ctrl+A selects the whole sample text, so that typing replaces it.
TEST_F(Win32ViewTest, CtrlAInTheSampleTextSelectsItAll) {
    activate(*f, f->txtLook);
    HWND box = hwnd(f->txtLook);
    SendMessageW(box, EM_SETSEL, 3, 3);
    PostMessageW(box, WM_CHAR, 1, 1);  // Ctrl+A
    plat->doEvents();
    DWORD start = 0, end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, static_cast<DWORD>(f->txtLook.text().size()));
    PostMessageW(box, WM_CHAR, L'x', 1);
    plat->doEvents();
    EXPECT_EQ(f->txtLook.text(), u"x");
}

// The main window is an OLE drop target (the palette is none); a drop through it, of the
// data object a drag out of the program makes, is pasted once the drop is over.
TEST_F(Win32ViewTest, TheMainWindowsDropTargetPastesWhatADragCarries) {
    HWND main = plat->window(*f)->hwnd();
    IDropTarget* target = win32::dropTargetOf(main);
    ASSERT_NE(target, nullptr);
    EXPECT_NE(GetPropW(main, L"OleDropTargetInterface"), nullptr);  // registered with OLE itself
    EXPECT_EQ(win32::dropTargetOf(plat->window(f->pal())->hwnd()), nullptr);

    // (A refused text's message is the paste's own, tested without a display.)
    struct Row {
        forms::DragData data;
        std::u16string html;
    };
    const Row rows[] = {
        {{u"RGB(255,128,0)", std::nullopt}, u"#FF8000"},
        {{std::nullopt, 0x001E140A}, u"#0A141E"},
        {{u"#010203", 0x00FFFFFF}, u"#010203"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(forms::toUtf8(r.html));
        IDataObject* object = win32::newDataObject(r.data);
        EXPECT_EQ(win32::dragDataOf(object), r.data);  // what a drag carries reads back whole
        const POINTL at{10, 10};
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(target->DragEnter(object, MK_LBUTTON, at, &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
        effect = DROPEFFECT_COPY;
        EXPECT_EQ(target->Drop(object, 0, at, &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
        plat->doEvents();  // the drop reaches the form from the window's message loop
        EXPECT_EQ(f->CopyText[2], r.html);
        object->Release();
    }
    // Nothing the program can use is refused over the window.
    IDataObject* empty = win32::newDataObject({});
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragEnter(empty, MK_LBUTTON, POINTL{10, 10}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    target->DragLeave();
    empty->Release();
}

// A left press on a copy label that moves past the drag rectangle runs OLE's drag; its
// end is the label's release (it looks ordinary again) and the press still copied.
TEST_F(Win32ViewTest, APressMovedPastTheDragRectangleRunsADragThatEndsAsARelease) {
    HWND label = hwnd(f->lblCopy[2]);
    SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(f->lblCopy[2].backColor(), 0x00FFFFC0);  // pressed
    // The button is not really down, so OLE's loop drops at once wherever the pointer is.
    SendMessageW(label, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5 + GetSystemMetrics(SM_CXDRAG) + 2, 5));
    plat->doEvents();
    EXPECT_EQ(f->lblCopy[2].backColor(), 0x00000000);
    EXPECT_EQ(f->lblCopy[2].foreColor(), 0x00FFFFC0);
    EXPECT_EQ(plat->clipboardText(), u"#000000");
}

}  // namespace
