/* A keyboard and a pointer for a compositor's headless seat, kept for as long as the
 * real-compositor check runs (a device made for each key press would be gone before
 * the program has read its keymap). It uses the virtual keyboard and pointer protocols
 * where the compositor has them (sway), else KDE's fake input (KWin).
 *
 * Commands, one a line, from the file given as the first argument (a FIFO); after each
 * the compositor has had the events (a round trip) and "ok" is written to the second:
 *   move X Y         the pointer to X, Y of the output (layout pixels)
 *   click X Y [BTN]  move there, press and release BTN (default 272, the left button)
 *   down CODE        press the key CODE (Linux input code), up CODE releases it
 *   key CODE...      press and release each key
 *   quit
 * Usage: wlinput COMMANDS REPLIES OUTPUT_WIDTH OUTPUT_HEIGHT */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-v1-client-protocol.h"
#include "virtual-pointer-v1-client-protocol.h"

static struct wl_seat* seat;
static struct zwp_virtual_keyboard_manager_v1* keyboards;
static struct zwlr_virtual_pointer_manager_v1* pointers;
static struct org_kde_kwin_fake_input* fake;
static struct zwp_virtual_keyboard_v1* keyboard;
static struct zwlr_virtual_pointer_v1* pointer;
static uint32_t width = 1024, height = 768;

static void global(void* data, struct wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    (void)data;
    if (getenv("WLINPUT_GLOBALS")) fprintf(stderr, "wlinput: %s %u\n", iface, version);
    if (strcmp(iface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(r, name, &wl_seat_interface, 1);
    else if (strcmp(iface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        keyboards = wl_registry_bind(r, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    else if (strcmp(iface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        pointers = wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(iface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake = wl_registry_bind(r, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_remove(void* data, struct wl_registry* r, uint32_t name) {
    (void)data;
    (void)r;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

/* A US keymap by its components; the compositor and the clients compile it. */
static const char keymap[] =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";

static int upload_keymap(void) {
    const int fd = memfd_create("wlinput-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, keymap, sizeof keymap) != (ssize_t)sizeof keymap) return -1;
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, sizeof keymap);
    close(fd);
    return 0;
}

static void key(uint32_t code, int pressed) {
    if (keyboard)
        zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code, pressed ? 1 : 0);
    else if (fake)
        org_kde_kwin_fake_input_keyboard_key(fake, code, pressed ? 1 : 0);
}

static double last_x = -1, last_y = -1;

static void motion_to(double x, double y) {
    if (pointer) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y, width, height);
        zwlr_virtual_pointer_v1_frame(pointer);
    } else if (fake) {
        org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_double(x), wl_fixed_from_double(y));
    }
}

/* The pointer goes to x, y as a hand moves it, in steps a few milliseconds apart: sway
 * focuses the window the pointer enters, and a jump followed by a press, or a motion to
 * where the pointer already is, makes it send Xwayland a leave that loses the press. */
static void move(struct wl_display* display, double x, double y) {
    if (x == last_x && y == last_y) return;
    const int steps = last_x < 0 ? 1 : 8;
    for (int i = 1; i <= steps; ++i) {
        const double t = (double)i / steps;
        motion_to(last_x < 0 ? x : last_x + (x - last_x) * t, last_y < 0 ? y : last_y + (y - last_y) * t);
        wl_display_roundtrip(display);
        usleep(15000);
    }
    last_x = x;
    last_y = y;
}

static void button(uint32_t b, int pressed) {
    if (pointer) {
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), b, pressed ? 1 : 0);
        zwlr_virtual_pointer_v1_frame(pointer);
    } else if (fake) {
        org_kde_kwin_fake_input_button(fake, b, pressed ? 1 : 0);
    }
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: wlinput COMMANDS REPLIES OUTPUT_WIDTH OUTPUT_HEIGHT\n");
        return 2;
    }
    width = (uint32_t)atoi(argv[3]);
    height = (uint32_t)atoi(argv[4]);
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wlinput: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!seat || (!(keyboards && pointers) && !fake)) {
        fprintf(stderr, "wlinput: the compositor offers neither virtual input devices nor fake input\n");
        return 1;
    }
    if (keyboards && pointers) {
        keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards, seat);
        pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointers, seat);
        if (upload_keymap() != 0) return 1;
    } else {
        org_kde_kwin_fake_input_authenticate(fake, "velmora check", "drives the program under test");
    }
    wl_display_roundtrip(display);

    FILE* in = fopen(argv[1], "r+");  /* read-write: no end of file while the check runs */
    FILE* out = fopen(argv[2], "w");
    if (!in || !out) return 1;
    char line[512];
    while (fgets(line, sizeof line, in)) {
        char cmd[32] = "";
        int used = 0;
        if (sscanf(line, "%31s %n", cmd, &used) < 1) continue;
        const char* rest = line + used;
        if (strcmp(cmd, "quit") == 0) break;
        if (strcmp(cmd, "move") == 0 || strcmp(cmd, "click") == 0) {
            double x = 0, y = 0;
            unsigned b = 272;
            sscanf(rest, "%lf %lf %u", &x, &y, &b);
            move(display, x, y);
            if (cmd[0] == 'c') {
                /* As a hand rests on the window before it clicks: sway focuses the window
                 * the pointer enters, and a press in the middle of that is lost. */
                wl_display_roundtrip(display);
                usleep(250000);
                button(b, 1);
                wl_display_roundtrip(display);
                usleep(30000);
                button(b, 0);
            }
        } else if (strcmp(cmd, "down") == 0 || strcmp(cmd, "up") == 0) {
            key((uint32_t)atoi(rest), cmd[0] == 'd');
        } else if (strcmp(cmd, "key") == 0) {
            char* save = NULL;
            for (char* t = strtok_r((char*)rest, " \t\n", &save); t; t = strtok_r(NULL, " \t\n", &save)) {
                key((uint32_t)atoi(t), 1);
                wl_display_roundtrip(display);
                usleep(20000);
                key((uint32_t)atoi(t), 0);
                wl_display_roundtrip(display);
                usleep(20000);
            }
        }
        wl_display_roundtrip(display);
        fputs("ok\n", out);
        fflush(out);
    }
    wl_display_disconnect(display);
    return 0;
}
