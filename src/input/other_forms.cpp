// The edit menu's further notations: the current channel values as style sheets and
// source code write them, one sub-menu item each, whose caption is the text itself.
// Choosing one copies it the way the copy labels copy theirs.
#include <array>

#include "app/frmColor.h"
#include "color/colortext.h"
#include "forms/failure.h"
#include "forms/platform.h"

namespace {

using Writer = std::u16string (*)(int, int, int);
// In menu order.
constexpr std::array<Writer, 7> kOtherForms = {
    CssRgbForm, CssRgbCommaForm, CssHslForm, HtmlLowerForm, CHexForm, DotNetForm, TripleForm,
};
static_assert(kOtherForms.size() == std::tuple_size_v<decltype(frmColor::mnuEditOtherList)>);

}  // namespace

// In system-colour mode too these are the channel values, the colour resolved.
std::u16string frmColor::OtherForm(int index) const {
    return kOtherForms.at(static_cast<size_t>(index))(Col[0], Col[1], Col[2]);
}

void frmColor::mnuEditOther_Popup() {
    for (size_t i = 0; i < mnuEditOtherList.size(); ++i)
        mnuEditOtherList[i].setCaption(OtherForm(static_cast<int>(i)));
}

void frmColor::mnuEditOtherList_Click(int index) {
    // As with the copy labels: another program holding the clipboard costs a beep.
    try {
        forms::Platform& p = forms::platform();
        p.clipboardClear();
        p.clipboardSetText(OtherForm(index));
    } catch (const forms::Failure&) {
        forms::platform().beep();
    }
}
