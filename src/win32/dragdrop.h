// Drag and drop in the Win32 view, over OLE: a drop target registered on every window
// whose form takes drops (RegisterDragDrop), a drag of what a control carries
// (DoDragDrop), and the translation between the forms layer's DragData and an
// IDataObject: the text as CF_UNICODETEXT (CF_TEXT is read too), the colour in the
// registered format "application/x-color". OLE is loaded when a window first needs it,
// so a program that never drags links no more than before. What a drag carries and
// what a drop does are the program's.
#pragma once

#include "forms/controls.h"
//
#include <windows.h>
//
#include <ole2.h>

namespace win32 {

// The registered clipboard format "application/x-color".
UINT colourFormat();

// A data object carrying `data` (one reference, the caller's).
IDataObject* newDataObject(const forms::DragData& data);
// What a dropped data object carries that the program can use.
forms::DragData dragDataOf(IDataObject* object);

// Makes `window` a drop target for `form` (nothing when OLE cannot be had); the target
// is revoked by revokeDropTarget before the window goes. The drop itself reaches the
// form from the window's message loop once the drag is over (dropMessage).
void registerDropTarget(HWND window, forms::Form& form);
void revokeDropTarget(HWND window);
// The drop target registered on `window`, or nullptr (for tests).
IDropTarget* dropTargetOf(HWND window);
// A message of the window's procedure that carries a drop waiting for the form: true
// when it was one (and the drop has run).
bool dropMessage(HWND window, UINT message);

// Runs the drag of `data` until it is dropped or cancelled (OLE's own loop).
void runDrag(const forms::DragData& data);

}  // namespace win32
