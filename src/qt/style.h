// The program's look on a Qt desktop: fonts, the classic style, the window icon.
#pragma once

namespace view {

// Sets the application's font substitutions and default font, the classic style and the
// window icon. Called once, after the QApplication is made.
void setUpLook();

}  // namespace view
