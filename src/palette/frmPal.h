// frmPal, the palette window: a 127 x 127 slice of the RGB cube with one channel fixed
// at Kosa, the bar that sets Kosa, the choice of the fixed channel, the sync toggle and
// the Hide button. It is loaded hidden by the main window at start-up and unloaded at
// shut-down; a user's close only hides it. It hands picked colours to the main window
// through frmColor::GetPic and draws through the main window's memory device context.
#pragma once

#include <array>
#include <cstdint>

#include "forms/controls.h"

class frmColor;

class frmPal : public forms::Form {
public:
    explicit frmPal(frmColor& main);

    frmColor& Main;

    // ---- controls, in tab order ----
    forms::Label lblInfo;
    forms::PictureBox picPal;
    forms::PictureBox picBar;
    forms::Label lblBar;
    std::array<forms::OptionButton, 3> optChk;
    forms::CheckBox chkRefresh;
    forms::CommandButton cmdHide;

    // The fixed channel's value, 0..255.
    int32_t Kosa = 0;

    void DrawHex();
    // Kosa has a new value: the accessible values of the field and the bar follow it.
    void TellKosa();
    void PickPal(float x, float y);
    void BarToKosa(float x);

    void picPal_MouseDown(int16_t button, int16_t shift, float x, float y);
    void picPal_MouseMove(int16_t button, int16_t shift, float x, float y);
    void picPal_MouseUp(int16_t button, int16_t shift, float x, float y);
    void lblBar_MouseDown(int16_t button, int16_t shift, float x, float y);
    void lblBar_MouseMove(int16_t button, int16_t shift, float x, float y);
    void optChk_Click(int16_t index);
    void chkRefresh_Click();
    void cmdHide_Click();
    void Form_QueryUnload(int16_t& cancel, int16_t reason);
    // The field and the bar from the keyboard. The field's point, marked while the field
    // has the focus, moves with the arrows (ten pixels with Shift); Enter or Space picks
    // it as a press and release there would. The bar takes Left, Right (one pixel), Page
    // Up, Page Down (sixteen), Home and End as a press on the pixel they reach.
    void picPal_KeyDown(int16_t& keyCode, int16_t shift);
    void picBar_KeyDown(int16_t& keyCode, int16_t shift);

private:
    void describeControls();
};
