// Velmora's entry point: the application, the Qt platform, and the main window, whose
// Load is the program's start-up. The program ends when the main window has closed.
#include <QApplication>

#include "app/frmColor.h"
#include "qt/qtplatform.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    view::QtPlatform platform;
    forms::setPlatform(&platform);
    frmColor frm;
    frm.load();
    const int status = frm.loaded() ? QApplication::exec() : 0;
    forms::setPlatform(nullptr);
    return status;
}
