// The page's half of each call lives in page.js (the VM object); these are the bindings.
#include "web/page.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(void, vm_form_create, (int f, const char* name, const char16_t* caption, int flags, double w, double h), {
    VM.formCreate(f, UTF8ToString(name), UTF16ToString(caption), flags, w, h);
});
// Text crosses as a pointer into the program's memory and is made a JavaScript string inside the
// binding, so the caller's buffer is needed only until the call returns.
EM_JS(void, vm_form_menu, (int f, int i, const char16_t* caption), { VM.formMenu(f, i, UTF16ToString(caption)); });
EM_JS(void, vm_form_place, (int f, double x, double y), { VM.formPlace(f, x, y); });
EM_JS(void, vm_form_show, (int f, int visible, int modal), { VM.formShow(f, !!visible, !!modal); });
EM_JS(void, vm_form_state, (int f, int minimised), { VM.formState(f, !!minimised); });
EM_JS(void, vm_form_caption, (int f, const char16_t* caption), { VM.formCaption(f, UTF16ToString(caption)); });
EM_JS(void, vm_form_remove, (int f), { VM.formRemove(f); });
EM_JS(void, vm_form_drop_target, (int f), { VM.formDropTarget(f); });

EM_JS(void, vm_control_create, (int c, int f, int parent, int kind, const char* name), {
    VM.controlCreate(c, f, parent, kind, UTF8ToString(name));
});
EM_JS(void, vm_control_rect, (int c, double l, double t, double w, double h), { VM.controlRect(c, l, t, w, h); });
EM_JS(void, vm_control_visible, (int c, int v), { VM.controlVisible(c, !!v); });
EM_JS(void, vm_control_enabled, (int c, int e), { VM.controlEnabled(c, !!e); });
EM_JS(void, vm_control_tip, (int c, const char16_t* tip), { VM.controlTip(c, UTF16ToString(tip)); });
EM_JS(void, vm_control_font, (int c, const char16_t* face, double px), { VM.controlFont(c, UTF16ToString(face), px); });
// Colours arrive in JavaScript as signed 32-bit numbers: 0x80000005 comes out as -2147483643, and
// an unsigned reading needs >>> 0.
EM_JS(void, vm_control_colours, (int c, int fore, int back), { VM.controlColours(c, fore, back); });
EM_JS(void, vm_control_caption, (int c, const char16_t* caption, int mnemonic), {
    VM.controlCaption(c, UTF16ToString(caption), !!mnemonic);
});
EM_JS(void, vm_control_style, (int c, int a, int b, int d), { VM.controlStyle(c, a, b, d); });
EM_JS(void, vm_control_text, (int c, const char16_t* text), { VM.controlText(c, UTF16ToString(text)); });
EM_JS(void, vm_control_caret, (int c, int s, int n), { VM.controlCaret(c, s, n); });
// Four bytes per pixel, so a 16 by 16 image spans 1024 bytes. subarray is a view of the program's
// memory, not a copy: its contents can be relied on only during the call, and growth of the memory
// detaches it.
EM_JS(void, vm_control_image, (int c, int w, int h, const uint8_t* rgba), {
    VM.controlImage(c, w, h, HEAPU8.subarray(rgba, rgba + w * h * 4));
});
EM_JS(void, vm_control_value, (int c, int v), { VM.controlValue(c, v); });
// The items travel as one string. UTF16ToString stops at the first zero unit, so zero can't
// separate the items.
EM_JS(void, vm_control_items, (int c, const char16_t* joined), { VM.controlItems(c, UTF16ToString(joined)); });
EM_JS(void, vm_control_index, (int c, int i), { VM.controlIndex(c, i); });
EM_JS(void, vm_control_focus, (int c), { VM.controlFocus(c); });
EM_JS(void, vm_control_marker, (int c, int x, int y), { VM.controlMarker(c, x, y); });
EM_JS(void, vm_control_pointer, (int c, int cross), { VM.controlPointer(c, !!cross); });
EM_JS(void, vm_control_draggable, (int c, int on), { VM.controlDraggable(c, !!on); });
// The colour is binary and may contain zeros, hence the count n. Each byte becomes one character
// of the same code, so FF 00 gives a two-character string with codes 255 and 0. apply passes every
// byte as an argument, which suits short data only.
EM_JS(void, vm_drag_offer, (int flags, const char16_t* text, const uint8_t* colour, int n), {
    VM.dragOffer(flags, UTF16ToString(text), String.fromCharCode.apply(null, HEAPU8.subarray(colour, colour + n)));
});

EM_JS(void, vm_control_accessible, (int c, const char16_t* name, const char16_t* description, const char16_t* value), {
    VM.controlAccessible(c, UTF16ToString(name), UTF16ToString(description), UTF16ToString(value));
});
EM_JS(void, vm_menu_popup, (int f, int top, int level, int parentRow, const char16_t* rows, int count,
                            const char16_t* widest), {
    VM.menuPopup(f, top, level, parentRow, UTF16ToString(rows), count, UTF16ToString(widest));
});
EM_JS(void, vm_menu_close_all, (), { VM.menuCloseAll(); });

// Opening returns a number instead of sleeping; vm_message_done takes that number to ask whether
// the box is done.
EM_JS(int, vm_message_open, (const char16_t* text, const char16_t* caption, int icon, int owner), {
    return VM.messageBoxOpen(UTF16ToString(text), UTF16ToString(caption), icon, owner);
});
EM_JS(int, vm_message_done, (int box), { return VM.messageBoxDone(box) ? 1 : 0; });
EM_JS(int, vm_sys_colour, (int n), { return VM.sysColour(n); });
EM_JS(double, vm_viewport_width, (), { return VM.viewportWidth(); });
EM_JS(double, vm_viewport_height, (), { return VM.viewportHeight(); });
EM_JS(void, vm_beep, (), { VM.beep(); });
EM_JS(void, vm_clipboard_write, (const char16_t* text), { VM.clipboardWrite(UTF16ToString(text)); });
// Sleeps (Asyncify) until the browser's clipboard answers; *out is a malloc'd UTF-16 text.
EM_JS(int, vm_clipboard_read, (char16_t** out), {
    return Asyncify.handleSleep(function(wakeUp) {
        // Runs while the C++ caller is suspended. The text is read whatever ok says, so the page
        // must pass a string even on failure.
        VM.clipboardRead(function(ok, text) {
            var n = text.length;
            // Two bytes per UTF-16 unit plus a terminator: "abc" takes 8 bytes.
            var p = _malloc((n + 1) * 2);
            stringToUTF16(text, p, (n + 1) * 2);
            // HEAP32 counts in 4-byte words, so address 1024 is index 256. The pointer must be
            // stored before wakeUp, which resumes the C++ code that reads it.
            HEAP32[out >> 2] = p;
            wakeUp(ok ? 1 : 0);
        });
    });
});
// slice copies, so the page can keep the settings after the caller's buffer is gone. present keeps
// no settings at all (null) apart from settings of length 0.
EM_JS(void, vm_store_settings, (const uint8_t* bytes, int n, int present), {
    VM.storeSettings(present ? HEAPU8.slice(bytes, bytes + n) : null);
});
// Sleeps (Asyncify) until the user chose a file or cancelled; *out is a malloc'd UTF-8 path.
EM_JS(int, vm_choose_file, (const char16_t* extension, const char* folder, char** out), {
    return Asyncify.handleSleep(function(wakeUp) {
        VM.chooseFile(UTF16ToString(extension), UTF8ToString(folder), function(path) {
            // On a cancel nothing is written to out, so the caller must have set it to null
            // beforehand.
            if (path) {
                // lengthBytesUTF8 leaves out the terminator: "/é" has 3 bytes and 4 are allocated.
                var n = lengthBytesUTF8(path) + 1, p = _malloc(n);
                stringToUTF8(path, p, n);
                HEAP32[out >> 2] = p;
            }
            wakeUp(path ? 1 : 0);
        });
    });
});
// Copied with slice, so the page's bytes stay valid after the call has returned and the caller has
// freed its own.
EM_JS(void, vm_download, (const char* name, const uint8_t* bytes, int n), {
    VM.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + n));
});
EM_JS(int, vm_eyedropper_available, (), { return VM.eyeDropperAvailable() ? 1 : 0; });
EM_JS(void, vm_eyedropper_open, (), { VM.eyeDropperOpen(); });
EM_JS(void, vm_eyedropper_end, (), { VM.eyeDropperEnd(); });
EM_JS(void, vm_exit, (int status), { VM.exitProgram(status); });
EM_JS(void, vm_ready, (), { VM.ready(); });
// Sleeps (Asyncify) until the page has queued input.
EM_JS(void, vm_wait, (), {
    return Asyncify.handleSleep(function(wakeUp) { VM.waitForInput(wakeUp); });
});
// The page writes the record straight into the program's memory, so the layout of Event and the
// way page.js fills it must change together.
EM_JS(int, vm_next_event, (web::page::Event* slot), { return VM.nextEvent(slot) ? 1 : 0; });
// clang-format on

namespace web::page {

namespace {
// The pointer is good only as long as s lives unchanged, and text after an embedded zero is lost
// on the page's side.
const char16_t* c16(const std::u16string& s) { return s.c_str(); }
// The single record for input, reached by the page through web_event_slot and filled by nextEvent.
// New input overwrites the old, so whatever must outlast the next event has to be copied.
Event g_slot;
}  // namespace

void formCreate(int form, const std::string& name, const std::u16string& caption, int flags, double w,
                double h) {
    vm_form_create(form, name.c_str(), c16(caption), flags, w, h);
}
void formMenu(int form, int index, const std::u16string& caption) { vm_form_menu(form, index, c16(caption)); }
void formPlace(int form, double left, double top) { vm_form_place(form, left, top); }
void formShow(int form, bool visible, bool modal) { vm_form_show(form, visible, modal); }
void formState(int form, bool minimised) { vm_form_state(form, minimised); }
void formCaption(int form, const std::u16string& caption) { vm_form_caption(form, c16(caption)); }
void formRemove(int form) { vm_form_remove(form); }
void formDropTarget(int form) { vm_form_drop_target(form); }

void controlCreate(int control, int form, int parent, int kind, const std::string& name) {
    vm_control_create(control, form, parent, kind, name.c_str());
}
void controlRect(int control, double l, double t, double w, double h) {
    vm_control_rect(control, l, t, w, h);
}
void controlVisible(int control, bool visible) { vm_control_visible(control, visible); }
void controlEnabled(int control, bool enabled) { vm_control_enabled(control, enabled); }
void controlTip(int control, const std::u16string& tip) { vm_control_tip(control, c16(tip)); }
void controlFont(int control, const std::u16string& face, double px) {
    vm_control_font(control, c16(face), px);
}
void controlColours(int control, int32_t fore, int32_t back) { vm_control_colours(control, fore, back); }
void controlCaption(int control, const std::u16string& caption, bool mnemonic) {
    vm_control_caption(control, c16(caption), mnemonic);
}
void controlStyle(int control, int a, int b, int c) { vm_control_style(control, a, b, c); }
void controlText(int control, const std::u16string& text) { vm_control_text(control, c16(text)); }
void controlCaret(int control, int start, int length) { vm_control_caret(control, start, length); }
// The length is worked out from the size, so rgba must hold at least width * height * 4 bytes.
void controlImage(int control, int width, int height, const uint8_t* rgba) {
    vm_control_image(control, width, height, rgba);
}
void controlValue(int control, int value) { vm_control_value(control, value); }
void controlItems(int control, const std::u16string& joined) { vm_control_items(control, c16(joined)); }
void controlIndex(int control, int index) { vm_control_index(control, index); }
void controlFocus(int control) { vm_control_focus(control); }
void controlMarker(int control, int x, int y) { vm_control_marker(control, x, y); }
void controlPointer(int control, bool crosshair) { vm_control_pointer(control, crosshair); }
void controlDraggable(int control, bool draggable) { vm_control_draggable(control, draggable); }
void dragOffer(int flags, const std::u16string& text, const std::string& colourBytes) {
    vm_drag_offer(flags, c16(text), reinterpret_cast<const uint8_t*>(colourBytes.data()),
                  static_cast<int>(colourBytes.size()));
}

void controlAccessible(int control, const std::u16string& name, const std::u16string& description,
                       const std::u16string& value) {
    vm_control_accessible(control, c16(name), c16(description), c16(value));
}
void menuPopup(int form, int top, int level, int parentRow, const std::u16string& rows, int count,
               const std::u16string& widest) {
    vm_menu_popup(form, top, level, parentRow, c16(rows), count, c16(widest));
}
void menuCloseAll() { vm_menu_close_all(); }

int messageBoxOpen(const std::u16string& text, const std::u16string& caption, int icon, int ownerForm) {
    return vm_message_open(c16(text), c16(caption), icon, ownerForm);
}
// Only asks, without sleeping; between two questions the caller has to give control back to the
// page, for example through waitForInput, or the box can't be answered.
bool messageBoxDone(int box) { return vm_message_done(box) != 0; }
int32_t sysColour(int n) { return vm_sys_colour(n); }
double viewportWidth() { return vm_viewport_width(); }
double viewportHeight() { return vm_viewport_height(); }
void beep() { vm_beep(); }
void clipboardWrite(const std::u16string& text) { vm_clipboard_write(c16(text)); }
// The caller's stack is kept during the sleep, so p keeps its address for the page to write to.
// text is replaced even when the result is false. The buffer came from the page's _malloc, the
// same allocator as std::free, and is released here.
bool clipboardRead(std::u16string& text) {
    char16_t* p = nullptr;
    const bool ok = vm_clipboard_read(&p) != 0;
    text = p ? std::u16string(p) : std::u16string();
    std::free(p);
    return ok;
}
// With present false the bytes aren't looked at and length has no effect.
void storeSettings(const uint8_t* bytes, int length, bool present) {
    vm_store_settings(bytes, length, present);
}
// path is emptied on a cancel, not left as it was. p stays null then, which std::free accepts.
bool chooseFile(const std::u16string& extension, const std::string& folder, std::string& path) {
    char* p = nullptr;
    const bool chosen = vm_choose_file(c16(extension), folder.c_str(), &p) != 0;
    path = p ? std::string(p) : std::string();
    std::free(p);
    return chosen && !path.empty();
}
void download(const std::string& name, const uint8_t* bytes, int length) {
    vm_download(name.c_str(), bytes, length);
}
bool eyeDropperAvailable() { return vm_eyedropper_available() != 0; }
void eyeDropperOpen() { vm_eyedropper_open(); }
void eyeDropperEnd() { vm_eyedropper_end(); }
void exitProgram(int status) { vm_exit(status); }
void ready() { vm_ready(); }

Event* eventSlot() { return &g_slot; }
// Sleeps without filling the slot; the input is then fetched with nextEvent.
void waitForInput() { vm_wait(); }
// Doesn't sleep. On true the input is in the slot, where eventSlot gives access to it; on false
// the page reported none.
bool nextEvent() { return vm_next_event(&g_slot) != 0; }

}  // namespace web::page
