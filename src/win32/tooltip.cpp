// The tooltips of a form's controls, drawn by the view itself (tooltip.h).
#include "win32/formwin.h"
//
#include "win32/tooltip.h"

namespace win32 {

namespace {

constexpr wchar_t kTipClass[] = L"VelmoraTip";
// The space between the text and the border, in pixels at 96 dots to the inch.
constexpr int kPadX = 4, kPadY = 2;

bool buttonsHeld(WPARAM w) {
    return (w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2)) != 0;
}

}  // namespace

ToolTips::~ToolTips() {
    stopTimers();
    if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
}

HWND ToolTips::shown() const { return showing_ && tip_ && IsWindowVisible(tip_) ? tip_ : nullptr; }

void ToolTips::stopTimers() {
    if (HWND owner = form_.made()) {
        KillTimer(owner, kShowTimer);
        KillTimer(owner, kPopTimer);
    }
}

void ToolTips::hide() {
    stopTimers();
    hot_ = nullptr;
    if (showing_ && tip_ && IsWindow(tip_)) ShowWindow(tip_, SW_HIDE);
    showing_ = false;
}

void ToolTips::mouse(HWND h, UINT m, WPARAM w) {
    switch (m) {
        case WM_MOUSEMOVE: {
            POINT at;
            GetCursorPos(&at);
            if (h != hot_) {
                hide();
                hot_ = h;
                // The window is told when the pointer leaves it.
                TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
                TrackMouseEvent(&t);
            } else if (at.x == last_.x && at.y == last_.y) {
                return;  // a move that went nowhere (the system repeats one now and then)
            }
            last_ = at;
            // The pointer must rest a while before the tooltip shows; one that shows stays
            // while the pointer moves within the control. None while a button is held.
            if (!showing_ && form_.made()) {
                if (buttonsHeld(w))
                    KillTimer(form_.made(), kShowTimer);
                else
                    SetTimer(form_.made(), kShowTimer, GetDoubleClickTime(), nullptr);
            }
            return;
        }
        case WM_MOUSELEAVE:
            if (h == hot_) hide();
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_MOUSEWHEEL: {
            // A press takes the tooltip away; it shows again once the pointer rests anew.
            stopTimers();
            if (showing_ && tip_) ShowWindow(tip_, SW_HIDE);
            showing_ = false;
            return;
        }
        default:
            return;
    }
}

void ToolTips::changed(HWND h) {
    if (h != hot_ || !showing_) return;
    const forms::Control* c = form_.modelOf(h);
    if (!c || c->toolTip().empty()) {
        ShowWindow(tip_, SW_HIDE);
        showing_ = false;
        return;
    }
    text_ = c->toolTip();
    SetWindowTextW(tip_, wstr(text_));
    RECT r;
    GetWindowRect(tip_, &r);
    place(tip_, {r.left, r.top});
    InvalidateRect(tip_, nullptr, TRUE);
}

bool ToolTips::timer(UINT_PTR id) {
    if (id == kShowTimer) {
        KillTimer(form_.made(), kShowTimer);
        show();
        return true;
    }
    if (id == kPopTimer) {
        KillTimer(form_.made(), kPopTimer);
        if (showing_ && tip_) ShowWindow(tip_, SW_HIDE);
        showing_ = false;
        return true;
    }
    return false;
}

void ToolTips::show() {
    if (!hot_ || !IsWindow(hot_) || !form_.made()) return;
    // Only while the pointer is still over the control, and its window is the active
    // program's or the pointer's own.
    POINT at;
    GetCursorPos(&at);
    if (WindowFromPoint(at) != hot_) return;
    const forms::Control* c = form_.modelOf(hot_);
    if (!c || c->toolTip().empty()) return;
    text_ = c->toolTip();
    if (!tip_) {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.style = CS_SAVEBITS | CS_DROPSHADOW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.lpfnWndProc = &ToolTips::proc;
            wc.lpszClassName = kTipClass;
            return RegisterClassExW(&wc) != 0;
        }();
        if (!registered) return;
        tip_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTipClass, nullptr,
                               WS_POPUP | WS_BORDER, 0, 0, 0, 0, form_.made(), nullptr,
                               GetModuleHandleW(nullptr), this);
        if (!tip_) return;
    }
    // The window's text is the tooltip's, for screen readers.
    SetWindowTextW(tip_, wstr(text_));
    // Below the pointer's arrow, as the system places its own.
    place(tip_, {at.x, at.y + GetSystemMetrics(SM_CYCURSOR) * 3 / 4});
    SetWindowPos(tip_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip_, nullptr, TRUE);
    showing_ = true;
    // Taken away after a while, as the system's are (ten times the hover time).
    SetTimer(form_.made(), kPopTimer, GetDoubleClickTime() * 10, nullptr);
}

// The window sized to the text and placed at `at`, inside the screen it is on.
void ToolTips::place(HWND tip, const POINT& at) {
    HDC dc = GetDC(tip);
    HGDIOBJ old = SelectObject(dc, form_.font(form_.form() ? form_.form()->font : forms::Font{}));
    RECT text{0, 0, 0, 0};
    DrawTextW(dc, wstr(text_), -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(tip, dc);
    const int dpi = form_.dpi();
    RECT r{0, 0, text.right + 2 * MulDiv(kPadX, dpi, 96), text.bottom + 2 * MulDiv(kPadY, dpi, 96)};
    AdjustWindowRectEx(&r, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi);
    int x = at.x, y = at.y;
    if (x + w > mi.rcWork.right) x = mi.rcWork.right - w;
    if (x < mi.rcWork.left) x = mi.rcWork.left;
    if (y + h > mi.rcWork.bottom) y = at.y - h - GetSystemMetrics(SM_CYCURSOR);
    if (y < mi.rcWork.top) y = mi.rcWork.top;
    SetWindowPos(tip, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK ToolTips::proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE)
        SetWindowLongPtrW(h, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    auto* self = reinterpret_cast<ToolTips*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    switch (m) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;  // the pointer passes through to what lies under it
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT r;
            GetClientRect(h, &r);
            FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
            if (self) {
                HGDIOBJ old = SelectObject(
                    dc, self->form_.font(self->form_.form() ? self->form_.form()->font : forms::Font{}));
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
                DrawTextW(dc, wstr(self->text_), -1, &r,
                          DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                SelectObject(dc, old);
            }
            EndPaint(h, &ps);
            return 0;
        }
        case WM_NCDESTROY:
            if (self && self->tip_ == h) {
                self->tip_ = nullptr;
                self->showing_ = false;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace win32
