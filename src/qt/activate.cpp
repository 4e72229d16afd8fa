#include "qt/activate.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "qt/placement.h"

#ifdef VELMORA_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace view {
namespace {

#ifdef VELMORA_HAVE_XCB
// The EWMH request "activate this window", sent to the root window as a pager would
// send it: the user's own choice, which focus-stealing prevention lets through.
void askWindowManager(QWidget* top) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    static const char kName[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
    if (!atom) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen) {
        xcb_client_message_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = static_cast<xcb_window_t>(top->winId());
        ev.type = atom->atom;
        ev.data.data32[0] = 2;  // source: a pager, on the user's behalf
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(c);
    }
    std::free(atom);
}
#endif

}  // namespace

void activateTopLevel(QWidget* top) {
    if (!top || !top->isVisible() || top->isMinimized()) return;
    top->activateWindow();
#ifdef VELMORA_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) askWindowManager(top);
#endif
    askCompositorToActivate(top);
}

}  // namespace view
