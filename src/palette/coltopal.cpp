// PLACEHOLDER until the palette work lands.
#include "app/frmColor.h"
#include "palette/frmPal.h"

void frmColor::ColToPal(int16_t) {}
void frmColor::mnuVisPal_Click() {}
void frmColor::Form_Resize() {}
