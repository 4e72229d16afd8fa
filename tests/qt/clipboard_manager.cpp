// A clipboard manager for the real-window check, as the freedesktop convention has it:
// it owns the CLIPBOARD_MANAGER selection; a program that owns the clipboard asks it,
// with the SAVE_TARGETS conversion, to keep its contents before it ends. The manager
// then reads the clipboard's UTF8_STRING, takes the clipboard over and answers it from
// then on. Prints "ready" once it runs, "saved" after each hand-over; runs until killed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Asks the server for the atom and waits for the answer. The 0 makes the server create a name it
// doesn't know yet, so XCB_ATOM_NONE comes back only when the request itself fails. The reply is
// malloc'd by xcb, and free accepts the null of a failed one.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// Ends a selection request by sending its requestor a SelectionNotify that echoes the request's
// fields, so that the requestor can match the two. A property of XCB_ATOM_NONE means refusal;
// otherwise the data must already have been written there, since the requestor may read it as soon
// as this arrives.
void reply(xcb_connection_t* c, const xcb_selection_request_event_t* req, xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = req->time;
    notify.requestor = req->requestor;
    notify.selection = req->selection;
    notify.target = req->target;
    notify.property = property;
    xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

}  // namespace

// Exits with 1 when there is no display and 2 when the manager selection can't be held; otherwise
// one event loop does all the work, and `saving` links a request to the conversion result that
// arrives in a later event.
int main() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // xcb has no direct lookup by screen number, so the iterator is stepped to the default screen
    // that xcb_connect reported.
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Never mapped: the window exists to own the selections and to receive the converted text as a
    // property.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      it.data->root_visual, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t manager = atom(c, "CLIPBOARD_MANAGER");
    const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
    const xcb_atom_t saveTargets = atom(c, "SAVE_TARGETS");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t targets = atom(c, "TARGETS");
    const xcb_atom_t kept = atom(c, "VELMORA_KEPT");
    xcb_set_selection_owner(c, w, manager, XCB_CURRENT_TIME);
    // Claiming a selection has no reply, so the owner is read back; this also ensures the server
    // has handled the claim before "ready" is printed.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
    if (!owner || owner->owner != w) return 2;
    std::free(owner);
    std::printf("ready\n");
    std::fflush(stdout);

    std::string text;
    // Kept apart from `text` so that an empty string that was saved still counts as contents.
    bool haveText = false;
    // A copy, because the event is freed at the end of its turn, before the text arrives.
    xcb_selection_request_event_t pending{};  // the SAVE_TARGETS request being served
    bool saving = false;
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
        // The top bit marks events sent by another client, as a selection owner's SelectionNotify
        // is: 159 & 0x7F gives 31, XCB_SELECTION_NOTIFY.
        const uint8_t type = ev->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            const auto* req = reinterpret_cast<xcb_selection_request_event_t*>(ev);
            // One save at a time: a second request during a save falls through to the refusal at
            // the end.
            if (req->selection == manager && req->target == saveTargets && !saving) {
                // Read the owner's text while it waits, then answer it.
                pending = *req;
                saving = true;
                xcb_convert_selection(c, w, clipboard, utf8, kept, req->time);
                // xcb_wait_for_event doesn't flush, so without this the request could stay in the
                // buffer while the loop waits for its answer.
                xcb_flush(c);
            } else if (req->selection == clipboard && haveText && req->property != XCB_ATOM_NONE) {
                if (req->target == utf8) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, utf8, 8,
                                        static_cast<uint32_t>(text.size()), text.data());
                    reply(c, req, req->property);
                } else if (req->target == targets) {
                    const xcb_atom_t offered[] = {targets, utf8};
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, req->property,
                                        XCB_ATOM_ATOM, 32, 2, offered);
                    reply(c, req, req->property);
                } else {
                    reply(c, req, XCB_ATOM_NONE);
                }
            } else {
                reply(c, req, XCB_ATOM_NONE);
            }
        } else if (type == XCB_SELECTION_NOTIFY && saving) {
            const auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(ev);
            if (n->property != XCB_ATOM_NONE) {
                // The 1 deletes the property once it is read to its end. The length counts 32-bit
                // units, so 1 << 20 allows 4 MiB.
                xcb_get_property_reply_t* value = xcb_get_property_reply(
                    c, xcb_get_property(c, 1, w, kept, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20), nullptr);
                if (value && value->format == 8) {
                    text.assign(static_cast<const char*>(xcb_get_property_value(value)),
                                static_cast<size_t>(xcb_get_property_value_length(value)));
                    haveText = true;
                }
                std::free(value);
            }
            // Taken before the reply goes out: the requestor may exit once answered, and the
            // clipboard must have its new owner by then.
            if (haveText) xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
            // The owner's property on its own window says the save is done.
            if (pending.property != XCB_ATOM_NONE)
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, pending.requestor, pending.property,
                                    XCB_ATOM_ATOM, 32, 0, nullptr);
            reply(c, &pending, haveText ? pending.property : xcb_atom_t{XCB_ATOM_NONE});
            saving = false;
            std::printf("saved\n");
            std::fflush(stdout);
        }
        std::free(ev);
    }
    return 0;
}
