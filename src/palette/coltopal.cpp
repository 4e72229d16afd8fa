// The main window's side of the palette: the refresh rule that decides which changes
// reach the palette (ColToPal), opening and closing it from the View menu, and letting
// it follow the main window when that is minimised and restored.
#include "app/design.h"
#include "app/frmColor.h"
#include "color/colortext.h"
#include "palette/frmPal.h"

void frmColor::ColToPal(int16_t mode) {
    // Mode 2 (opening) always refreshes; modes 0 (whole-colour changes) and 1 (the
    // fixed channel changed, or sync turned on) only an open palette whose sync toggle
    // equals the mode.
    frmPal& pal = *Pal;
    if (!(mode == 2 || (mnuVisPal.checked() && pal.chkRefresh.value() == mode))) return;

    const size_t k = design::selectedChannel(pal.optChk);
    pal.Kosa = TextToLong(txtCol[k].text());
    pal.TellKosa();

    pal.picBar.cls();
    if (pal.Kosa > 0) design::drawBarBox(pal.picBar, static_cast<double>((int64_t{pal.Kosa} * 15) / 2));
    pal.picBar.refresh();

    pal.DrawHex();
}

void frmColor::LoadPalette() { Pal->load(); }

int32_t frmColor::PaletteFieldDC() { return Pal->picPal.hDC(); }

void frmColor::UnloadPalette() { Pal->unload(); }

void frmColor::FixedChannelChanged(int k) {
    if (Pal->optChk[static_cast<size_t>(k)].value()) {
        int16_t mode = 1;
        ColToPal(mode);
    }
}

void frmColor::FixRedChannel() { Pal->optChk[0].setValue(true); }

void frmColor::mnuVisPal_Click() {
    mnuVisPal.setChecked(!mnuVisPal.checked());
    if (mnuVisPal.checked()) {
        // Against the main window's right edge, tops aligned; not kept on the screen.
        Pal->setLeft(left() + width());
        Pal->setTop(top());
        ColToPal(2);
        Pal->show();
    } else {
        Pal->hide();
    }
}

void frmColor::Form_Resize() {
    if (!mnuVisPal.checked()) return;
    if (state() == State::Normal)
        Pal->show();
    else if (state() == State::Minimized)
        Pal->hide();
}
