// Watches the first window of a program come up on an X display, with or without a
// window manager: the picture the window shows at the very moment it is mapped (taken with the
// server grabbed as soon as the map is reported, so nothing the program sends after the
// map can reach the picture), then the pictures that follow until the window has
// settled.
//
//   first_frame check [--settled RRGGBB] [--client-height H] [--allow X,Y,W,H]... PROGRAM
//     Exit 0 when the picture at the map is the settled picture, except inside the
//     allowed rectangles (in pixels of the client area, the bottom H rows of the window;
//     the whole window without --client-height); 1 otherwise, with what differs.
//     --dump PREFIX writes the two pictures to PREFIX-mapped.ppm and PREFIX-settled.ppm.
//   first_frame time [--settled RRGGBB] PROGRAM
//     Prints "MAP PAINTED CPU" in milliseconds: from the program's start, when its window
//     was mapped and when it first showed a complete picture (at least 90% of its pixels
//     as in the settled picture; a window not painted yet shows what lies beneath it);
//     and the processor time the program had used by the time its window settled.
//
// --settled: the settled picture holds this colour somewhere (the program has reached
// the end of its start-up), and stays unchanged for half a second.
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct Picture {
    double ms = 0;  // from the program's start, when it was asked for
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    bool operator==(const Picture& o) const {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
};

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "first_frame: %s\n", what);
    std::exit(2);
}

std::optional<Picture> capture(xcb_connection_t* c, xcb_window_t w, Clock::time_point start) {
    Picture p;
    p.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g) return std::nullopt;
    p.width = g->width;
    p.height = g->height;
    const uint8_t depth = g->depth;
    std::free(g);
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, static_cast<uint16_t>(p.width),
                      static_cast<uint16_t>(p.height), ~0u),
        nullptr);
    if (!img) return std::nullopt;
    const int len = xcb_get_image_data_length(img);
    const size_t count = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    if (depth < 24 || static_cast<size_t>(len) < count * 4) {
        std::free(img);
        die("the window is not a 24- or 32-bit TrueColor window");
    }
    p.pixels.resize(count);
    std::memcpy(p.pixels.data(), xcb_get_image_data(img), count * 4);
    for (uint32_t& v : p.pixels) v &= 0x00FFFFFFu;
    std::free(img);
    return p;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return v;
}

// `w` or the window inside it that the program with this process id made (by its
// _NET_WM_PID); 0 when there is none.
xcb_window_t programWindow(xcb_connection_t* c, xcb_window_t w, pid_t pid, xcb_atom_t pidAtom) {
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool ours = p && xcb_get_property_value_length(p) == 4 &&
                      *static_cast<const uint32_t*>(xcb_get_property_value(p)) == static_cast<uint32_t>(pid);
    std::free(p);
    if (ours) return w;
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!t) return 0;
    xcb_window_t found = 0;
    const xcb_window_t* kids = xcb_query_tree_children(t);
    for (int i = 0; i < xcb_query_tree_children_length(t) && !found; ++i)
        found = programWindow(c, kids[i], pid, pidAtom);
    std::free(t);
    return found;
}

// Pixels of `a` that differ from `b` outside the allowed rectangles.
size_t differing(const Picture& a, const Picture& b, const std::vector<Rect>& allowed, int clientTop,
                 Rect* box) {
    size_t n = 0;
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x);
            if (a.pixels[i] == b.pixels[i]) continue;
            bool ok = false;
            for (const Rect& r : allowed) ok = ok || r.holds(x, y - clientTop);
            if (ok) continue;
            ++n;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (box) *box = {x0, y0 - clientTop, x1 - x0 + 1, y1 - y0 + 1};
    return n;
}

// A picture as a binary PPM file, to look at when a check fails.
void dump(const Picture& p, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", p.width, p.height);
    for (uint32_t v : p.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                                      static_cast<unsigned char>(v)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

// The processor time the process has had so far, every thread's, in milliseconds.
double cpuMs(pid_t pid) {
    double ns = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        if (FILE* f = std::fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long run = 0;
            if (std::fscanf(f, "%llu", &run) == 1) ns += static_cast<double>(run);
            std::fclose(f);
        }
    }
    ::closedir(d);
    return ns / 1e6;
}

bool holdsColour(const Picture& p, std::optional<uint32_t> colour) {
    if (!colour) return true;
    for (uint32_t v : p.pixels)
        if (v == *colour) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) die("usage: first_frame check|time [options] PROGRAM");
    const std::string mode = argv[1];
    if (mode != "check" && mode != "time") die("the mode is check or time");
    std::optional<uint32_t> settledColour;
    int clientHeight = 0;
    std::vector<Rect> allowed;
    std::string dumpPrefix;
    int a = 2;
    for (; a + 1 < argc && std::strncmp(argv[a], "--", 2) == 0; a += 2) {
        const std::string opt = argv[a];
        if (opt == "--settled") {
            settledColour = static_cast<uint32_t>(std::strtoul(argv[a + 1], nullptr, 16));
        } else if (opt == "--client-height") {
            clientHeight = std::atoi(argv[a + 1]);
        } else if (opt == "--dump") {
            dumpPrefix = argv[a + 1];
        } else if (opt == "--allow") {
            Rect r;
            if (std::sscanf(argv[a + 1], "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4) die("--allow X,Y,W,H");
            allowed.push_back(r);
        } else {
            die("unknown option");
        }
    }
    if (a >= argc) die("no program given");
    char* program = argv[a];

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) die("cannot open the display");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t sel = xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* e = xcb_request_check(c, sel)) {
        std::free(e);
        die("cannot watch the root window");
    }

    static const char kPid[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kPid - 1, kPid), nullptr);
    if (!atom) die("cannot name _NET_WM_PID");
    const xcb_atom_t pidAtom = atom->atom;
    std::free(atom);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    char* const args[] = {program, nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, args, environ) != 0) die("cannot start the program");
    auto finish = [&](int status) {
        ::kill(pid, SIGTERM);
        int st = 0;
        ::waitpid(pid, &st, 0);
        xcb_disconnect(c);
        return status;
    };

    // The program's window, the moment it is mapped.
    xcb_window_t win = 0, pending = 0;
    std::optional<Picture> first;
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    while (!win) {
        xcb_generic_event_t* ev = xcb_poll_for_event(c);
        if (!ev) {
            if (xcb_connection_has_error(c)) die("the display went away");
            if (Clock::now() > deadline) {
                std::fprintf(stderr, "first_frame: no window was mapped\n");
                return finish(1);
            }
            int st = 0;
            if (::waitpid(pid, &st, WNOHANG) == pid) die("the program ended before its window was mapped");
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        if ((ev->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(ev);
            // A top-level window (the program's own, or a window manager's frame around
            // it), or the program's window mapped inside a frame that was mapped first.
            if ((m->event == screen->root && !m->override_redirect) || (pending && m->window == pending)) {
                xcb_grab_server(c);
                const xcb_window_t client =
                    m->window == pending ? pending : programWindow(c, m->window, pid, pidAtom);
                if (client && viewable(c, client)) {
                    win = client;
                    first = capture(c, win, start);
                } else if (client && client != pending) {
                    // Mapped later inside its frame: that map is the moment.
                    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(c, client, XCB_CW_EVENT_MASK, &structure);
                    pending = client;
                }
                xcb_ungrab_server(c);
                xcb_flush(c);
            }
        }
        std::free(ev);
    }
    if (!first) die("the mapped window could not be read");

    // The pictures that follow, until one has stayed for half a second (and holds the
    // settled colour); each kept with the time it first appeared.
    std::vector<Picture> seen{*first};
    Clock::time_point since = Clock::now();
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::optional<Picture> p = capture(c, win, start);
        if (!p) die("the window went away");
        if (!(*p == seen.back())) {
            seen.push_back(std::move(*p));
            since = Clock::now();
        } else if (Clock::now() - since > std::chrono::milliseconds(500) &&
                   holdsColour(seen.back(), settledColour)) {
            break;
        }
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "first_frame: the window did not settle\n");
            return finish(1);
        }
    }
    const Picture& settled = seen.back();
    const double settledCpu = cpuMs(pid);
    if (!dumpPrefix.empty()) {
        dump(*first, dumpPrefix + "-mapped.ppm");
        dump(settled, dumpPrefix + "-settled.ppm");
    }
    const int clientTop = clientHeight > 0 ? first->height - clientHeight : 0;

    if (mode == "time") {
        const size_t all = settled.pixels.size();
        if (std::getenv("FIRST_FRAME_LIST"))
            for (const Picture& p : seen)
                std::fprintf(stderr, "%.2f ms: %zu of %zu pixels differ from the settled picture\n", p.ms,
                             p.pixels.size() == all ? differing(p, settled, {}, 0, nullptr) : all, all);
        for (const Picture& p : seen) {
            if (!(p.width == settled.width && p.height == settled.height)) continue;
            if (differing(p, settled, {}, 0, nullptr) * 10 <= all) {
                std::printf("%.2f %.2f %.2f\n", first->ms, p.ms, settledCpu);
                return finish(0);
            }
        }
        return finish(1);  // cannot happen: the settled picture is one of them
    }

    if (first->width != settled.width || first->height != settled.height) {
        std::printf("first_frame: the window was mapped at %dx%d and settled at %dx%d\n", first->width,
                    first->height, settled.width, settled.height);
        return finish(1);
    }
    Rect box;
    const size_t n = differing(*first, settled, allowed, clientTop, &box);
    std::printf(
        "first_frame: mapped at %.1f ms, %zu pictures until settled; %zu pixels differ from the settled "
        "picture outside the allowed rectangles",
        first->ms, seen.size(), n);
    if (n) std::printf(" (within %d,%d %dx%d of the client area)", box.x, box.y, box.w, box.h);
    std::printf("\n");
    return finish(n == 0 ? 0 : 1);
}
