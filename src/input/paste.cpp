// PLACEHOLDER until the clipboard work lands.
#include "app/frmColor.h"

void frmColor::cmdPaste_Click() {}
