// A clipboard owner for the real-window clipboard check: takes the X clipboard, prints
// "ready" and then, given a text, answers every request for UTF8_STRING with it (and
// for TARGETS with that one form); given
// none, it never answers at all (like a hung program). Runs until it is killed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Passing 0 for only_if_exists makes the server create a name it does not know yet. A failed
// request gives XCB_ATOM_NONE, and free accepts the null reply.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    // Only the presence of the argument counts: an empty one still makes the program answer, with
    // zero bytes.
    const bool answers = argc > 1;
    const std::string text = answers ? argv[1] : "";
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The iterator starts at screen 0, so a display such as :0.1 needs one step to reach its root
    // window.
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const xcb_window_t w = xcb_generate_id(c);
    // The window is never mapped; it exists to own the selection and receive the requests. An
    // input-only window must have depth 0 and border 0.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      it.data->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t targets = atom(c, "TARGETS");
    xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
    // Setting the owner has no reply of its own. Asking back confirms that the server has
    // processed it, so "ready" cannot come too early.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    if (!owner || owner->owner != w) return 2;
    std::free(owner);
    std::printf("ready\n");
    // Into a pipe stdout is fully buffered, and without this the reader would wait for a line held
    // back here.
    std::fflush(stdout);
    // The silent mode loops too, because the server takes the selection away once this connection
    // closes.
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
        // The mask removes the top bit, which marks events sent by another client.
        if (answers && (ev->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
            const auto* req = reinterpret_cast<xcb_selection_request_event_t*>(ev);
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = req->time;
            notify.requestor = req->requestor;
            notify.selection = req->selection;
            notify.target = req->target;
            // None tells the requestor that the conversion was refused; it stays for any other
            // target.
            notify.property = XCB_ATOM_NONE;
            if (req->target == utf8 && req->property != XCB_ATOM_NONE) {
                // The text must be in the property before the notification, since the requestor
                // reads it on that event.
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, utf8, 8,
                                    static_cast<uint32_t>(text.size()), text.data());
                notify.property = req->property;
            } else if (req->target == targets && req->property != XCB_ATOM_NONE) {
                const xcb_atom_t offered[] = {targets, utf8};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, XCB_ATOM_ATOM,
                                    32, 2, offered);
                notify.property = req->property;
            }
            xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&notify));
            xcb_flush(c);
        }
        std::free(ev);
    }
    return 0;
}
