// Velmora's entry point on Windows: the Win32 platform and the main window, whose Load
// is the program's start-up. The program ends when the main window has closed.
#include "program/program.h"
//
#include <windows.h>

#include "win32/win32platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    win32::Win32Platform platform;
    forms::setPlatform(&platform);
    int status = 0;
    {
        Program program;
        frmColor& frm = program.Color;
        frm.load();
        if (frm.loaded()) status = platform.run();
    }
    forms::setPlatform(nullptr);
    return status;
}
