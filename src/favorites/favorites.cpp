// PLACEHOLDER until the favourites work lands.
#include "app/frmColor.h"

void frmColor::LoadFavorites() {}
void frmColor::SaveFavorites() {}
void frmColor::mnuFavAdd_Click() {}
void frmColor::mnuFavSelList_Click(int16_t) {}
void frmColor::mnuFavDelList_Click(int16_t) {}
