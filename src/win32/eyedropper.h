// The screen eyedropper of the Win32 view: the screen is read through GDI when the pick
// starts and shown, as it was, in a window over the whole desktop; the pointer is a
// cross and the magnifier of forms/loupe.h follows it; a left click takes the pixel
// under the pointer, Esc or a right click cancels. Internal to the Win32 view.
#pragma once

#include "forms/platform.h"
//
#include <windows.h>

#include <cstdint>
#include <functional>

namespace win32 {

class ScreenPick {
public:
    using Done = std::function<void(forms::Colour)>;
    ScreenPick() = default;
    ~ScreenPick();
    ScreenPick(const ScreenPick&) = delete;
    ScreenPick& operator=(const ScreenPick&) = delete;

    // Starts a pick, unless one runs; `done` runs with the colour taken, never on a cancel.
    void start(Done done);
    bool active() const { return hwnd_ != nullptr; }
    HWND window() const { return hwnd_; }

    // The pixel of the screen as read at the start, at screen point (x, y); black off
    // every screen.
    forms::Colour pixel(int x, int y) const;

private:
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l);
    LRESULT handle(UINT m, WPARAM w, LPARAM l);
    void moveTo(POINT screen);
    void paint(HDC dc, const RECT& dirty);
    void finish(bool take, POINT screen = {});
    void release();

    HWND hwnd_ = nullptr;
    HBITMAP shot_ = nullptr;
    const uint32_t* bits_ = nullptr;  // the screen as read, 0x00RRGGBB, top row first
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    POINT pointer_{};
    RECT loupe_{};  // in the window's client coordinates
    HFONT font_ = nullptr;
    Done done_;
};

}  // namespace win32
