// Taking a colour from anywhere on the screen (the view menu's eyedropper). The platform
// runs the pick; the colour it hands back is loaded as a whole colour, the way a chosen
// favourite is: the three boxes written in turn, then the list back to entry 0, then an
// open palette refreshed by the rule for whole-colour changes.
#include "app/frmColor.h"
#include "forms/platform.h"

void frmColor::mnuVis_Popup() {
    const std::u16string why = forms::platform().screenPickUnavailable();
    mnuVisPick.setEnabled(why.empty());
    mnuVisPick.setToolTip(why);
}

void frmColor::mnuVisPick_Click() {
    if (!forms::platform().screenPickUnavailable().empty()) {
        forms::platform().beep();
        return;
    }
    forms::platform().pickScreenColour([this](forms::Colour c) {
        // The pick ends later, as a user event of its own.
        if (loaded()) forms::deliver([&] { PickedColour(c); });
    });
}

void frmColor::PickedColour(forms::Colour colour) {
    GetPic(forms::resolveColour(colour));
    cmbSys.setListIndex(0);
    ColToPal(0);
}
