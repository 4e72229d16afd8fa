/*
 * Asks the clipboard's owner for its text as a separate X client, with no event loop. ReadText
 * connects, looks up the atoms and the owner, creates an unmapped window to receive the answer,
 * then requests one text form after another. For each request waitForNotify drains events until
 * the owner replies or the deadline passes, and the text is then read from the window's property.
 * Nothing outlives a call, since the connection and the replies are released on each return path.
 */
#include "qt/xclipboard.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "forms/text.h"

namespace xclipboard {

namespace {

using Clock = std::chrono::steady_clock;

// Also ends a failed connection, since xcb_connect never returns null and its error object needs
// xcb_disconnect too. Closing makes the server destroy the window, so ReadText has no call for
// that.
struct Connection {
    xcb_connection_t* c = nullptr;
    ~Connection() {
        if (c) xcb_disconnect(c);
    }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Waits for the owner's SelectionNotify until `deadline`: its property, XCB_ATOM_NONE
// when the owner refused, or nothing when time ran out.
bool waitForNotify(xcb_connection_t* c, Clock::time_point deadline, xcb_atom_t& property) {
    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            // The owner delivers its reply through SendEvent, which sets the top bit: 31 arrives
            // as 159, and the mask brings it back to 31.
            const bool notify = (ev->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
            if (notify) property = reinterpret_cast<xcb_selection_notify_event_t*>(ev)->property;
            std::free(ev);
            if (notify) return true;
        }
        // A dead connection keeps poll returning at once, so without this check the loop would
        // spin until the deadline.
        if (xcb_connection_has_error(c)) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
}

}  // namespace

Answer ReadText(std::chrono::milliseconds timeout) {
    // One deadline spans both requests: with 500 ms, a UTF-8 refusal after 200 leaves 300 for
    // Latin-1.
    const Clock::time_point deadline = Clock::now() + timeout;
    Answer none;
    Connection conn;
    int screenNumber = 0;
    conn.c = xcb_connect(nullptr, &screenNumber);
    xcb_connection_t* c = conn.c;
    if (xcb_connection_has_error(c)) return none;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) return none;
    const xcb_screen_t* screen = it.data;

    const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t incr = atom(c, "INCR");
    const xcb_atom_t into = atom(c, "VELMORA_CLIPBOARD");
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr), &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE) return none;

    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    for (const xcb_atom_t target : {utf8, xcb_atom_t{XCB_ATOM_STRING}}) {
        if (target == XCB_ATOM_NONE) continue;
        xcb_convert_selection(c, window, clipboard, target, into, XCB_CURRENT_TIME);
        // Requests sit in a buffer; unsent, the owner would never see this one and the wait would
        // run out.
        xcb_flush(c);
        xcb_atom_t property = XCB_ATOM_NONE;
        if (!waitForNotify(c, deadline, property)) return Answer{Answer::Kind::NoAnswer, {}};
        if (property == XCB_ATOM_NONE) continue;  // not in this form: try the next
        // Up to 4 MB, far more than any colour text; a transfer in pieces (INCR) is more
        // still, and counts as no text.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> value(
            xcb_get_property_reply(
                c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20), nullptr),
            &std::free);
        if (!value || value->type == incr || value->format != 8) return none;
        const std::string_view bytes(static_cast<const char*>(xcb_get_property_value(value.get())),
                                     static_cast<size_t>(xcb_get_property_value_length(value.get())));
        Answer text{Answer::Kind::Text, {}};
        if (target == utf8) {
            text.text = forms::fromUtf8(bytes);
        } else {
            // Latin-1 bytes are their own code points. Going through unsigned char keeps 0xE9 as
            // U+00E9, where a signed char would widen to 0xFFE9.
            for (const char b : bytes) text.text += static_cast<char16_t>(static_cast<unsigned char>(b));
        }
        return text;
    }
    return none;
}

}  // namespace xclipboard
