// Velmora's entry point: the application, the Qt platform, and the main window, whose
// Load is the program's start-up. The program ends when the main window has closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "program/program.h"
#include "qt/cli.h"
#include "qt/placement.h"
#include "qt/qtplatform.h"
#include "qt/session_end.h"

namespace {

// A desktop program needs a desktop: without one, say so plainly rather than let the
// toolkit abort with its own trace.
bool haveDisplay() {
#if defined(__linux__) || defined(__unix__)
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // --help, --version, --convert: answered here, without a window.
    if (const auto status = cli::run(argc, argv)) return *status;
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "Velmora is a desktop program and there is no display here (DISPLAY is not set).\n"
                     "Run it on a desktop, or under a virtual one: xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "velmora");
        return 1;
    }
    // In a Wayland session, through Xwayland where it runs (qt/placement.h says why).
    view::choosePlatform(argc, argv);
    QApplication app(argc, argv);
    view::QtPlatform platform;
    forms::setPlatform(&platform);
    Program program;
    frmColor& frm = program.Color;
    frm.load();
    view::SessionEnd sessionEnd(frm);  // signals and the session manager close the program properly
    const int status = frm.loaded() ? QApplication::exec() : 0;
    forms::setPlatform(nullptr);
    // A save that failed at an end of session (reported, nobody to tell) ends it with 1.
    return platform.failedQuietly() ? 1 : status;
}
