#include "program/program.h"

#include "app/texts.h"

// The main window only keeps the addresses of the other two here; it reaches them from
// its Load on, when all three exist. Its title is also the caption of the program's
// message boxes.
Program::Program() : Color(Pal, Del, Hsl), Pal(Color), Del(Color), Hsl(Color), About(Color) {
    Color.About = &About;
    forms::setAppTitle(kAppTitle);
    forms::setNoScreenPickText(kNoScreenPickText);
}
