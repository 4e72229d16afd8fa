// Stepping a channel box from the keyboard: Up and Down change its value by 1, Page Up
// and Page Down by 16, within 0..255. Like every key that types no character, a step
// that changes the box runs the update cycle and leaves the system colour list as it is
// (in system-colour mode the &H label keeps the code); a step that changes nothing, at
// either end of the range, does nothing.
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
    // A box holds digits only, or nothing for a moment while the user edits it.
    const int value = box.text().empty() ? 0 : TextToInt(box.text());
    const std::u16string next = DecText(int64_t{std::clamp(value + step, 0, 255)});
    if (next == box.text()) return;
    box.setText(next);
    box.setSelStart(static_cast<int>(box.text().size()));
}
