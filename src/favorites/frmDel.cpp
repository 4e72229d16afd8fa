// PLACEHOLDER until the favourites work lands: the dialog exists.
#include "favorites/frmDel.h"

#include "app/frmColor.h"

frmDel::frmDel(frmColor& main) : Main(main) {
    setName("frmDel");
    clientWidth = 3150;
    clientHeight = 1155;
    border = Border::FixedDialog;
    showInTaskbar = false;
    picDel.create(*this, nullptr, "picDel", {120, 165, 495, 495});
    lblDel.create(*this, nullptr, "lblDel", {720, 285, 2505, 195});
    cmdOk.create(*this, nullptr, "cmdOk", {120, 795, 1335, 255});
    cmdCancel.create(*this, nullptr, "cmdCancel", {1680, 795, 1335, 255});
}

void frmDel::Form_Activate() {}
void frmDel::cmdOk_Click() {}
void frmDel::cmdCancel_Click() {}
void frmDel::Form_QueryUnload(int16_t&, int16_t) {}
