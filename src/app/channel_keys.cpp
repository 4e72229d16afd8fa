// Stepping a channel box from the keyboard: Up and Down change its value by 1, Page Up
// and Page Down by 16, within 0..255. The step is a write of the box's text, so the
// update cycle runs as for any change, and like a typed key it is a manual change that
// returns the system colour list to entry 0.
#include <algorithm>

#include "app/frmColor.h"
#include "color/colortext.h"

void frmColor::txtCol_KeyDown(int k, int16_t& keyCode, int16_t shift) {
    if (shift != 0) return;  // Shift+arrow selects text, as ever
    int step = 0;
    switch (keyCode) {
        case 38:
            step = 1;
            break;
        case 40:
            step = -1;
            break;
        case 33:
            step = 16;
            break;
        case 34:
            step = -16;
            break;
        default:
            return;
    }
    keyCode = 0;
    forms::TextBox& box = txtCol.at(static_cast<size_t>(k));
    const bool focused = box.hasFocus();
    // A box holds digits only, or nothing for a moment while the user edits it.
    const int value = box.text().empty() ? 0 : TextToInt(box.text());
    const int next = std::clamp(value + step, 0, 255);
    cmbSys.setListIndex(0);
    box.setText(DecText(int64_t{next}));
    box.setSelStart(static_cast<int>(box.text().size()));
    // Leaving system-colour mode sends the focus to the list; stepping keeps it here,
    // so that the next key steps again.
    if (focused && !box.hasFocus()) box.setFocus();
}
