// Activating a shown top-level window from the program, for the focus given to one of
// its controls.
#pragma once

class QWidget;

namespace view {

// Makes `top` the active window, the one that receives the keys. Qt leaves the request
// to the window manager only when the window it counts focused is no transient of
// `top`; otherwise it sets the X input focus with its last event's time, which the X
// server ignores once the window manager has focused the pressed window after that
// time. On X11 the window manager is therefore asked directly as well.
void activateTopLevel(QWidget* top);

}  // namespace view
