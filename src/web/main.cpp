// Velmora's entry point in the browser: the web platform and the main window, whose Load
// is the program's start-up. main() returns once the window is drawn; from then on the
// program runs inside the page's input (web_event), and ends when the main window has
// closed.
#include <emscripten.h>

#include "program/program.h"
#include "web/view.h"
#include "web/webplatform.h"

namespace {

web::WebPlatform* g_platform = nullptr;
Program* g_program = nullptr;

}  // namespace

extern "C" {

// One input of the page (its record is in the slot), then the input queued meanwhile.
// 1: the layer used the key; 2: the page opens the focused list.
EMSCRIPTEN_KEEPALIVE int web_event() {
    const int result = web::Views::get().dispatch(*web::page::eventSlot());
    web::Views::get().drain();
    return result;
}

EMSCRIPTEN_KEEPALIVE web::page::Event* web_event_slot() { return web::page::eventSlot(); }

// A long pop-up's rows, read by the page as they come into view or as keys move in it
// (web::Views::menuRowsText, menuNextRow, menuAccessKey).
EMSCRIPTEN_KEEPALIVE const char16_t* web_menu_rows(int level, int from, int count) {
    return web::Views::get().menuRowsText(level, from, count).c_str();
}
EMSCRIPTEN_KEEPALIVE int web_menu_next(int level, int from, int step) {
    return web::Views::get().menuNextRow(level, from, step);
}
EMSCRIPTEN_KEEPALIVE int web_menu_key(int level, int letter, int after) {
    return web::Views::get().menuAccessKey(level, static_cast<char16_t>(letter), after);
}

}  // extern "C"

int main() {
    // Both live as long as the page: the program runs in its input after main returns.
    g_platform = new web::WebPlatform;
    forms::setPlatform(g_platform);
    g_program = new Program;
    frmColor& frm = g_program->Color;
    frm.load();
    web::Views::get().flush();
    g_platform->syncSettings();
    if (frm.loaded()) web::page::ready();
    return 0;
}
