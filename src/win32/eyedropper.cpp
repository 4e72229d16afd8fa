/*
 * Lets the user pick a colour from any screen. start() copies the whole desktop into a bitmap and
 * covers it with a topmost window showing that copy, so neither the window nor its magnifier can
 * alter the colours read. Messages pass from proc to handle, which moves the magnifier or calls
 * finish; only a left press reports a colour to the callback. pointer_ and pixel() use screen
 * coordinates and loupe_ uses window coordinates, with left_ and top_ as the difference. release()
 * drops window and copy, while the font is kept for later picks.
 */
#include "win32/eyedropper.h"

#include <windowsx.h>

#include <string>
#include <vector>

#include "color/colortext.h"
#include "forms/loupe.h"

namespace win32 {

namespace {

constexpr wchar_t kPickClass[] = L"VelmoraScreenPick";

namespace loupe = forms::loupe;

// A packed 0x00BBGGRR colour as a DIB pixel (0x00RRGGBB), and back.
uint32_t dibOf(forms::Colour c) {
    // Red and blue change places and green stays: 0x00FF8000 becomes 0x000080FF.
    const auto v = static_cast<uint32_t>(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}
forms::Colour packedOf(uint32_t d) {
    // The same swap; the masks also drop whatever the pixel's fourth byte holds.
    return static_cast<forms::Colour>(((d & 0xFF) << 16) | (d & 0xFF00) | ((d >> 16) & 0xFF));
}

// A top-down 32-bit DIB of the given size: the form the screen is read into and shown from.
BITMAPINFO topDown(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height puts the top row first, and 32-bit rows have no padding, so pixel() can
    // index by y * width + x.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

}  // namespace

ScreenPick::~ScreenPick() {
    // Ends a pick still in progress without calling its callback.
    release();
    if (font_) DeleteObject(font_);
}

forms::Colour ScreenPick::pixel(int x, int y) const {
    // The desktop's origin is negative when a screen lies left of or above the primary one: with
    // left_ at -1920, x = -1900 is column 20. Points outside the copy give 0, so magnifier cells
    // beyond the edge are black.
    x -= left_;
    y -= top_;
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return packedOf(bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)]);
}

void ScreenPick::start(Done done) {
    // A second call during a pick is ignored, and its callback is never called.
    if (active()) return;
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
        wc.lpfnWndProc = &ScreenPick::proc;
        wc.lpszClassName = kPickClass;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    // The whole desktop, every screen, read once.
    left_ = GetSystemMetrics(SM_XVIRTUALSCREEN);
    top_ = GetSystemMetrics(SM_YVIRTUALSCREEN);
    width_ = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    height_ = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width_ <= 0 || height_ <= 0) return;
    const BITMAPINFO bi = topDown(width_, height_);
    void* bits = nullptr;
    // The pixel memory belongs to the bitmap, so bits_ is valid only until shot_ is deleted.
    shot_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!shot_) return;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, shot_);
    // Must happen before the window below is shown, or it would be in its own picture. CAPTUREBLT
    // includes layered windows.
    BitBlt(mem, 0, 0, width_, height_, screen, left_, top_, SRCCOPY | CAPTUREBLT);
    // GDI may batch its calls; the copy has to be finished before the bits are read directly.
    GdiFlush();
    // A bitmap still selected into a DC cannot be deleted later.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    bits_ = static_cast<const uint32_t*>(bits);
    if (!font_)
        font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, nullptr);

    done_ = std::move(done);
    GetCursorPos(&pointer_);
    loupe_ = {};
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPickClass, L"", WS_POPUP, left_, top_, width_,
                            height_, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_) {
        // The copy is freed again, and the callback is not called.
        release();
        return;
    }
    // Places the magnifier before the window is shown, so the first paint already has it.
    moveTo(pointer_);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
    // Keys need the focus set above; the capture brings the mouse, and its loss arrives as
    // WM_CAPTURECHANGED.
    SetCapture(hwnd_);
    UpdateWindow(hwnd_);
}

LRESULT CALLBACK ScreenPick::proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<ScreenPick*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    // While CreateWindowExW is still running hwnd_ is not set yet, and after release() the stored
    // pointer is 0; messages from both phases get the default handling.
    if (!self || self->hwnd_ != h) return DefWindowProcW(h, m, w, l);
    return self->handle(m, w, l);
}

LRESULT ScreenPick::handle(UINT m, WPARAM w, LPARAM l) {
    // The borderless window starts at the desktop's origin, so adding that origin turns client
    // coordinates into screen ones.
    const auto at = [&] { return POINT{GET_X_LPARAM(l) + left_, GET_Y_LPARAM(l) + top_}; };
    switch (m) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            paint(dc, ps.rcPaint);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Reports the background as erased: paint covers the dirty area itself, and erasing
            // first would flicker.
            return 1;
        case WM_MOUSEMOVE:
            moveTo(at());
            return 0;
        case WM_LBUTTONDOWN:
            finish(true, at());
            return 0;
        case WM_RBUTTONDOWN:
            finish(false);
            return 0;
        case WM_KEYDOWN:
            if (w == VK_ESCAPE) finish(false);
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the mouse (a system key, another program): no pick.
            if (reinterpret_cast<HWND>(l) != hwnd_) finish(false);
            return 0;
        case WM_CLOSE:
            finish(false);
            return 0;
        default:
            return DefWindowProcW(hwnd_, m, w, l);
    }
}

void ScreenPick::moveTo(POINT screen) {
    pointer_ = screen;
    // The 2 is a one-pixel frame on each side; the text line goes below the cells.
    const int w = loupe::kSide + 2, h = loupe::kSide + 2 + loupe::kTextHeight;
    // The screen under the pointer, for the magnifier's side.
    HMONITOR mon = MonitorFromPoint(screen, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(mon, &mi);
    const loupe::Point p =
        loupe::placeFor({screen.x, screen.y}, w, h,
                        {mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right - mi.rcMonitor.left,
                         mi.rcMonitor.bottom - mi.rcMonitor.top});
    // The old place is kept so that both get repainted: the old one to bring the screen picture
    // back, the new one to show the magnifier. UpdateWindow then paints at once instead of when
    // the queue runs empty.
    const RECT old = loupe_;
    loupe_ = {p.x - left_, p.y - top_, p.x - left_ + w, p.y - top_ + h};
    if (!hwnd_) return;
    InvalidateRect(hwnd_, &old, FALSE);
    InvalidateRect(hwnd_, &loupe_, FALSE);
    UpdateWindow(hwnd_);
}

void ScreenPick::paint(HDC dc, const RECT& dirty) {
    // The screen as it was read.
    const BITMAPINFO bi = topDown(width_, height_);
    if (bits_) {
        const int dw = dirty.right - dirty.left, dh = dirty.bottom - dirty.top;
        StretchDIBits(dc, dirty.left, dirty.top, dw, dh, dirty.left, height_ - dirty.top - dh, dw, dh, bits_,
                      &bi, DIB_RGB_COLORS, SRCCOPY);
    }
    RECT overlap;
    // A dirty area that misses the magnifier needs only the picture.
    if (!IntersectRect(&overlap, &dirty, &loupe_)) return;
    // The magnifier: the cells around the pointer, enlarged, and the centre's #RRGGBB.
    std::vector<forms::Colour> cells(static_cast<size_t>(loupe::kCells) * loupe::kCells);
    // The cell at kCentre, kCentre is the pixel under the pointer, the others are its neighbours.
    for (int y = 0; y < loupe::kCells; ++y)
        for (int x = 0; x < loupe::kCells; ++x)
            cells[static_cast<size_t>(y) * loupe::kCells + static_cast<size_t>(x)] =
                pixel(pointer_.x + x - loupe::kCentre, pointer_.y + y - loupe::kCentre);
    // Has to yield kSide * kSide pixels, row by row, because StretchDIBits below reads that many.
    const std::vector<forms::Colour> big = loupe::magnify(cells);
    std::vector<uint32_t> dib(big.size());
    for (size_t i = 0; i < big.size(); ++i) dib[i] = dibOf(big[i]);
    // The image is drawn one pixel in, so this black remains as the frame and as the ground for
    // the white text.
    FillRect(dc, &loupe_, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    BITMAPINFO zi = bi;
    zi.bmiHeader.biWidth = loupe::kSide;
    zi.bmiHeader.biHeight = -loupe::kSide;
    StretchDIBits(dc, loupe_.left + 1, loupe_.top + 1, loupe::kSide, loupe::kSide, 0, 0, loupe::kSide,
                  loupe::kSide, dib.data(), &zi, DIB_RGB_COLORS, SRCCOPY);
    const forms::Colour centre = cells[static_cast<size_t>(loupe::kCentre) * loupe::kCells + loupe::kCentre];
    // Red is the low byte: 0x00FF8000 gives 0, 128, 255.
    const auto v = static_cast<uint32_t>(centre);
    const std::u16string text = HtmlForm(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                                         static_cast<int>((v >> 16) & 0xFF));
    RECT line{loupe_.left + 1, loupe_.top + 1 + loupe::kSide, loupe_.left + 1 + loupe::kSide,
              loupe_.top + 1 + loupe::kSide + loupe::kTextHeight};
    HGDIOBJ old = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.c_str()), -1, &line,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // font_ must not stay selected in the DC, or it could not be deleted.
    SelectObject(dc, old);
}

void ScreenPick::finish(bool take, POINT screen) {
    if (!active()) return;
    // Read before release() frees the copy.
    const forms::Colour picked = take ? pixel(screen.x, screen.y) : 0;
    // The callback is moved to a local and runs last, when window and copy are gone, so it can
    // start the next pick without overwriting itself. A cancelled pick drops it uncalled.
    Done done = std::move(done_);
    done_ = nullptr;
    release();
    if (take && done) done(picked);
}

void ScreenPick::release() {
    if (hwnd_) {
        HWND h = hwnd_;
        // The member and the stored pointer are cleared first: ReleaseCapture and DestroyWindow
        // send messages straight to proc, and WM_CAPTURECHANGED would otherwise lead back into
        // finish.
        hwnd_ = nullptr;
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        if (GetCapture() == h) ReleaseCapture();
        DestroyWindow(h);
    }
    // Freed after the window, whose painting reads the bits. The fields are nulled, so a repeated
    // call does nothing.
    if (shot_) DeleteObject(shot_);
    shot_ = nullptr;
    bits_ = nullptr;
}

}  // namespace win32
