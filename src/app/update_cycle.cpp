// The update cycle (txtCol_Change) and the direct channel editing: typing, the
// right-button check and the bars. The cycle is the one procedure that rebuilds every
// view of the colour from Col; everything else writes the boxes and lets it run.
#include "app/design.h"
#include "app/frmColor.h"
#include "color/colortext.h"

void frmColor::txtCol_Change(int k) {
    auto& box = txtCol[static_cast<size_t>(k)];
    auto& col = Col[static_cast<size_t>(k)];
    const std::u16string s = box.text();
    bool tooltip = true;

    if (s.empty()) {
        col = 0;
        // Setting the text runs this handler again, and "0" ends in the last branch. The caret
        // goes behind the zero, so typing 7 next gives "07".
        box.setText(u"0");
        box.setSelStart(1);
    } else if (TextToReal(s) > 255) {
        // The limit is tested on the real value because TextToInt throws above 32767; this way
        // 99999 simply becomes 255.
        box.setText(u"255");
        col = 255;
        tooltip = false;  // the nested run has set it
    } else if (TextToReal(std::u16string_view(s).substr(0, 1)) == 0 && s.size() == 2) {
        // "07" becomes "7". Nothing is assigned to col here: it refers to Col[k], which the nested
        // run has already set to 7.
        box.setText(s.substr(1));
        box.setSelStart(1);
    } else {
        col = TextToInt(s);
    }

    if (tooltip) lblCol[static_cast<size_t>(k)].setToolTip(Hex2(col));

    auto& bar = picCol[static_cast<size_t>(k)];
    bar.cls();
    if (col != 0) {
        // One unit is 15 twips wide, so 128 fills 1920; BarToCol divides by the same 15.
        design::drawBarBox(bar, col * 15.0);
        bar.refresh();
    }

    CopyText[0] = RgbForm(Col[0], Col[1], Col[2]);
    CopyText[1] = SysMode ? SysCode : HexForm(Col[0], Col[1], Col[2]);
    CopyText[2] = HtmlForm(Col[0], Col[1], Col[2]);
    for (size_t i = 0; i < 3; ++i) {
        lblCopy[i].setCaption(CopyText[i]);
        lblCopy[i].refresh();
    }

    const forms::Colour packed = PackColor(Col[0], Col[1], Col[2]);
    picLook.setBackColor(packed);
    picLook.refresh();

    if (optSel[0].value())
        txtLook.setForeColor(packed);
    else
        txtLook.setBackColor(packed);
    txtLook.refresh();

    // Taken from the caption and not from the packed colour, so that in SysMode the system
    // colour's code is what is kept.
    if (optSel[0].value())
        ForeStr = lblCopy[1].caption();
    else
        BackStr = lblCopy[1].caption();

    FixedChannelChanged(k);
    ColToHsl();
}

void frmColor::txtCol_KeyPress(int /*k*/, int16_t& keyAscii) {
    if (!((keyAscii >= 48 && keyAscii <= 57) || keyAscii == 8)) {
        keyAscii = 0;
        forms::platform().beep();
    }
    cmbSys.setListIndex(0);
}

void frmColor::txtCol_MouseDown(int k, int16_t button, int16_t, float, float) {
    // The box's right-button menu can change the text without a key press, so txtCol_MouseUp
    // compares the text with this value.
    if (button == 2) OldCol = TextToInt(txtCol[static_cast<size_t>(k)].text());
}

void frmColor::txtCol_MouseUp(int k, int16_t button, int16_t, float, float) {
    const double v = TextToReal(txtCol[static_cast<size_t>(k)].text());
    if (button == 2 && v != OldCol) cmbSys.setListIndex(0);
}

void frmColor::BarToCol(int k, float x) {
    auto& box = txtCol[static_cast<size_t>(k)];
    if (x > 0 && x < design::kBarWidth) {
        // The division drops the remainder, so an x of 1930 gives 128. Only the box is written;
        // its change handler redraws the bar.
        const auto q = static_cast<int64_t>(RoundWhole(x)) / 15;
        box.setText(DecText(q));
        box.refresh();
        cmbSys.setListIndex(0);
    } else if (x >= design::kBarWidth) {
        box.setText(u"255");
    } else {
        box.setText(u"0");
    }
}

void frmColor::lblCol_MouseDown(int k, int16_t, int16_t, float x, float) { BarToCol(k, x); }

void frmColor::lblCol_MouseMove(int k, int16_t button, int16_t, float x, float) {
    // Without a button held the pointer is only passing over, and the channel must not follow it.
    if (button != 0) BarToCol(k, x);
}
