// What assistive technology (a screen reader, UI Automation through its MSAA bridge)
// learns of a control window: the forms layer's accessible name, value and description,
// over the system's own accessible object for everything else (place, state, focus,
// navigation). Internal to the Win32 view.
#pragma once

#include "forms/controls.h"
//
#include <windows.h>

namespace win32 {

// The answer to WM_GETOBJECT for the client area of a control window, or false to let
// the window's own handling answer.
bool accessibleObject(HWND h, WPARAM w, LPARAM l, LRESULT& result);
// The same for the client area of a form's top-level window (a dialog's role).
bool formAccessibleObject(HWND h, WPARAM w, LPARAM l, LRESULT& result);

// The name as the view gives it: the accessible name, then ": " and the value when the
// control has one; a caption stands in for a missing name.
std::u16string accessibleNameOf(const forms::Control& c);

// Tells assistive technology that the control's value (and so its name) changed.
void accessibleValueChanged(HWND h);

}  // namespace win32
