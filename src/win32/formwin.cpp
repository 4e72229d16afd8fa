// FormWin: the top-level window of a form, its life cycle and its messages. The control
// windows are in controlwin.cpp, the menu bar in menus.cpp, the fonts in fonts.cpp.
#include "win32/formwin.h"

#include <algorithm>

#include "win32/accessible.h"
#include "win32/controlwin.h"
#include "win32/dragdrop.h"
#include "win32/menus.h"
#include "win32/tooltip.h"
#include "win32/win32platform.h"

namespace win32 {

std::u16string windowText(HWND h) {
    const int n = GetWindowTextLengthW(h);
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    const int got = GetWindowTextW(h, reinterpret_cast<wchar_t*>(s.data()), n + 1);
    s.resize(static_cast<size_t>(std::max(got, 0)));
    return s;
}

namespace {

constexpr wchar_t kFormClass[] = L"VelmoraForm";

void registerClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = &FormWin::proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hIconSm =
        static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    RegisterClassExW(&wc);
    WNDCLASSEXW pc{};
    pc.cbSize = sizeof pc;
    pc.hInstance = wc.hInstance;
    pc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    pc.lpfnWndProc = &paneProc;
    pc.lpszClassName = kPaneClass;
    pc.style = CS_DBLCLKS;
    RegisterClassExW(&pc);
}

// The window's DPI, where the system can say (per-monitor awareness), else the screen's.
int windowDpi(HWND h) {
    using Fn = UINT(WINAPI*)(HWND);
    static const auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (fn && h) {
        const UINT d = fn(h);
        if (d > 0) return static_cast<int>(d);
    }
    HDC dc = GetDC(nullptr);
    const int d = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return d > 0 ? d : 96;
}
}  // namespace

// ---- FormWin ----

FormWin::FormWin(forms::Form& form, const forms::Form* owner, Win32Platform& platform)
    : form_(&form), platform_(platform), owner_(owner) {
    registerClasses();
    style_ = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (form.minButton) style_ |= WS_MINIMIZEBOX;
    ex_ = WS_EX_CONTROLPARENT;
    if (form.border == forms::Form::Border::FixedDialog) ex_ |= WS_EX_DLGMODALFRAME;
    // A window with an owner stays off the task bar by being owned; a tool window would
    // also lose the ordinary caption, its icon and its place in Alt+Tab. Only a window
    // without any owner needs the tool style to keep off the task bar.
    if (!form.showInTaskbar && !owner) ex_ |= WS_EX_TOOLWINDOW;
    if (owner && form.showInTaskbar && !form.owner) ex_ |= WS_EX_APPWINDOW;
    // Until the window is made, the DPI is its owner's, else the screen's.
    FormWin* o = owner ? platform_.window(*owner) : nullptr;
    dpi_ = windowDpi(o ? o->made() : nullptr);
    tips_ = std::make_unique<ToolTips>(*this);
    measureFrame();
    form.attachView(this);
    if (form.isVisible()) make();
}

// The model places the window with the frame this system gives it.
void FormWin::measureFrame() {
    RECT outer{0, 0, px(form_->clientWidth), px(form_->clientHeight)};
    AdjustWindowRectEx(&outer, style_, FALSE, ex_);
    form_->frameSide = twips(-outer.left);
    form_->frameTop = twips(-outer.top);
    if (!form_->menuBar.empty()) form_->menuHeight = twips(GetSystemMetrics(SM_CYMENU));
}

HWND FormWin::hwnd() {
    make();
    return hwnd_;
}

void FormWin::make() {
    if (hwnd_ || !form_ || making_) return;
    making_ = true;
    forms::Form& form = *form_;
    FormWin* o = owner_ ? platform_.window(*owner_) : nullptr;
    HWND owner = o ? o->hwnd() : nullptr;
    hwnd_ = CreateWindowExW(ex_, kFormClass, wstr(form.caption()), style_, CW_USEDEFAULT, CW_USEDEFAULT, 100,
                            100, owner, nullptr, GetModuleHandleW(nullptr), this);
    if (const int dpi = windowDpi(hwnd_); dpi != dpi_) {
        dpi_ = dpi;
        measureFrame();
    }
    if (form.border == forms::Form::Border::FixedDialog) {
        if (form.owner) {
            // A dialog that belongs to a form (the confirmation) shows no icon.
            SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, 0);
        } else {
            // A fixed-dialog frame draws no icon unless the window is given one itself.
            const HINSTANCE inst = GetModuleHandleW(nullptr);
            SendMessageW(hwnd_, WM_SETICON, ICON_BIG,
                         reinterpret_cast<LPARAM>(LoadIconW(inst, MAKEINTRESOURCEW(1))));
            SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
                         reinterpret_cast<LPARAM>(LoadImageW(inst, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                             GetSystemMetrics(SM_CXSMICON),
                                                             GetSystemMetrics(SM_CYSMICON), 0)));
        }
    }

    if (!form.menuBar.empty()) {
        for (forms::MenuItem* top : form.menuBar) topViews_.push_back(std::make_unique<TopView>(*this, *top));
        buildMenuBar();
    }
    for (forms::Control* c : form.controls()) {
        HWND parent = hwnd_;
        if (c->container())
            if (auto it = byControl_.find(c->container()); it != byControl_.end())
                parent = it->second->hwnd();
        auto cw = makeControl(*c, *this);
        byControl_[c] = cw.get();
        ControlWin* raw = cw.get();
        controls_.push_back(std::move(cw));
        raw->create(parent);
    }
    applyPosition();
    if (form.onDragDrop) {
        dropPending_ = true;
        platform_.askIdle();
    }
    making_ = false;
}

void FormWin::idle() {
    if (dropPending_ && hwnd_ && form_ && form_->onDragDrop) registerDropTarget(hwnd_, *form_);
    dropPending_ = false;
}

FormWin::~FormWin() {
    detach();
    for (auto& [name, f] : fonts_) DeleteObject(f);
}

void FormWin::detach() {
    for (auto& c : controls_) c->detach();
    topViews_.clear();
    if (tips_) tips_->hide();
    if (form_ && form_->view() == this) form_->attachView(nullptr);
    form_ = nullptr;
    if (hwnd_) {
        HWND h = hwnd_;
        hwnd_ = nullptr;
        revokeDropTarget(h);
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        DestroyWindow(h);
    }
}

ControlWin* FormWin::controlOf(HWND h) const {
    auto it = byWindow_.find(h);
    return it == byWindow_.end() ? nullptr : it->second;
}

ControlWin* FormWin::viewOf(const forms::Control* c) {
    make();
    auto it = byControl_.find(c);
    return it == byControl_.end() ? nullptr : it->second;
}

HWND FormWin::hwndOf(const forms::Control* c) {
    ControlWin* v = viewOf(c);
    return v ? v->hwnd() : nullptr;
}

forms::Control* FormWin::modelOf(HWND h) const {
    ControlWin* c = controlOf(h);
    return c ? c->control() : nullptr;
}

void FormWin::repaintAll() {
    if (hwnd_)
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void FormWin::changed(forms::Prop what) {
    // A window is made when its form is first shown; until then the model holds it all.
    if (form_ && !hwnd_ && what == forms::Prop::Visible && form_->isVisible()) make();
    if (!form_ || !hwnd_) return;
    applying_ = true;
    switch (what) {
        case forms::Prop::Caption:
            SetWindowTextW(hwnd_, wstr(form_->caption()));
            break;
        case forms::Prop::Geometry:
            applyPosition();
            break;
        case forms::Prop::Visible:
            applyVisible();
            break;
        case forms::Prop::WindowState:
            if (form_->state() == forms::Form::State::Minimized && !IsIconic(hwnd_) && IsWindowVisible(hwnd_))
                ShowWindow(hwnd_, SW_MINIMIZE);
            else if (form_->state() == forms::Form::State::Normal && IsIconic(hwnd_))
                ShowWindow(hwnd_, SW_RESTORE);
            break;
        default:
            break;
    }
    applying_ = false;
}

void FormWin::applyPosition() {
    if (!form_) return;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    RECT r{0, 0, px(form_->clientWidth), px(form_->clientHeight)};
    AdjustWindowRectEx(&r, style, bar_ != nullptr, ex);
    SetWindowPos(hwnd_, nullptr, px(form_->left()), px(form_->top()), r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWin::applyVisible() {
    if (form_->isVisible()) {
        if (!IsWindowVisible(hwnd_)) {
            applyPosition();
            ShowWindow(hwnd_, SW_SHOW);
            if (form_->isModal()) SetForegroundWindow(hwnd_);
        }
    } else {
        tips_->hide();
        ShowWindow(hwnd_, SW_HIDE);
    }
}

void FormWin::reportPlace() {
    if (!form_ || !IsWindowVisible(hwnd_) || IsIconic(hwnd_)) return;
    RECT r;
    GetWindowRect(hwnd_, &r);
    form_->viewPlaced({twips(r.left), twips(r.top), twips(r.right - r.left), twips(r.bottom - r.top)});
}

void FormWin::adjustForDpi(RECT& r, int dpi) const {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    using Fn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto forDpi = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (!forDpi || !forDpi(&r, style, bar_ != nullptr, ex, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&r, style, bar_ != nullptr, ex);
}

void FormWin::setDpi(int dpi, const RECT* suggested) {
    if (dpi <= 0) return;
    if (dpi != dpi_) {
        dpi_ = dpi;
        for (auto& c : controls_) c->reapplyMetrics();
    }
    if (!suggested) {
        applyPosition();
        return;
    }
    // The window goes where Windows suggests (on the monitor it moved to), with the
    // design's client area at the new DPI; the model then learns where it is.
    RECT r{0, 0, px(form_ ? form_->clientWidth : 0), px(form_ ? form_->clientHeight : 0)};
    adjustForDpi(r, dpi_);
    SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the frame did not scale as predicted (a system that keeps one frame size for
    // every DPI), the client area is made whole by the difference.
    RECT client;
    GetClientRect(hwnd_, &client);
    const int dw = px(form_ ? form_->clientWidth : 0) - client.right;
    const int dh = px(form_ ? form_->clientHeight : 0) - client.bottom;
    if (dw != 0 || dh != 0)
        SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left + dw, r.bottom - r.top + dh,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    reportPlace();
}
bool FormWin::routeKey(const MSG& msg) {
    if (!form_ || (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_SYSKEYDOWN))
        return false;
    const auto code = static_cast<int16_t>(msg.wParam);  // the virtual-key codes are the layer's
    int16_t shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= forms::key::Shift;
    if (GetKeyState(VK_CONTROL) < 0) shift |= forms::key::Ctrl;
    if (GetKeyState(VK_MENU) < 0) shift |= forms::key::Alt;
    if (msg.message == WM_KEYUP) return form_->userKeyUp(code, shift);
    return form_->userKeyDown(code, shift, (msg.lParam & (1L << 30)) != 0);
}

LRESULT FormWin::fromChild(HWND, UINT m, WPARAM w, LPARAM l, bool& handled) {
    handled = false;
    switch (m) {
        case WM_COMMAND:
            if (l == 0) return 0;
            if (ControlWin* c = controlOf(reinterpret_cast<HWND>(l))) {
                handled = true;
                c->command(HIWORD(w));
                return 0;
            }
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (ControlWin* c = controlOf(reinterpret_cast<HWND>(l)); c && c->control()) {
                handled = true;
                return c->colours(reinterpret_cast<HDC>(w));
            }
            return 0;
        default:
            return 0;
    }
}

LRESULT CALLBACK FormWin::proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        reinterpret_cast<FormWin*>(cs->lpCreateParams)->hwnd_ = h;
    }
    auto* self = reinterpret_cast<FormWin*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!self || !self->hwnd_) return DefWindowProcW(h, m, w, l);
    return self->handle(m, w, l);
}

LRESULT FormWin::handle(UINT m, WPARAM w, LPARAM l) {
    if (LRESULT r = 0; menuMessage(m, w, l, r)) return r;
    if (dropMessage(hwnd_, m)) return 0;
    switch (m) {
        case WM_GETOBJECT:
            if (LRESULT r = 0; formAccessibleObject(hwnd_, w, l, r)) return r;
            break;
        case WM_TIMER:
            if (tips_->timer(w)) return 0;
            break;
        case WM_CLOSE:
            // The model decides: the main window's shut-down, or a window that only hides.
            if (form_) form_->userClose();
            return 0;
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
            // The session ends: the main window closes for that reason (its shut-down
            // closes the others), at the query already, since the program cannot stay
            // half shut down. An end that was called off (WM_ENDSESSION false) does
            // nothing more.
            if (m == WM_ENDSESSION && w == FALSE) return 0;
            if (form_ && form_ == platform_.mainForm()) {
                const bool ended = form_->userEndSession();
                return m == WM_QUERYENDSESSION ? (ended ? TRUE : FALSE) : 0;
            }
            return m == WM_QUERYENDSESSION ? TRUE : 0;
        case WM_COMMAND: {
            bool handled = false;
            const LRESULT r = fromChild(hwnd_, m, w, l, handled);
            if (handled) return r;
            break;
        }
        case WM_SIZE:
            if (form_ && !applying_) {
                if (w == SIZE_MINIMIZED && form_->state() != forms::Form::State::Minimized)
                    form_->userMinimize();
                else if (w == SIZE_RESTORED && form_->state() == forms::Form::State::Minimized)
                    form_->userRestore();
            }
            reportPlace();
            return 0;
        case WM_MOVE:
            reportPlace();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(w) != WA_INACTIVE) reportPlace();
            break;
        case WM_SYSCOLORCHANGE:
            platform_.sysColoursChanged();
            break;
        case WM_GETDPISCALEDSIZE: {
            // The size at the new DPI is the design's client area in twips, so Windows
            // suggests exactly the rectangle the window takes.
            const int dpi = static_cast<int>(w);
            if (!form_ || dpi <= 0) break;
            RECT r{0, 0, MulDiv(form_->clientWidth, dpi, 1440), MulDiv(form_->clientHeight, dpi, 1440)};
            adjustForDpi(r, dpi);
            auto* size = reinterpret_cast<SIZE*>(l);
            size->cx = r.right - r.left;
            size->cy = r.bottom - r.top;
            return TRUE;
        }
        case WM_DPICHANGED: {
            setDpi(HIWORD(w), reinterpret_cast<const RECT*>(l));
            return 0;
        }
        default: {
            bool handled = false;
            const LRESULT r = fromChild(hwnd_, m, w, l, handled);
            if (handled) return r;
        }
    }
    return DefWindowProcW(hwnd_, m, w, l);
}

}  // namespace win32
