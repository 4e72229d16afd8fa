// Drag and drop: a drag out of a copy label carries the label's text, one out of the
// swatch the &H label's text (the system code in system-colour mode); both carry the
// current colour as well. A drop onto the main window is a paste of what it carries: its
// text as the paste button reads the clipboard's, or, when it carries only a colour,
// that colour's HTML form, with the paste's message for a text it cannot read.
#include "app/frmColor.h"
#include "color/colortext.h"

namespace {

forms::Colour currentColour(const std::array<int16_t, 3>& col) {
    return (col[0] & 0xFF) | (col[1] & 0xFF) << 8 | (col[2] & 0xFF) << 16;
}

}  // namespace

forms::DragData frmColor::lblCopy_DragStart(int16_t index) {
    return {CopyText.at(static_cast<size_t>(index)), currentColour(Col)};
}

forms::DragData frmColor::picLook_DragStart() { return {CopyText[1], currentColour(Col)}; }

void frmColor::Form_DragDrop(const forms::DragData& data) {
    std::u16string text;
    if (data.text) {
        text = *data.text;
    } else if (data.colour) {
        const forms::Colour c = *data.colour;
        text = HtmlForm(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    } else {
        return;
    }
    if (!PasteText(text)) ShowNotAColour();
}
