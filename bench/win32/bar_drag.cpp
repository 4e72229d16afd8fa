// A drag on a bar of the Win32 view, event by event with every repaint it asks for done
// inside the event, against a bare GDI paint of the same rectangles (windows of a plain
// class where each window that changes lies, each filled and given a line of text in its
// own WM_PAINT, repainted at once): the main window's red bar, and the palette's bar with
// sync on (which re-renders the field each event).
//   bar_drag_bench [events]   (prints: main bar, its bare paint, palette bar, its bare
//   paint, in microseconds an event)
#include "program/program.h"
//
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "favorites/frmDel.h"
#include "palette/frmPal.h"
#include "win32/formwin.h"
#include "win32/win32platform.h"

namespace {

LARGE_INTEGER g_freq;
double now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(g_freq.QuadPart);
}

// x positions that sweep the bar back and forth, every event a new value.
int sweep(int i, int width) {
    const int span = width - 20;
    const int k = i % (2 * span);
    return 10 + (k < span ? k : 2 * span - k);
}

double drag(HWND bar, int events) {
    RECT r;
    GetClientRect(bar, &r);
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
    const double t0 = now();
    for (int i = 0; i < events; ++i) {
        SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(sweep(i, r.right), 5));
    }
    GdiFlush();
    const double t = now() - t0;
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
    return t / events;
}

// The reference: windows of a plain class at the same places and sizes, each painting
// itself bare in its WM_PAINT (a fill and a line of text; the field one image), asked to
// repaint at once as the program's controls are.
std::vector<uint32_t> g_image(127 * 127);
int g_step = 0;

LRESULT CALLBACK barePaint(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    if (GetWindowLongPtrW(h, GWLP_USERDATA)) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = 127;
        bi.bmiHeader.biHeight = -127;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        for (size_t p = 0; p < g_image.size(); ++p)
            g_image[p] = static_cast<uint32_t>(g_step) + static_cast<uint32_t>(p);
        SetDIBitsToDevice(dc, 0, 0, 127, 127, 0, 0, 0, 127, g_image.data(), &bi, DIB_RGB_COLORS);
    } else {
        HBRUSH b = CreateSolidBrush(RGB(g_step & 0xFF, 0, 0));
        FillRect(dc, &r, b);
        DeleteObject(b);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, L"RGB(128,0,0)", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    EndPaint(h, &ps);
    return 0;
}

double bare(const std::vector<HWND>& windows, HWND field, int events) {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &barePaint;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BarePaint";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    std::vector<HWND> copies;
    HWND top = CreateWindowExW(0, L"BarePaint", L"bare", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    std::vector<HWND> all = windows;
    if (field) all.push_back(field);
    for (HWND h : all) {
        RECT r;
        GetWindowRect(h, &r);
        POINT p{r.left, r.top};
        ScreenToClient(GetAncestor(h, GA_ROOT), &p);
        HWND c = CreateWindowExW(0, L"BarePaint", L"", WS_CHILD | WS_VISIBLE, p.x, p.y, r.right - r.left,
                                 r.bottom - r.top, top, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(c, GWLP_USERDATA, h == field ? 1 : 0);
        copies.push_back(c);
    }
    UpdateWindow(top);
    const double t0 = now();
    for (int i = 0; i < events; ++i) {
        g_step = i;
        for (HWND c : copies) RedrawWindow(c, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    GdiFlush();
    const double t = (now() - t0) / events;
    DestroyWindow(top);
    return t;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int events = argc > 1 ? std::max(10, _wtoi(argv[1])) : 400;
    QueryPerformanceFrequency(&g_freq);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    char folder[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, temp, -1, folder, sizeof folder, nullptr, nullptr);
    win32::Win32Platform platform{std::string(folder)};
    forms::setPlatform(&platform);
    {
        Program program;
        frmColor& frm = program.Color;
        frm.load();
        platform.doEvents();
        win32::FormWin& main = *platform.window(frm);
        const auto of = [](win32::FormWin& w, const forms::Control& c) { return w.hwndOf(&c); };
        std::vector<HWND> mainRects{of(main, frm.lblCol[0]),  of(main, frm.txtCol[0]),
                                    of(main, frm.lblCopy[0]), of(main, frm.lblCopy[1]),
                                    of(main, frm.lblCopy[2]), of(main, frm.picLook),
                                    of(main, frm.txtLook)};
        drag(of(main, frm.lblCol[0]), 20);  // warm
        const double bar = drag(of(main, frm.lblCol[0]), events);
        const double barBare = bare(mainRects, nullptr, events);

        // The palette open, sync on, red its fixed channel: a drag on its bar sets the red
        // box too, so the main window's rectangles change with the field.
        frm.mnuVisPal.userClick();
        frmPal& pal = frm.pal();
        if (!pal.chkRefresh.value()) pal.chkRefresh.userClick();
        platform.doEvents();
        win32::FormWin& pw = *platform.window(pal);
        std::vector<HWND> palRects = mainRects;
        palRects.push_back(of(pw, pal.lblBar));
        palRects.push_back(of(pw, pal.lblInfo));
        drag(of(pw, pal.lblBar), 20);
        const double palBar = drag(of(pw, pal.lblBar), events);
        const double palBare = bare(palRects, of(pw, pal.picPal), events);
        std::printf("%.1f %.1f %.1f %.1f\n", bar, barBare, palBar, palBare);
        frm.unload();
    }
    forms::setPlatform(nullptr);
    return 0;
}
