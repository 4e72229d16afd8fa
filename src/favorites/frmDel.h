// frmDel, the dialog that confirms the deletion of a favourite. The main window sets
// its caption and swatch and shows it modally; OK removes the favourite numbered
// frmColor::Lindex from both favourites menus.
#pragma once

#include <cstdint>

#include "forms/controls.h"

class frmColor;

class frmDel : public forms::Form {
public:
    explicit frmDel(frmColor& main);

    frmColor& Main;

    forms::PictureBox picDel;
    forms::Label lblDel;
    forms::CommandButton cmdOk;
    forms::CommandButton cmdCancel;

    void Form_Activate();
    void cmdOk_Click();
    void cmdCancel_Click();
    void Form_QueryUnload(int16_t& cancel, int16_t reason);
};
