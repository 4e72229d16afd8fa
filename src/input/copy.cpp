// PLACEHOLDER until the clipboard work lands.
#include "app/frmColor.h"

void frmColor::lblCopy_MouseDown(int16_t, int16_t, int16_t, float, float) {}
void frmColor::lblCopy_MouseUp(int16_t, int16_t, int16_t, float, float) {}
void frmColor::FlipCopy(int16_t&) {}
