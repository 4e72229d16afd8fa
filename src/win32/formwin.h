// FormWin: the top-level window of one form and the windows of its controls, over
// plain Win32. Each control gets one window (a standard control for text boxes, lists
// and buttons; a window of our own class for frames, labels and picture boxes) that is
// also the control's forms::View: it applies every property the model reports, with
// its own notifications suppressed so that a program change never fires twice, and
// hands the user's input to the control's user...() entry points. The menus are built
// from the model each time one opens, so item arrays, check marks and hidden items are
// always those of the model.
#pragma once

// The forms layer first: its GDI-named constants must be seen before windows.h makes
// macros of those names.
#include "forms/controls.h"
//
#include <windows.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace win32 {

class Win32Platform;
class ControlWin;
class ToolTips;

// Texts between the forms layer (UTF-16) and Win32 (UTF-16 wchar_t).
inline const wchar_t* wstr(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
std::u16string windowText(HWND h);

class FormWin final : public forms::View {
public:
    // The window itself is made when the form is first shown, or when its handle (or a
    // control's) is first asked for: a form loaded hidden costs no windows until then.
    FormWin(forms::Form& form, const forms::Form* owner, Win32Platform& platform);
    ~FormWin() override;

    forms::Form* form() const { return form_; }
    // The window, made now if it was not yet.
    HWND hwnd();
    // The window if it has been made, else nullptr.
    HWND made() const { return hwnd_; }
    int dpi() const { return dpi_; }

    // Twips to pixels at the window's DPI, and back.
    int px(int twips) const { return MulDiv(twips, dpi_, 1440); }
    int twips(int pixels) const { return MulDiv(pixels, 1440, dpi_); }
    HFONT font(const forms::Font& f);

    // The form was unloaded: stop talking to the model and destroy the windows.
    void detach();
    // Once no message waits after the window was first shown (Win32Platform::askIdle):
    // what the window needs only after its first paint (the drop target, whose OLE
    // start costs the showing a noticeable while).
    void idle();
    void changed(forms::Prop what) override;

    void repaintAll();
    ControlWin* controlOf(HWND h) const;
    // The model's control behind a window of this form, or nullptr.
    forms::Control* modelOf(HWND h) const;
    ControlWin* viewOf(const forms::Control* c);
    // The window of a control of this form (the form's windows made now if they were
    // not yet), or nullptr.
    HWND hwndOf(const forms::Control* c);

    // A key pressed or let go in this window, for the forms layer to route; true when
    // it used the key (the message then goes no further).
    bool routeKey(const MSG& msg);

    // The popups of the menu bar: their rows, the commands behind their ids, and the
    // long lists shown a screenful at a time (menus.h).
    class Popups;
    Popups* popups() const { return popups_.get(); }
    // The tooltips of the form's controls.
    ToolTips& toolTips() const { return *tips_; }

    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l);
    // Messages the controls send their parent (commands, colours), from any container.
    LRESULT fromChild(HWND h, UINT m, WPARAM w, LPARAM l, bool& handled);

private:
    LRESULT handle(UINT m, WPARAM w, LPARAM l);
    void make();
    void measureFrame();
    void applyPosition();
    void applyVisible();
    void reportPlace();
    void buildMenuBar();
    // A message of the menus (a popup opening, a choice, owner-drawn rows, the menu
    // loop): true when it was taken, with its result.
    bool menuMessage(UINT m, WPARAM w, LPARAM l, LRESULT& result);
    // A new DPI: fonts and places again; the window at `suggested` when Windows gave one.
    void setDpi(int dpi, const RECT* suggested = nullptr);
    void adjustForDpi(RECT& r, int dpi) const;

    forms::Form* form_;
    Win32Platform& platform_;
    const forms::Form* owner_;  // the form whose window owns this one, if any
    DWORD style_ = 0, ex_ = 0;
    bool making_ = false;
    bool dropPending_ = false;  // a drop target, registered at idle
    HWND hwnd_ = nullptr;
    HMENU bar_ = nullptr;
    std::unique_ptr<ToolTips> tips_;  // drawn by the view itself (tooltip.h)
    int dpi_ = 96;
    bool applying_ = false;
    std::vector<std::unique_ptr<ControlWin>> controls_;
    std::unordered_map<const forms::Control*, ControlWin*> byControl_;
    std::unordered_map<HWND, ControlWin*> byWindow_;
    std::unordered_map<std::u16string, HFONT> fonts_;
    std::unique_ptr<Popups> popups_;
    struct TopView;
    std::vector<std::unique_ptr<TopView>> topViews_;
    friend class ControlWin;
};

}  // namespace win32
