#include "program/program.h"

// The main window only keeps the addresses of the other two here; it reaches them from
// its Load on, when all three exist.
Program::Program() : Color(Pal, Del), Pal(Color), Del(Color) {}
