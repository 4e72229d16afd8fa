// The two procedures that take a colour apart and deliver its channels by writing the
// channel boxes; each write that changes a box runs that box's update cycle.
#include "app/frmColor.h"
#include "color/colortext.h"

void frmColor::GetPic(int32_t colour) {
    // A negative colour gives negative channels, which no box can hold: it fails before
    // the first box is written, so the colour shown stays whole, and the caller's trap
    // reports it.
    if (colour < 0) forms::fail(forms::Failure::Kind::InvalidCall, "a negative colour has no channels");
    const PackedChannels c = SplitPacked(colour);
    txtCol[0].setText(DecText(static_cast<int64_t>(c.red)));
    txtCol[1].setText(DecText(static_cast<int64_t>(c.green)));
    txtCol[2].setText(DecText(static_cast<int64_t>(c.blue)));
}

void frmColor::SplitRgb(std::u16string_view text, bool toBoxes) {
    RgbPart = {};
    RgbPart = SplitRgbParts(text);
    if (!toBoxes) return;
    for (size_t k = 0; k < 3; ++k) txtCol[k].setText(RgbPart[k]);
}
