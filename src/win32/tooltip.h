// ToolTips: the tooltips of one form's controls, drawn by the Win32 view itself rather
// than by the common controls' library, which would cost every start of the program a
// large library and its window classes. The pointer resting on a control with a tooltip
// for the system's hover time shows the control's text below the pointer, in the
// system's tooltip colours and the form's font; leaving the control, pressing a button
// or the wheel takes it away, as does a while of rest. The text is read from the model
// when it shows and again when it changes while shown. The window is made at the first
// tooltip shown.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

class FormWin;

class ToolTips {
public:
    explicit ToolTips(FormWin& form) : form_(form) {}
    ~ToolTips();
    ToolTips(const ToolTips&) = delete;
    ToolTips& operator=(const ToolTips&) = delete;

    // A mouse message that reached the window `h` of one of the form's controls
    // (WM_MOUSEMOVE, WM_MOUSELEAVE, the buttons and the wheel; others are ignored).
    void mouse(HWND h, UINT m, WPARAM w);
    // The tooltip of the control of window `h` changed.
    void changed(HWND h);
    // A timer of the form's window: true when it was one of the tooltips'.
    bool timer(UINT_PTR id);
    // Takes the tooltip away and forgets the control under the pointer.
    void hide();

    // The tooltip's window while it shows, else nullptr (for tests).
    HWND shown() const;

    // The timers' ids on the form's window.
    static constexpr UINT_PTR kShowTimer = 0x5654, kPopTimer = 0x5655;

private:
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l);
    void show();
    void place(HWND tip, const POINT& at);
    void stopTimers();

    FormWin& form_;
    HWND tip_ = nullptr;  // made at the first tooltip shown
    HWND hot_ = nullptr;  // the control window the pointer is in
    POINT last_{-1, -1};  // where the pointer last moved to, on the screen
    bool showing_ = false;
    std::u16string text_;  // the text shown
};

}  // namespace win32
