// The main window's side of the hue window: opening and closing it from the View menu,
// telling it of each new colour (the update cycle's last step), letting it follow the
// main window when that is minimised and restored, and its unload at shut-down.
#include "app/frmColor.h"
#include "hsl/frmHsl.h"

void frmColor::ColToHsl() { Hsl->Follow(); }

void frmColor::mnuVisHsl_Click() {
    mnuVisHsl.setChecked(!mnuVisHsl.checked());
    if (mnuVisHsl.checked()) {
        Hsl->load();
        Hsl->PlaceBelowMain();
        Hsl->show();
        Hsl->ShowContrast();
        Hsl->Follow();
    } else {
        Hsl->hide();
    }
}

void frmColor::HslResize() {
    if (!mnuVisHsl.checked()) return;
    if (state() == State::Normal)
        Hsl->show();
    else if (state() == State::Minimized)
        Hsl->hide();
}

void frmColor::UnloadHsl() { Hsl->unload(); }
