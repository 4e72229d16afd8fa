// Copying: a press of any mouse button on a copy label puts that label's text on the
// clipboard, and the label shows itself pressed until the button is released.
#include "app/frmColor.h"
#include "forms/failure.h"
#include "forms/platform.h"

void frmColor::lblCopy_MouseDown(int16_t index, int16_t /*button*/, int16_t /*shift*/, float /*x*/,
                                 float /*y*/) {
    // Another program may hold the clipboard. Copying is then lost with a beep, and the
    // label still flips, so that the release flips it back to its ordinary look.
    try {
        forms::Platform& p = forms::platform();
        p.clipboardClear();
        p.clipboardSetText(CopyText.at(static_cast<size_t>(index)));
    } catch (const forms::Failure&) {
        forms::platform().beep();
    }
    FlipCopy(index);
}

void frmColor::lblCopy_MouseUp(int16_t index, int16_t /*button*/, int16_t /*shift*/, float /*x*/,
                               float /*y*/) {
    FlipCopy(index);
}

// Exchanges the label's text and back colours. It remembers nothing: a press and its
// release each exchange them once.
void frmColor::FlipCopy(int16_t& index) {
    forms::Label& lbl = lblCopy.at(static_cast<size_t>(index));
    const forms::Colour fore = lbl.foreColor();
    lbl.setForeColor(lbl.backColor());
    lbl.setBackColor(fore);
}
