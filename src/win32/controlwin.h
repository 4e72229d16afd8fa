// ControlWin: the window of one control of a FormWin, and the control's forms::View.
// Internal to the Win32 view: the form's window makes one per control (makeControl) and
// routes the messages its children send it to command() and colours().
#pragma once

#include <memory>

#include "win32/formwin.h"

namespace win32 {

// The window class of frames, labels and picture boxes, and its window procedure.
inline constexpr wchar_t kPaneClass[] = L"VelmoraPane";
LRESULT CALLBACK paneProc(HWND h, UINT m, WPARAM w, LPARAM l);

inline COLORREF rgb(forms::Colour c) { return static_cast<COLORREF>(forms::resolveColour(c)); }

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
    void create(HWND parent);

    void changed(forms::Prop what) override;

    void repaintNow() override {
        if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }

    // After a change of DPI: places, sizes and fonts again.
    void reapplyMetrics();

    // A solid brush of the control's back colour (system colours in their current value).
    HBRUSH backBrush();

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
    LRESULT paneMessage(HWND h, UINT m, WPARAM w, LPARAM l);

    // The window procedure of a standard control, in front of the control's own.
    static LRESULT CALLBACK subclassProc(HWND h, UINT m, WPARAM w, LPARAM l);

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
               m == WM_RBUTTONUP || m == WM_MBUTTONUP || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK ||
               m == WM_MBUTTONDBLCLK;
    }
    // A press or release on a standard control: the control's own handling first (a
    // right release opens the box's menu, and returns once it has closed, so a paste
    // from it counts as a change made while the button was down), then the model hears
    // of it.
    LRESULT afterOwnHandling(HWND h, UINT m, WPARAM w, LPARAM l, bool& handled) {
        handled = true;
        const LRESULT r = callOwn(h, m, w, l);
        if (control_) mouse(m, w, l, false);
        return r;
    }

    // The standard control's own window procedure.
    LRESULT callOwn(HWND h, UINT m, WPARAM w, LPARAM l) { return CallWindowProcW(own_, h, m, w, l); }

    HWND child(HWND parent, const wchar_t* cls, DWORD style, DWORD exStyle = 0) {
        return CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, parent,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }

    void applyGeometry() {
        const forms::Rect& r = control_->rect();
        SetWindowPos(hwnd_, nullptr, win_.px(r.left), win_.px(r.top), win_.px(r.width),
                     win_.px(r.height) + extraHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void applyToolTip();

    // A mouse message of a label or picture box, in the control's scale; the press takes
    // the mouse, so moves keep coming while a button is held, also outside the control.
    void mouse(UINT m, WPARAM w, LPARAM l, bool capture = true);
    // A left press on a control the program drags from, until a move beyond the system's
    // drag rectangle makes it a drag.
    POINT pressAt_{};
    bool armed_ = false;

    forms::Control* control_;
    FormWin& win_;
    HWND hwnd_ = nullptr;
    WNDPROC own_ = nullptr;  // a standard control's own procedure
    HFONT font_ = nullptr;
    HBRUSH brush_ = nullptr;
    COLORREF brushColour_ = 0;
    bool applying_ = false;
    std::u16string accessibleValue_;  // as last told to assistive technology
};

// The window of the control's kind.
std::unique_ptr<ControlWin> makeControl(forms::Control& c, FormWin& w);

}  // namespace win32
