// The control windows: one class per kind of control, over the shared ControlWin.
#include "win32/controlwin.h"

#include <windowsx.h>

#include <cstdlib>
#include <optional>

#include "win32/accessible.h"
#include "win32/dragdrop.h"
#include "win32/tooltip.h"

namespace win32 {

namespace {

// The buttons held, as the forms layer numbers them, and the shift state.
int16_t buttonsOf(WPARAM w) {
    int16_t b = 0;
    if (w & MK_LBUTTON) b |= static_cast<int16_t>(forms::Button::Left);
    if (w & MK_RBUTTON) b |= static_cast<int16_t>(forms::Button::Right);
    if (w & MK_MBUTTON) b |= static_cast<int16_t>(forms::Button::Middle);
    return b;
}
int16_t shiftOf(WPARAM w) {
    int16_t s = 0;
    if (w & MK_SHIFT) s |= forms::key::Shift;
    if (w & MK_CONTROL) s |= forms::key::Ctrl;
    if (GetKeyState(VK_MENU) < 0) s |= forms::key::Alt;
    return s;
}

// A mouse message as the forms layer sees it. A double-click's second press comes as
// WM_xBUTTONDBLCLK (the window classes have CS_DBLCLKS) and is a press like any other.
struct MouseMessage {
    bool is = false;
    forms::MouseAct act = forms::MouseAct::Move;
    forms::Button button = forms::Button::None;
};
MouseMessage mouseMessage(UINT m) {
    using A = forms::MouseAct;
    using B = forms::Button;
    switch (m) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return {true, A::Press, B::Left};
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return {true, A::Press, B::Right};
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            return {true, A::Press, B::Middle};
        case WM_LBUTTONUP:
            return {true, A::Release, B::Left};
        case WM_RBUTTONUP:
            return {true, A::Release, B::Right};
        case WM_MBUTTONUP:
            return {true, A::Release, B::Middle};
        case WM_MOUSEMOVE:
            return {true, A::Move, B::None};
        default:
            return {};
    }
}

}  // namespace

// ---- ControlWin ----

void ControlWin::create(HWND parent) {
    hwnd_ = make(parent);
    win_.byWindow_[hwnd_] = this;
    control_->attachView(this);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (isStandard())
        own_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlWin::subclassProc)));
    applying_ = true;
    applyGeometry();
    EnableWindow(hwnd_, control_->enabled());
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(win_.font(control_->font())), FALSE);
    applyOwnAll();
    applyToolTip();
    ShowWindow(hwnd_, control_->visible() ? SW_SHOWNA : SW_HIDE);
    applying_ = false;
}

void ControlWin::changed(forms::Prop what) {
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
    if (control_ && control_->accessibleValue) {
        std::u16string value = control_->accessibleValue();
        if (value != accessibleValue_) {
            accessibleValue_ = std::move(value);
            accessibleValueChanged(hwnd_);
        }
    }
}

void ControlWin::reapplyMetrics() {
    if (!control_) return;
    applying_ = true;
    applyGeometry();
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(win_.font(control_->font())), TRUE);
    apply(forms::Prop::Font);
    applying_ = false;
}

HBRUSH ControlWin::backBrush() {
    const COLORREF c = control_ ? rgb(control_->backColor()) : GetSysColor(COLOR_BTNFACE);
    if (!brush_ || c != brushColour_) {
        if (brush_) DeleteObject(brush_);
        brush_ = CreateSolidBrush(c);
        brushColour_ = c;
    }
    return brush_;
}

LRESULT ControlWin::paneMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
    if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_MOUSELEAVE) win_.toolTips().mouse(h, m, w);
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
        case WM_GETOBJECT:
            if (LRESULT r = 0; accessibleObject(h, w, l, r)) return r;
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            // A picture box that is a tab stop takes the focus with a press.
            if (control_ && control_->inTabOrder() && control_->kind() == forms::Control::Kind::PictureBox &&
                GetFocus() != h)
                SetFocus(h);
            [[fallthrough]];
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (takesMouse()) {
                mouse(m, w, l);
                return 0;
            }
            break;
        case WM_SETFOCUS:
            if (control_ && control_->form()) control_->form()->userFocus(control_);
            // The labels lying on a picture box show its focus mark too.
            RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            return 0;
        case WM_KILLFOCUS:
            // A label held down by its key looks ordinary again.
            if (control_ && control_->form() && control_->form()->focused() == control_)
                control_->form()->userFocus(nullptr);
            RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            return 0;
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

LRESULT CALLBACK ControlWin::subclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<ControlWin*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!self) return DefWindowProcW(h, m, w, l);
    if (m == WM_NCDESTROY) {
        // The control's own procedure has the last message, and the window is its own again.
        const WNDPROC own = self->own_;
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        return CallWindowProcW(own, h, m, w, l);
    }
    if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_MOUSELEAVE) self->win_.toolTips().mouse(h, m, w);
    if (m == WM_SETFOCUS && self->control_ && self->control_->form())
        self->control_->form()->userFocus(self->control_);
    if (m == WM_GETOBJECT)
        if (LRESULT r = 0; accessibleObject(h, w, l, r)) return r;
    bool handled = false;
    const LRESULT r = self->standardMessage(h, m, w, l, handled);
    if (handled) return r;
    return self->callOwn(h, m, w, l);
}

void ControlWin::applyToolTip() {
    if (win_.tips_) win_.tips_->changed(hwnd_);
}

void ControlWin::mouse(UINT m, WPARAM w, LPARAM l, bool capture) {
    const MouseMessage mm = mouseMessage(m);
    if (!mm.is || !control_) return;
    // The position in pixels of the layout (96 to the inch): the layer gives it the
    // control's scale.
    const double unit = 96.0 / win_.dpi();
    const double x = GET_X_LPARAM(l) * unit, y = GET_Y_LPARAM(l) * unit;
    int16_t buttons = static_cast<int16_t>(mm.button);
    if (control_->onDragStart) {
        if (mm.act == forms::MouseAct::Press) {
            armed_ = mm.button == forms::Button::Left;
            pressAt_ = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        } else if (mm.act == forms::MouseAct::Release) {
            armed_ = false;
        } else if (armed_ && (w & MK_LBUTTON) &&
                   (std::abs(GET_X_LPARAM(l) - pressAt_.x) > GetSystemMetrics(SM_CXDRAG) / 2 ||
                    std::abs(GET_Y_LPARAM(l) - pressAt_.y) > GetSystemMetrics(SM_CYDRAG) / 2)) {
            armed_ = false;
            if (const std::optional<forms::DragData> data = control_->userDragStart()) {
                // OLE's loop takes the button's release: the drag's end reports it.
                if (GetCapture() == hwnd_) ReleaseCapture();
                runDrag(*data);
                if (control_) control_->userDragEnd(static_cast<int16_t>(forms::Button::Left), shiftOf(w));
                return;
            }
        }
    }
    if (mm.act == forms::MouseAct::Press && capture) SetCapture(hwnd_);
    if (mm.act == forms::MouseAct::Move) buttons = buttonsOf(w);
    if (mm.act == forms::MouseAct::Release && capture && !(w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
        ReleaseCapture();
    control_->userPointer(mm.act, buttons, shiftOf(w), x, y);
}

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

    // While the box has the focus and the keyboard is in use: a focus rectangle inside
    // its edge and a small square around the keyboard's point, the image's top-left
    // corner being at (x, y) of `dc` (a label lying on the box paints them too).
    void paintFocus(HDC dc, int x, int y) {
        if (GetFocus() != hwnd_ || !pic_.form() || !pic_.form()->keyboardInUse) return;
        RECT r;
        GetClientRect(hwnd_, &r);
        OffsetRect(&r, x, y);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &r);
        const forms::PictureBox::Point m = pic_.marker();
        if (m.x < 0 || m.y < 0) return;
        const int cx = x + MulDiv(m.x, win_.dpi(), 96), cy = y + MulDiv(m.y, win_.dpi(), 96);
        const int d = MulDiv(2, win_.dpi(), 96);
        RECT box{cx - d, cy - d, cx + d + 1, cy + d + 1};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FrameRect(dc, &box, white);
        DeleteObject(white);
        InflateRect(&box, -1, -1);
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FrameRect(dc, &box, black);
        DeleteObject(black);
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
        } else if (what == forms::Prop::Marker) {
            RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
    }
    void applyOwnAll() override { dirty_ = true; }
    void paint(HDC dc, const RECT& r) override {
        // Whatever the image does not cover shows the back colour.
        FillRect(dc, &r, backBrush());
        paintImage(dc, 0, 0);
        paintFocus(dc, 0, 0);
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
                pw->paintFocus(dc, -win_.px(label_.rect().left), -win_.px(label_.rect().top));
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
        if (GetFocus() == hwnd_) {
            RECT f = t;
            InflateRect(&f, -1, -1);
            SetTextColor(dc, rgb(label_.foreColor()));
            DrawFocusRect(dc, &f);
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
        return child(parent, L"Edit", style, WS_EX_CLIENTEDGE);
    }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Font || what == forms::Prop::Geometry) fitLines();
        if (what == forms::Prop::Text) {
            if (windowText(hwnd_) != box_.text()) SetWindowTextW(hwnd_, wstr(box_.text()));
            applyCaret();
        } else if (what == forms::Prop::Caret) {
            if (!syncing_) applyCaret();
        }
    }
    void applyOwnAll() override {
        fitLines();
        SetWindowTextW(hwnd_, wstr(box_.text()));
        applyCaret();
    }
    // A box of several lines writes from the top of its client area, one pixel in at
    // each side, so that as many whole lines show as its height holds.
    void fitLines() {
        if (!box_.multiLine) return;
        SendMessageW(hwnd_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
        RECT r;
        GetClientRect(hwnd_, &r);
        r.left += 1;
        r.right -= 1;
        SendMessageW(hwnd_, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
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
            // Nor does a Tab into it select the whole text, which would scroll the box to
            // the empty line after the last line break.
            return callOwn(h, m, w, l) & ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_HASSETSEL);
        }
        if (m != WM_CHAR || !control_) return 0;
        const auto c = static_cast<char16_t>(w);
        if (c == 9) return 0;
        // A box of several lines without a key-press handler edits itself and reports
        // the new text (Ctrl+A selects all of it, which the system's box does not do
        // everywhere); every other box has each character pass through the model.
        if (box_.multiLine && !box_.onKeyPress) {
            if (c != 1) return 0;
            handled = true;
            SendMessageW(h, EM_SETSEL, 0, -1);
            return 0;
        }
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
            return callOwn(h, m, w, l);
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
        if (!control_) return;
        // While the list is down it takes Enter, Esc and the arrows (the forms layer
        // leaves them to it).
        if (code == CBN_DROPDOWN) combo_.userShowList(true);
        if (code == CBN_CLOSEUP) combo_.userShowList(false);
        if (applying_) return;
        // The arrows move the entry shown while the list is down; the choice is made when
        // it closes with Enter or a click (CBN_SELENDOK), and Esc takes none (the entry
        // chosen before comes back), as in the Qt view.
        if (code == CBN_SELENDCANCEL) {
            showModel();
            return;
        }
        if (code == CBN_SELENDOK || (code == CBN_SELCHANGE && !combo_.listShown())) {
            combo_.userSelect(static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)));
            if (control_) showModel();
        }
    }

protected:
    HWND make(HWND parent) override {
        return child(parent, L"ComboBox", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    }
    LRESULT standardMessage(HWND h, UINT m, WPARAM w, LPARAM l, bool& handled) override {
        handled = false;
        if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK)
            return afterOwnHandling(h, m, w, l, handled);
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
    void showModel() {
        applying_ = true;
        SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(combo_.listIndex()), 0);
        applying_ = false;
    }
    // The closed list as high as the design's control.
    void fitHeight() {
        const int want = win_.px(combo_.rect().height) - 6;
        if (want > 0) SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), want);
    }
    forms::ComboBox& combo_;
};

// ---- Buttons ----

// An option button or a check box: a click goes to the model, and the button then shows
// the model's value rather than its own toggle.
template <class Model>
class ToggleWin : public ControlWin {
public:
    ToggleWin(Model& m, FormWin& w) : ControlWin(m, w), model_(m) {}
    void command(WORD code) override {
        if (code != BN_CLICKED || applying_ || !control_) return;
        model_.userClick();
        if (control_) SendMessageW(hwnd_, BM_SETCHECK, model_.value() ? BST_CHECKED : BST_UNCHECKED, 0);
    }

protected:
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) SetWindowTextW(hwnd_, wstr(model_.caption()));
        if (what == forms::Prop::Value)
            SendMessageW(hwnd_, BM_SETCHECK, model_.value() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void applyOwnAll() override {
        apply(forms::Prop::Caption);
        apply(forms::Prop::Value);
    }
    Model& model_;
};

class OptionWin final : public ToggleWin<forms::OptionButton> {
public:
    using ToggleWin::ToggleWin;

protected:
    HWND make(HWND parent) override { return child(parent, L"Button", WS_TABSTOP | BS_RADIOBUTTON); }
};

// A check box in push-button style: a button that stays down while on.
class CheckWin final : public ToggleWin<forms::CheckBox> {
public:
    using ToggleWin::ToggleWin;

protected:
    HWND make(HWND parent) override {
        return child(parent, L"Button", WS_TABSTOP | BS_CHECKBOX | BS_PUSHLIKE);
    }
};

class ButtonWin final : public ControlWin {
public:
    ButtonWin(forms::CommandButton& b, FormWin& w) : ControlWin(b, w), button_(b) {}
    void command(WORD code) override {
        if (code == BN_CLICKED && !applying_ && control_) control_->userClick();
    }

protected:
    HWND make(HWND parent) override {
        return child(parent, L"Button", WS_TABSTOP | (button_.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
    }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) SetWindowTextW(hwnd_, wstr(button_.caption()));
    }
    void applyOwnAll() override { apply(forms::Prop::Caption); }
    forms::CommandButton& button_;
};

}  // namespace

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

}  // namespace win32
