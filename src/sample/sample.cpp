// PLACEHOLDER until the sample-text work lands.
#include "app/frmColor.h"

void frmColor::StrToCol(const std::u16string&) {}
void frmColor::optSel_Click(int16_t) {}
void frmColor::mnuEditSwap_Click() {}
void frmColor::mnuEditFore_Click() {}
void frmColor::mnuEditBack_Click() {}
void frmColor::mnuEditCls_Click() {}
void frmColor::mnuEditDefault_Click() {}
