// velmora_lifetime: the program's whole life on the Qt view, as main() runs it, for the
// sanitizer build's leak check: the application, the Qt platform and the main window
// loaded (start-up), its event loop running with the palette open and a favourite
// added, then the Quit button, after which the loop ends and everything is torn down.
// LeakSanitizer then reports whatever was left (Qt's own once-per-process allocations are
// listed in tests/lsan.supp). Exit status 0 when the program ran its course and saved.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "forms/gdi.h"
#include "forms/gdi_testing.h"
#include "palette/frmPal.h"
#include "program/program.h"
#include "qt/qtplatform.h"

namespace {

int failed(const char* what) {
    std::fprintf(stderr, "velmora_lifetime: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("velmora-lifetime-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int status = 0;
    {
        QApplication app(argc, argv);
        view::QtPlatform platform(folder.string());
        forms::setPlatform(&platform);
        const int handles = forms::gdi::liveHandles();
        {
            Program program;
            frmColor& frm = program.Color;
            frm.load();
            if (!frm.loaded() || !frm.isVisible()) return failed("start-up did not show the main window");
            // Once the loop runs: use the program a little, then quit as the user would.
            QTimer::singleShot(0, [&frm] {
                frm.mnuVisPal.userClick();
                frm.lblCol[0].userMouseDown(1, 0, 1920, 100);
                frm.mnuFavAdd.userClick();
                frm.cmdEnd.userClick();
            });
            const int loop = QApplication::exec();
            if (loop != 0) status = failed("the event loop ended with an error");
            if (frm.loaded() || frm.Pal->loaded()) status = failed("Quit left a window loaded");
        }
        if (forms::gdi::liveHandles() != handles) status = failed("GDI handles left after shut-down");
        forms::setPlatform(nullptr);
    }
    std::ifstream in(folder / "velmora.ini");
    std::stringstream saved;
    saved << in.rdbuf();
    if (saved.str().find("No.1=RGB(128,0,0)") == std::string::npos)
        status = failed("the favourite was not saved");
    fs::remove_all(folder);
    return status;
}
