// The program: its windows, created together and wired to each other, and nothing
// else. The main window is handed the palette and the dialog; each of those is handed
// the main window. Loading `Color` is the program's start-up; its close is the end.
#pragma once

#include "about/frmAbout.h"
#include "app/frmColor.h"
#include "favorites/frmDel.h"
#include "hsl/frmHsl.h"
#include "palette/frmPal.h"

struct Program {
    Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Declared in this order so that the main window outlives the two it reaches.
    frmColor Color;
    frmPal Pal;
    frmDel Del;
    frmHsl Hsl;
    frmAbout About;
};
