#include "win32/formwin.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "forms/text.h"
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
constexpr wchar_t kPaneClass[] = L"VelmoraPane";
constexpr UINT kFirstMenuId = 1000;

COLORREF rgb(forms::Colour c) { return static_cast<COLORREF>(forms::resolveColour(c)); }

// Mouse buttons as the program numbers them (1 left, 2 right, 4 middle) and the shift
// state (Shift 1, Ctrl 2, Alt 4).
int16_t buttonsOf(WPARAM w) {
    int16_t b = 0;
    if (w & MK_LBUTTON) b |= 1;
    if (w & MK_RBUTTON) b |= 2;
    if (w & MK_MBUTTON) b |= 4;
    return b;
}
int16_t shiftOf(WPARAM w) {
    int16_t s = 0;
    if (w & MK_SHIFT) s |= 1;
    if (w & MK_CONTROL) s |= 2;
    if (GetKeyState(VK_MENU) < 0) s |= 4;
    return s;
}

// Labels take the scale of the picture box they lie on; everything else on a form is
// in twips, except a pixel-scale picture box itself.
bool pixelScale(const forms::Control& c) {
    const forms::Control* owner = &c;
    if (c.kind() == forms::Control::Kind::Label && c.container()) owner = c.container();
    const auto* pic = dynamic_cast<const forms::PictureBox*>(owner);
    return pic && pic->scale == forms::PictureBox::Scale::Pixels;
}

}  // namespace

// ---- the control windows ----

class ControlWin : public forms::View {
public:
    ControlWin(forms::Control& c, FormWin& win) : control_(&c), win_(win) {}
    ~ControlWin() override {
        detach();
        if (brush_) DeleteObject(brush_);
    }

    void detach() {
        if (control_ && control_->view() == this) control_->attachView(nullptr);
        control_ = nullptr;
    }

    forms::Control* control() const { return control_; }
    HWND hwnd() const { return hwnd_; }

    // Makes the window inside `parent` and applies every property.
    void create(HWND parent) {
        hwnd_ = make(parent);
        win_.byWindow_[hwnd_] = this;
        control_->attachView(this);
        if (isStandard())
            SetWindowSubclass(hwnd_, &ControlWin::subclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        applying_ = true;
        applyGeometry();
        EnableWindow(hwnd_, control_->enabled());
        SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(win_.font(control_->font())), FALSE);
        applyOwnAll();
        applyToolTip();
        ShowWindow(hwnd_, control_->visible() ? SW_SHOWNA : SW_HIDE);
        applying_ = false;
    }

    void changed(forms::Prop what) override {
        if (!control_ || !hwnd_) return;
        applying_ = true;
        switch (what) {
            case forms::Prop::Geometry:
                applyGeometry();
                apply(what);
                break;
            case forms::Prop::Visible:
                ShowWindow(hwnd_, control_->visible() ? SW_SHOWNA : SW_HIDE);
                break;
            case forms::Prop::Enabled:
                EnableWindow(hwnd_, control_->enabled());
                break;
            case forms::Prop::ToolTip:
                applyToolTip();
                break;
            case forms::Prop::Font:
                SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(win_.font(control_->font())), TRUE);
                apply(what);
                break;
            case forms::Prop::ForeColor:
            case forms::Prop::BackColor:
                InvalidateRect(hwnd_, nullptr, TRUE);
                apply(what);
                break;
            case forms::Prop::Focus:
                if (control_->hasFocus() && GetFocus() != hwnd_) SetFocus(hwnd_);
                break;
            default:
                apply(what);
        }
        applying_ = false;
    }

    void repaintNow() override {
        if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }

    // After a change of DPI: places, sizes and fonts again.
    void reapplyMetrics() {
        if (!control_) return;
        applying_ = true;
        applyGeometry();
        SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(win_.font(control_->font())), TRUE);
        apply(forms::Prop::Font);
        applying_ = false;
    }

    // A solid brush of the control's back colour (system colours in their current value).
    HBRUSH backBrush() {
        const COLORREF c = control_ ? rgb(control_->backColor()) : GetSysColor(COLOR_BTNFACE);
        if (!brush_ || c != brushColour_) {
            if (brush_) DeleteObject(brush_);
            brush_ = CreateSolidBrush(c);
            brushColour_ = c;
        }
        return brush_;
    }

    // WM_CTLCOLOR... of a standard control.
    virtual LRESULT colours(HDC dc) {
        SetTextColor(dc, rgb(control_->foreColor()));
        SetBkColor(dc, rgb(control_->backColor()));
        return reinterpret_cast<LRESULT>(backBrush());
    }
    // WM_COMMAND notification of a standard control.
    virtual void command(WORD /*code*/) {}
    // Paints a window of our own class.
    virtual void paint(HDC /*dc*/, const RECT& /*r*/) {}

    // Messages of a window of our own class (frames, labels, picture boxes).
    LRESULT paneMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
        switch (m) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                RECT r;
                GetClientRect(h, &r);
                if (control_) paint(dc, r);
                EndPaint(h, &ps);
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_MOUSEMOVE:
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_MBUTTONUP:
            case WM_LBUTTONDBLCLK:
                if (takesMouse()) {
                    mouse(m, w, l);
                    return 0;
                }
                break;
            case WM_SETCURSOR:
                if (LOWORD(l) == HTCLIENT && crosshair()) {
                    SetCursor(LoadCursorW(nullptr, IDC_CROSS));
                    return TRUE;
                }
                break;
            case WM_SETFONT:
                font_ = reinterpret_cast<HFONT>(w);
                if (l) InvalidateRect(h, nullptr, TRUE);
                return 0;
            case WM_COMMAND:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORLISTBOX:
            case WM_NOTIFY: {
                bool handled = false;
                const LRESULT r = win_.fromChild(h, m, w, l, handled);
                if (handled) return r;
                break;
            }
            default:
                break;
        }
        return DefWindowProcW(h, m, w, l);
    }

    static LRESULT CALLBACK subclassProc(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR ref) {
        auto* self = reinterpret_cast<ControlWin*>(ref);
        if (m == WM_SETFOCUS && self->control_ && self->control_->form())
            self->control_->form()->userFocus(self->control_);
        if (m == WM_NCDESTROY) RemoveWindowSubclass(h, &ControlWin::subclassProc, 1);
        bool handled = false;
        const LRESULT r = self->standardMessage(h, m, w, l, handled);
        if (handled) return r;
        return DefSubclassProc(h, m, w, l);
    }

protected:
    virtual HWND make(HWND parent) = 0;
    virtual bool isStandard() const { return true; }
    virtual void apply(forms::Prop /*what*/) {}
    virtual void applyOwnAll() {}
    virtual bool takesMouse() const { return false; }
    virtual bool crosshair() const { return false; }
    virtual LRESULT standardMessage(HWND, UINT, WPARAM, LPARAM, bool& handled) {
        handled = false;
        return 0;
    }
    virtual int extraHeight() const { return 0; }

    static bool isButtonMessage(UINT m) {
        return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONUP ||
               m == WM_RBUTTONUP || m == WM_MBUTTONUP || m == WM_LBUTTONDBLCLK;
    }
    // A press or release on a standard control: the control's own handling first (a
    // right release opens the box's menu, and returns once it has closed, so a paste
    // from it counts as a change made while the button was down), then the model hears
    // of it.
    LRESULT afterOwnHandling(HWND h, UINT m, WPARAM w, LPARAM l, bool& handled) {
        handled = true;
        const LRESULT r = DefSubclassProc(h, m, w, l);
        if (control_) mouse(m, w, l, false);
        return r;
    }

    HWND child(HWND parent, const wchar_t* cls, DWORD style, DWORD exStyle = 0) {
        return CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, parent,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }

    void applyGeometry() {
        const forms::Rect& r = control_->rect();
        SetWindowPos(hwnd_, nullptr, win_.px(r.left), win_.px(r.top), win_.px(r.width),
                     win_.px(r.height) + extraHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void applyToolTip() {
        if (!win_.tips_) return;
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = win_.hwnd();
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
        SendMessageW(win_.tips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        if (control_->toolTip().empty()) return;
        std::u16string text = control_->toolTip();
        ti.lpszText = const_cast<wchar_t*>(wstr(text));
        SendMessageW(win_.tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }

    // A mouse message of a label or picture box, in the control's scale; the press takes
    // the mouse, so moves keep coming while a button is held, also outside the control.
    void mouse(UINT m, WPARAM w, LPARAM l, bool capture = true) {
        const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        const double unit = pixelScale(*control_) ? 96.0 / win_.dpi() : 1440.0 / win_.dpi();
        const auto fx = static_cast<float>(x * unit), fy = static_cast<float>(y * unit);
        forms::Control* c = control_;
        const int16_t shift = shiftOf(w);
        switch (m) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                if (capture) SetCapture(hwnd_);
                c->userMouseDown(1, shift, fx, fy);
                break;
            case WM_RBUTTONDOWN:
                if (capture) SetCapture(hwnd_);
                c->userMouseDown(2, shift, fx, fy);
                break;
            case WM_MBUTTONDOWN:
                if (capture) SetCapture(hwnd_);
                c->userMouseDown(4, shift, fx, fy);
                break;
            case WM_MOUSEMOVE:
                c->userMouseMove(buttonsOf(w), shift, fx, fy);
                break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_MBUTTONUP: {
                const int16_t b = m == WM_LBUTTONUP ? 1 : m == WM_RBUTTONUP ? 2 : 4;
                if (capture && !(w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) ReleaseCapture();
                c->userMouseUp(b, shift, fx, fy);
                RECT r;
                GetClientRect(hwnd_, &r);
                const POINT p{x, y};
                if (control_ && b == 1 && PtInRect(&r, p)) control_->userClick();
                break;
            }
            default:
                break;
        }
    }

    forms::Control* control_;
    FormWin& win_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    HBRUSH brush_ = nullptr;
    COLORREF brushColour_ = 0;
    bool applying_ = false;
};

namespace {

// The caption drawn by DrawTextW: "&" marks an access key unless shown as it is.
UINT textFlags(bool mnemonic) { return mnemonic ? 0u : static_cast<UINT>(DT_NOPREFIX); }

// ---- Frame ----

class FrameWin final : public ControlWin {
public:
    FrameWin(forms::Frame& f, FormWin& w) : ControlWin(f, w), frame_(f) {}

protected:
    HWND make(HWND parent) override {
        return child(parent, kPaneClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
    }
    bool isStandard() const override { return false; }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) InvalidateRect(hwnd_, nullptr, TRUE);
    }
    void paint(HDC dc, const RECT& r) override {
        FillRect(dc, &r, backBrush());
        HGDIOBJ old = SelectObject(dc, font_);
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        RECT edge = r;
        edge.top += tm.tmHeight / 2;
        DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
        if (!frame_.caption().empty()) {
            RECT t{r.left + 6, r.top, r.right - 6, r.top + tm.tmHeight};
            RECT measured = t;
            DrawTextW(dc, wstr(frame_.caption()), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
            measured.left -= 2;
            measured.right += 2;
            FillRect(dc, &measured, backBrush());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, rgb(frame_.foreColor()));
            DrawTextW(dc, wstr(frame_.caption()), -1, &t, DT_SINGLELINE | DT_LEFT);
        }
        SelectObject(dc, old);
    }
    forms::Frame& frame_;
};

// ---- Picture box ----

class PictureWin final : public ControlWin {
public:
    PictureWin(forms::PictureBox& p, FormWin& w) : ControlWin(p, w), pic_(p) {}

    // Paints the persistent image with its top-left corner at (x, y) of `dc`, scaled
    // from the image's pixels to the window's DPI.
    void paintImage(HDC dc, int x, int y) {
        const forms::Surface& s = pic_.image();
        if (s.width() <= 0 || s.height() <= 0) return;
        if (dirty_) {
            bits_.resize(static_cast<size_t>(s.width()) * static_cast<size_t>(s.height()));
            const forms::Colour* src = s.data();
            for (size_t i = 0; i < bits_.size(); ++i) {
                const auto v = static_cast<uint32_t>(src[i]);
                bits_[i] = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
            }
            dirty_ = false;
        }
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = s.width();
        bi.bmiHeader.biHeight = -s.height();
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        const int w = MulDiv(s.width(), win_.dpi(), 96), h = MulDiv(s.height(), win_.dpi(), 96);
        StretchDIBits(dc, x, y, w, h, 0, 0, s.width(), s.height(), bits_.data(), &bi, DIB_RGB_COLORS,
                      SRCCOPY);
    }

protected:
    HWND make(HWND parent) override {
        return child(parent, kPaneClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
    }
    bool isStandard() const override { return false; }
    bool takesMouse() const override { return true; }
    bool crosshair() const override { return pic_.pointer() == forms::PictureBox::Pointer::Crosshair; }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Image || what == forms::Prop::BackColor) {
            dirty_ = true;
            RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
    }
    void applyOwnAll() override { dirty_ = true; }
    void paint(HDC dc, const RECT& r) override {
        // Whatever the image does not cover shows the back colour.
        FillRect(dc, &r, backBrush());
        paintImage(dc, 0, 0);
        if (pic_.border) {
            HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
            FrameRect(dc, &r, b);
            DeleteObject(b);
        }
    }
    forms::PictureBox& pic_;
    std::vector<uint32_t> bits_;
    bool dirty_ = true;
};

// ---- Label ----

class LabelWin final : public ControlWin {
public:
    LabelWin(forms::Label& l, FormWin& w) : ControlWin(l, w), label_(l) {}

protected:
    HWND make(HWND parent) override { return child(parent, kPaneClass, 0); }
    bool isStandard() const override { return false; }
    bool takesMouse() const override { return true; }
    bool crosshair() const override {
        const auto* pic = dynamic_cast<const forms::PictureBox*>(label_.container());
        return pic && pic->pointer() == forms::PictureBox::Pointer::Crosshair;
    }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) InvalidateRect(hwnd_, nullptr, TRUE);
    }
    void paint(HDC dc, const RECT& r) override {
        // A transparent label shows what lies under it: its picture box's image, or the
        // container's back colour.
        if (label_.transparent) {
            forms::Control* under = label_.container();
            ControlWin* cw = win_.viewOf(under);
            if (auto* pw = dynamic_cast<PictureWin*>(cw)) {
                HBRUSH b = CreateSolidBrush(rgb(under->backColor()));
                FillRect(dc, &r, b);
                DeleteObject(b);
                pw->paintImage(dc, -win_.px(label_.rect().left), -win_.px(label_.rect().top));
            } else {
                HBRUSH b = CreateSolidBrush(under ? rgb(under->backColor()) : GetSysColor(COLOR_BTNFACE));
                FillRect(dc, &r, b);
                DeleteObject(b);
            }
        } else {
            FillRect(dc, &r, backBrush());
        }
        RECT t = r;
        if (label_.border) {
            DrawEdge(dc, &t, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        }
        HGDIOBJ old = SelectObject(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, rgb(label_.foreColor()));
        UINT align = DT_LEFT;
        if (label_.alignment == forms::Label::Align::Right) align = DT_RIGHT;
        if (label_.alignment == forms::Label::Align::Center) align = DT_CENTER;
        DrawTextW(dc, wstr(label_.caption()), -1, &t,
                  align | DT_VCENTER | DT_SINGLELINE | textFlags(label_.mnemonic));
        SelectObject(dc, old);
    }
    forms::Label& label_;
};

// ---- Text boxes ----

class TextWin final : public ControlWin {
public:
    TextWin(forms::TextBox& t, FormWin& w) : ControlWin(t, w), box_(t) {}

    void command(WORD code) override {
        if (code != EN_CHANGE || applying_ || !control_) return;
        // The box's own editing (Delete, a paste, a cut, undo): the model learns the new text
        // and the widget shows the model's result.
        DWORD start = 0, end = 0;
        SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const bool ok = box_.userEdit(windowText(hwnd_), static_cast<int>(end));
        if (!control_) return;
        if (!ok || windowText(hwnd_) != box_.text()) mirror();
    }

protected:
    HWND make(HWND parent) override {
        DWORD style = WS_TABSTOP | ES_LEFT;
        style |= box_.multiLine ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN : ES_AUTOHSCROLL;
        return child(parent, WC_EDITW, style, WS_EX_CLIENTEDGE);
    }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Text) {
            if (windowText(hwnd_) != box_.text()) SetWindowTextW(hwnd_, wstr(box_.text()));
            applyCaret();
        } else if (what == forms::Prop::Caret) {
            if (!syncing_) applyCaret();
        }
    }
    void applyOwnAll() override {
        SetWindowTextW(hwnd_, wstr(box_.text()));
        applyCaret();
    }
    void applyCaret() {
        SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(box_.selStart()),
                     static_cast<LPARAM>(box_.selStart() + box_.selLength()));
    }
    void mirror() {
        const bool was = applying_;
        applying_ = true;
        if (windowText(hwnd_) != box_.text()) SetWindowTextW(hwnd_, wstr(box_.text()));
        applyCaret();
        applying_ = was;
    }
    // The model learns the caret and selection the user made before a key is typed.
    void syncCaret() {
        DWORD start = 0, end = 0;
        SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        syncing_ = true;
        box_.setSelStart(static_cast<int>(start));
        box_.setSelLength(static_cast<int>(end - start));
        syncing_ = false;
    }

    LRESULT standardMessage(HWND h, UINT m, WPARAM w, LPARAM l, bool& handled) override {
        handled = false;
        if (isButtonMessage(m)) return afterOwnHandling(h, m, w, l, handled);
        if (m == WM_GETDLGCODE && box_.multiLine) {
            // Tab moves the focus on; Enter and Esc are sorted out by the message loop.
            handled = true;
            return DefSubclassProc(h, m, w, l) & ~static_cast<LRESULT>(DLGC_WANTTAB);
        }
        if (m != WM_CHAR || !control_) return 0;
        const auto c = static_cast<char16_t>(w);
        if (c == 9) return 0;
        // A box of several lines without a key-press handler edits itself and reports
        // the new text; every other box has each character pass through the model.
        if (box_.multiLine && !box_.onKeyPress) return 0;
        const bool control = c < 32 && c != 8 && c != 13 && c != 27;
        if (c == 127) return 0;
        handled = true;
        syncCaret();
        const int16_t code = box_.userType(c);
        if (!control_) return 0;
        // A control code the model kept (copy, cut, paste, select all) does what the box
        // does with it; its edit comes back through EN_CHANGE.
        if (control && code == static_cast<int16_t>(c)) {
            if (c == 1) {
                SendMessageW(h, EM_SETSEL, 0, -1);
                return 0;
            }
            return DefSubclassProc(h, m, w, l);
        }
        mirror();
        return 0;
    }

    LRESULT colours(HDC dc) override {
        SetTextColor(dc, rgb(box_.foreColor()));
        SetBkColor(dc, rgb(box_.backColor()));
        return reinterpret_cast<LRESULT>(backBrush());
    }

    forms::TextBox& box_;
    bool syncing_ = false;
};

// ---- Drop-down list ----

class ComboWin final : public ControlWin {
public:
    ComboWin(forms::ComboBox& c, FormWin& w) : ControlWin(c, w), combo_(c) {}

    void command(WORD code) override {
        if (code != CBN_SELCHANGE || applying_ || !control_) return;
        combo_.userSelect(static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)));
        if (!control_) return;
        applying_ = true;
        SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(combo_.listIndex()), 0);
        applying_ = false;
    }

protected:
    HWND make(HWND parent) override {
        return child(parent, WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    }
    LRESULT standardMessage(HWND h, UINT m, WPARAM w, LPARAM l, bool& handled) override {
        handled = false;
        if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN) return afterOwnHandling(h, m, w, l, handled);
        return 0;
    }
    // The window's height includes the list that drops down: up to 30 entries.
    int extraHeight() const override { return win_.px(30 * 240); }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Items) {
            SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
            for (const auto& item : combo_.items())
                SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wstr(item)));
            SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(combo_.listIndex()), 0);
        } else if (what == forms::Prop::ListIndex) {
            SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(combo_.listIndex()), 0);
        } else if (what == forms::Prop::Font || what == forms::Prop::Geometry) {
            fitHeight();
        }
    }
    void applyOwnAll() override {
        apply(forms::Prop::Items);
        fitHeight();
    }
    // The closed list as high as the design's control.
    void fitHeight() {
        const int want = win_.px(combo_.rect().height) - 6;
        if (want > 0) SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), want);
    }
    forms::ComboBox& combo_;
};

// ---- Buttons ----

class OptionWin final : public ControlWin {
public:
    OptionWin(forms::OptionButton& o, FormWin& w) : ControlWin(o, w), option_(o) {}
    void command(WORD code) override {
        if (code != BN_CLICKED || applying_ || !control_) return;
        option_.userClick();
        if (control_) SendMessageW(hwnd_, BM_SETCHECK, option_.value() ? BST_CHECKED : BST_UNCHECKED, 0);
    }

protected:
    HWND make(HWND parent) override { return child(parent, WC_BUTTONW, WS_TABSTOP | BS_RADIOBUTTON); }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) SetWindowTextW(hwnd_, wstr(option_.caption()));
        if (what == forms::Prop::Value)
            SendMessageW(hwnd_, BM_SETCHECK, option_.value() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void applyOwnAll() override {
        apply(forms::Prop::Caption);
        apply(forms::Prop::Value);
    }
    forms::OptionButton& option_;
};

// A check box in push-button style: a button that stays down while on.
class CheckWin final : public ControlWin {
public:
    CheckWin(forms::CheckBox& c, FormWin& w) : ControlWin(c, w), check_(c) {}
    void command(WORD code) override {
        if (code != BN_CLICKED || applying_ || !control_) return;
        check_.userClick();
        if (control_) SendMessageW(hwnd_, BM_SETCHECK, check_.value() ? BST_CHECKED : BST_UNCHECKED, 0);
    }

protected:
    HWND make(HWND parent) override {
        return child(parent, WC_BUTTONW, WS_TABSTOP | BS_CHECKBOX | BS_PUSHLIKE);
    }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) SetWindowTextW(hwnd_, wstr(check_.caption()));
        if (what == forms::Prop::Value)
            SendMessageW(hwnd_, BM_SETCHECK, check_.value() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void applyOwnAll() override {
        apply(forms::Prop::Caption);
        apply(forms::Prop::Value);
    }
    forms::CheckBox& check_;
};

class ButtonWin final : public ControlWin {
public:
    ButtonWin(forms::CommandButton& b, FormWin& w) : ControlWin(b, w), button_(b) {}
    void command(WORD code) override {
        if (code == BN_CLICKED && !applying_ && control_) control_->userClick();
    }

protected:
    HWND make(HWND parent) override {
        return child(parent, WC_BUTTONW, WS_TABSTOP | (button_.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
    }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) SetWindowTextW(hwnd_, wstr(button_.caption()));
    }
    void applyOwnAll() override { apply(forms::Prop::Caption); }
    forms::CommandButton& button_;
};

std::unique_ptr<ControlWin> makeControl(forms::Control& c, FormWin& w) {
    using K = forms::Control::Kind;
    switch (c.kind()) {
        case K::Frame:
            return std::make_unique<FrameWin>(static_cast<forms::Frame&>(c), w);
        case K::Label:
            return std::make_unique<LabelWin>(static_cast<forms::Label&>(c), w);
        case K::TextBox:
            return std::make_unique<TextWin>(static_cast<forms::TextBox&>(c), w);
        case K::PictureBox:
            return std::make_unique<PictureWin>(static_cast<forms::PictureBox&>(c), w);
        case K::ComboBox:
            return std::make_unique<ComboWin>(static_cast<forms::ComboBox&>(c), w);
        case K::OptionButton:
            return std::make_unique<OptionWin>(static_cast<forms::OptionButton&>(c), w);
        case K::CheckBox:
            return std::make_unique<CheckWin>(static_cast<forms::CheckBox&>(c), w);
        case K::CommandButton:
            return std::make_unique<ButtonWin>(static_cast<forms::CommandButton&>(c), w);
    }
    return nullptr;
}

LRESULT CALLBACK paneProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<ControlWin*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self) return self->paneMessage(h, m, w, l);
    return DefWindowProcW(h, m, w, l);
}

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

// Whether a font family of that name is installed.
bool haveFace(const std::u16string& name) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    const size_t n = std::min<size_t>(name.size(), LF_FACESIZE - 1);
    std::copy_n(reinterpret_cast<const wchar_t*>(name.data()), n, lf.lfFaceName);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(
        dc, &lf,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
            *reinterpret_cast<bool*>(p) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// The design's face where installed, else the nearest Japanese UI Gothic face here.
std::u16string faceFor(const std::u16string& design) {
    static std::unordered_map<std::u16string, std::u16string> chosen;
    if (auto it = chosen.find(design); it != chosen.end()) return it->second;
    const bool proportional = design.find(u'Ｐ') != std::u16string::npos;
    std::vector<std::u16string> candidates{design};
    if (proportional)
        candidates.insert(candidates.end(),
                          {u"MS PGothic", u"MS UI Gothic", u"Yu Gothic UI", u"Meiryo UI", u"IPAPGothic"});
    else
        candidates.insert(candidates.end(), {u"MS Gothic", u"BIZ UDGothic", u"IPAGothic"});
    std::u16string face = design;
    for (const auto& c : candidates)
        if (haveFace(c)) {
            face = c;
            break;
        }
    chosen[design] = face;
    return face;
}

}  // namespace

// ---- the menu bar: top-level items watch the model; popups are built when opened ----

struct FormWin::TopView final : forms::View {
    TopView(FormWin& w, forms::MenuItem& i) : win(w), item(&i) { i.attachView(this); }
    ~TopView() override {
        if (item && item->view() == this) item->attachView(nullptr);
    }
    void changed(forms::Prop) override {
        if (win.form_) win.buildMenuBar();
    }
    FormWin& win;
    forms::MenuItem* item;
};

// ---- FormWin ----

FormWin::FormWin(forms::Form& form, HWND owner, Win32Platform& platform) : form_(&form), platform_(platform) {
    registerClasses();
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (form.minButton) style |= WS_MINIMIZEBOX;
    DWORD ex = WS_EX_CONTROLPARENT;
    if (form.border == forms::Form::Border::FixedDialog) ex |= WS_EX_DLGMODALFRAME;
    if (!form.showInTaskbar && !form.owner) ex |= WS_EX_TOOLWINDOW;
    if (owner && form.showInTaskbar && !form.owner) ex |= WS_EX_APPWINDOW;
    hwnd_ = CreateWindowExW(ex, kFormClass, wstr(form.caption()), style, CW_USEDEFAULT, CW_USEDEFAULT, 100,
                            100, owner, nullptr, GetModuleHandleW(nullptr), this);
    dpi_ = windowDpi(hwnd_);
    if (form.border == forms::Form::Border::FixedDialog) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, 0);

    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SendMessageW(tips_, WM_SETFONT, reinterpret_cast<WPARAM>(font(form.font)), FALSE);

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
    // The model places the window with the frame this system gives it.
    RECT client{0, 0, px(form.clientWidth), px(form.clientHeight)};
    RECT outer = client;
    AdjustWindowRectEx(&outer, style, FALSE, ex);
    form.frameSide = twips(-outer.left);
    form.frameTop = twips(-outer.top);
    if (bar_) form.menuHeight = twips(GetSystemMetrics(SM_CYMENU));
    form.attachView(this);
    applyPosition();
}

FormWin::~FormWin() {
    detach();
    for (auto& [name, f] : fonts_) DeleteObject(f);
}

void FormWin::detach() {
    for (auto& c : controls_) c->detach();
    topViews_.clear();
    if (form_ && form_->view() == this) form_->attachView(nullptr);
    form_ = nullptr;
    if (hwnd_) {
        HWND h = hwnd_;
        hwnd_ = nullptr;
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        DestroyWindow(h);
    }
}

HFONT FormWin::font(const forms::Font& f) {
    const std::u16string key =
        f.name + u"/" + forms::u16(std::to_string(f.points)) + u"/" + forms::u16(std::to_string(dpi_));
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::u16string face = faceFor(f.name);
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(f.points * dpi_ / 72.0 + 0.5);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(f.charset);
    lf.lfQuality = DEFAULT_QUALITY;
    const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(reinterpret_cast<const wchar_t*>(face.data()), n, lf.lfFaceName);
    HFONT h = CreateFontIndirectW(&lf);
    fonts_[key] = h;
    return h;
}

ControlWin* FormWin::controlOf(HWND h) const {
    auto it = byWindow_.find(h);
    return it == byWindow_.end() ? nullptr : it->second;
}

ControlWin* FormWin::viewOf(const forms::Control* c) const {
    auto it = byControl_.find(c);
    return it == byControl_.end() ? nullptr : it->second;
}

HWND FormWin::hwndOf(const forms::Control* c) const {
    ControlWin* v = viewOf(c);
    return v ? v->hwnd() : nullptr;
}

forms::Control* FormWin::modelOf(HWND h) const {
    ControlWin* c = controlOf(h);
    return c ? c->control() : nullptr;
}

bool FormWin::hasDefaultButton() const {
    if (!form_) return false;
    for (const forms::Control* c : form_->controls())
        if (auto* b = dynamic_cast<const forms::CommandButton*>(c); b && b->isDefault) return true;
    return false;
}

bool FormWin::hasCancelButton() const {
    if (!form_) return false;
    for (const forms::Control* c : form_->controls())
        if (auto* b = dynamic_cast<const forms::CommandButton*>(c); b && b->isCancel) return true;
    return false;
}

void FormWin::repaintAll() {
    if (hwnd_)
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void FormWin::changed(forms::Prop what) {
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
        ShowWindow(hwnd_, SW_HIDE);
    }
}

void FormWin::reportPlace() {
    if (!form_ || !IsWindowVisible(hwnd_) || IsIconic(hwnd_)) return;
    RECT r;
    GetWindowRect(hwnd_, &r);
    form_->viewPlaced({twips(r.left), twips(r.top), twips(r.right - r.left), twips(r.bottom - r.top)});
}

void FormWin::setDpi(int dpi) {
    if (dpi == dpi_ || dpi <= 0) return;
    dpi_ = dpi;
    for (auto& c : controls_) c->reapplyMetrics();
    applyPosition();
}

void FormWin::buildMenuBar() {
    if (!form_) return;
    HMENU old = bar_;
    bar_ = CreateMenu();
    popups_.clear();
    commands_.clear();
    for (forms::MenuItem* top : form_->menuBar) {
        if (!top->visible()) continue;
        HMENU popup = CreatePopupMenu();
        popups_.push_back({popup, top});
        UINT flags = MF_POPUP | MF_STRING;
        if (!top->enabled()) flags |= MF_GRAYED;
        AppendMenuW(bar_, flags, reinterpret_cast<UINT_PTR>(popup), wstr(top->caption()));
    }
    SetMenu(hwnd_, bar_);
    if (old) DestroyMenu(old);
    DrawMenuBar(hwnd_);
}

void FormWin::fillMenu(HMENU menu, const std::vector<forms::MenuItem::Entry>& entries) {
    const auto add = [&](forms::MenuItem& item, forms::MenuArray* array, int index) {
        if (!item.visible()) return;
        if (item.isSeparator()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            return;
        }
        UINT flags = MF_STRING;
        if (item.checked()) flags |= MF_CHECKED;
        if (!item.enabled()) flags |= MF_GRAYED;
        if (!item.entries.empty()) {
            HMENU sub = CreatePopupMenu();
            fillMenu(sub, item.entries);
            AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), wstr(item.caption()));
            return;
        }
        commands_.push_back({array ? nullptr : &item, array, index});
        const UINT id = kFirstMenuId + static_cast<UINT>(commands_.size() - 1);
        // Menus taller than the screen break into columns.
        AppendMenuW(menu, flags, id, wstr(item.caption()));
    };
    for (const auto& e : entries) {
        if (e.item) {
            add(*e.item, nullptr, 0);
        } else if (e.array) {
            for (int i = 0; i < e.array->size(); ++i)
                if (e.array->exists(i)) add((*e.array)[i], e.array, i);
        }
    }
}

void FormWin::menuCommand(unsigned id) {
    if (id < kFirstMenuId || id - kFirstMenuId >= commands_.size()) return;
    const Command c = commands_[id - kFirstMenuId];
    if (c.array)
        c.array->userClick(c.index);
    else if (c.item)
        c.item->userClick();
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
    switch (m) {
        case WM_CLOSE:
            // The model decides: the main window's shut-down, or a window that only hides.
            if (form_) form_->userClose();
            return 0;
        case WM_COMMAND: {
            if (l == 0 && HIWORD(w) == 0) {
                menuCommand(LOWORD(w));
                return 0;
            }
            bool handled = false;
            const LRESULT r = fromChild(hwnd_, m, w, l, handled);
            if (handled) return r;
            break;
        }
        case WM_INITMENUPOPUP: {
            const HMENU menu = reinterpret_cast<HMENU>(w);
            for (auto& [popup, item] : popups_) {
                if (popup != menu) continue;
                while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
                commands_.clear();
                fillMenu(menu, item->entries);
            }
            return 0;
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
        case WM_DPICHANGED: {
            setDpi(HIWORD(w));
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
