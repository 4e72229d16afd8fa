// The system colour list, the swatch as the program's colour resolver, and the swatch's
// click that turns a system colour into an ordinary one.
#include "app/frmColor.h"
#include "color/colortext.h"

void frmColor::cmbSys_Click() {
    // A failure anywhere ends the handler quietly; what was done before it stays.
    try {
        if (cmbSys.listIndex() != 0) {
            SysMode = true;
            SysCode = SysCodeText(cmbSys.listIndex() - 1);
            LookToCol(SysCode);
            int16_t mode = 0;
            ColToPal(mode);
        } else {
            SysMode = false;
        }
        txtCol_Change(0);
        cmbSys.setFocus();
    } catch (const std::exception&) {
    }
}

void frmColor::LookToCol(std::u16string_view text) {
    // Paint the swatch with the colour (a system code in its current value) and read
    // back what it shows.
    picLook.setBackColor(TextToLong(text));
    GetPic(forms::GetPixel(picLook.hDC(), 0, 0));
}

void frmColor::picLook_Click() { cmbSys.setListIndex(0); }
