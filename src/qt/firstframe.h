// A window's first picture, there the moment the window is mapped.
#pragma once

class QWidget;

namespace view {

// Called just before a hidden top-level window is shown. On X11 the window's native
// window gets the window's current picture as its background, so the X server shows it
// as it maps the window, whatever the program is doing then (the start-up goes on
// loading while the window manager maps the window); Qt's own first paint takes over
// from there, and the background is dropped again. Elsewhere it does nothing.
void paintBeforeMap(QWidget& top);

}  // namespace view
