// The sample text: choosing which of its two colours the editor works on (the target),
// and the Edit menu's commands on it. The editor always holds the target colour, so the
// commands change the target through the channel boxes (the update cycle recolours the
// sample and stores the target's text) and the other colour directly from its stored
// text. A stored system code is given to the sample as the code itself, so that colour
// keeps following the desktop's scheme.
#include "app/frmColor.h"
#include "app/texts.h"
#include "color/colortext.h"

void frmColor::StrToCol(const std::u16string& s) {
    if (s.substr(0, 3) == u"&H8") {
        // A system code: choosing its list entry enters system-colour mode and resolves
        // it into the boxes; the code is then resolved once more through the swatch.
        cmbSys.setListIndex(HexPairValue(std::u16string_view(s).substr(s.size() - 2)) + 1);
        LookToCol(s);
        // When the list already showed this code and the boxes already held its value,
        // nothing above ran the cycle, and the new target may still show another colour
        // (a channel edited with Delete in system-colour mode keeps the code as the
        // target's text). The editor must show the target's colour, so rebuild then.
        const forms::Colour target = optSel[0].value() ? txtLook.foreColor() : txtLook.backColor();
        if (forms::resolveColour(target) != PackColor(Col[0], Col[1], Col[2])) txtCol_Change(0);
    } else {
        GetPic(TextToLong(s));
        // After the boxes: leaving system-colour mode reruns the cycle, so the &H label
        // and the target's text end in the plain form.
        cmbSys.setListIndex(0);
    }
    int16_t mode = 0;
    ColToPal(mode);
}

void frmColor::optSel_Click(int16_t index) { StrToCol(index == 0 ? ForeStr : BackStr); }

void frmColor::mnuEditBack_Click() {
    txtLook.setForeColor(TextToLong(BackStr));
    if (optSel[0].value())
        StrToCol(BackStr);
    else
        ForeStr = BackStr;
}

void frmColor::mnuEditFore_Click() {
    txtLook.setBackColor(TextToLong(ForeStr));
    if (optSel[1].value())
        StrToCol(ForeStr);
    else
        BackStr = ForeStr;
}

void frmColor::mnuEditSwap_Click() {
    // The old text of the target is kept first: loading the other colour into the
    // editor overwrites it through the update cycle.
    if (optSel[0].value()) {
        const std::u16string f = ForeStr;
        txtLook.setBackColor(TextToLong(ForeStr));
        StrToCol(BackStr);
        BackStr = f;
    } else {
        const std::u16string b = BackStr;
        txtLook.setForeColor(TextToLong(BackStr));
        StrToCol(ForeStr);
        ForeStr = b;
    }
}

void frmColor::mnuEditCls_Click() { txtLook.setText(u""); }

void frmColor::mnuEditDefault_Click() {
    optSel[1].setValue(true);
    txtLook.setForeColor(0x00FFFFC0);
    txtLook.setText(ResetSampleText());
    // The back colour comes out black through the cycle, with the back colour as target.
    for (auto& box : txtCol) box.setText(u"0");
    cmbSys.setListIndex(0);
    ForeStr = u"&H00FFFFC0";
    BackStr = u"&H00000000";
    // Red becomes the palette's fixed channel, also while the palette is closed.
    FixRedChannel();
    int16_t mode = 0;
    ColToPal(mode);
}
