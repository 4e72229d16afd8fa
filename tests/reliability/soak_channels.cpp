// Soak events on the channel boxes and bars: typing, whole edits, bar drags and the
// right-button check.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reliability/soak_world.h"

namespace reliability {

Expected typeKey(World& w) {
    const auto k = static_cast<size_t>(w.pick(0, 2));
    forms::TextBox& box = w.f->txtCol[k];
    const std::u16string before = box.text();
    const int caret = w.pick(0, static_cast<int>(before.size()));
    box.setSelStart(caret);  // the user clicks into the box
    char16_t c;
    const int r = w.pick(0, 99);
    if (r < 55)
        c = static_cast<char16_t>(u'0' + w.pick(0, 9));
    else if (r < 75)
        c = 8;
    else if (r < 85)
        c = u"aZx-+. ,"[w.pick(0, 7)];
    else if (r < 90)
        c = 22;  // Ctrl+V arrives as a character
    else if (r < 95)
        c = 13;
    else
        c = u"５あ€"[w.pick(0, 2)];
    w.note("type box " + std::to_string(k) + " code " + std::to_string(static_cast<int>(c)) + " at " +
           std::to_string(caret) + " into " + show(before));

    // A typed key selects entry 0; a digit that fits and a backspace reach the box,
    // unless the text they make is one the box refuses (a backspace in "2.5" that would
    // leave ".5"), which beeps and leaves the colour.
    Expected e{.list = 0};
    std::u16string t = before;
    auto reach = [&] {
        if (ChannelBoxTakes(t)) {
            e.channel = {k, settled(t)};
        } else {
            e.beeps = 1;
            e.colour = w.col();
        }
    };
    if (c >= u'0' && c <= u'9') {
        t.insert(static_cast<size_t>(caret), 1, c);
        if (t.size() > 3)
            e.beeps = 1;  // the box is full
        else
            reach();
    } else if (c == 8) {
        if (caret > 0) t.erase(static_cast<size_t>(caret - 1), 1);
        reach();
    } else {
        e.beeps = 1;  // refused by the key-press handler
    }
    box.userType(c);
    return e;
}

Expected editBox(World& w) {
    const auto k = static_cast<size_t>(w.pick(0, 2));
    std::u16string t;
    const int r = w.pick(0, 99);
    if (r < 25) {
        // everything deleted
    } else if (r < 80) {
        const int n = w.pick(1, 3);
        for (int i = 0; i < n; ++i) t += static_cast<char16_t>(u'0' + w.pick(0, 9));
    } else if (r < 88) {
        const int n = w.pick(4, 6);
        for (int i = 0; i < n; ++i) t += static_cast<char16_t>(u'0' + w.pick(0, 9));
    } else {
        // Texts no box takes, and numbers that are not plain digits, which it does.
        static const char16_t* junk[] = {u" 1", u"-5",  u"1a",  u"+7", u"１", u"0x1", u"12 ",
                                         u"٣",  u"1.5", u"2.5", u"0.", u"0 ", u".5",  u"9.9"};
        t = junk[w.pick(0, 13)];
    }
    const int caret = w.pick(0, static_cast<int>(t.size()));
    w.note("edit box " + std::to_string(k) + " to " + show(t));
    // An edit without a key-press leaves the list; a refused one the colour too.
    Expected e{.list = w.list()};
    if (ChannelBoxTakes(t) && t.size() <= 3) {
        e.channel = {k, settled(t)};
    } else {
        e.colour = w.col();
        e.beeps = 1;
    }
    w.f->txtCol[k].userEdit(t, caret);
    return e;
}

Expected dragBar(World& w) {
    const auto k = static_cast<size_t>(w.pick(0, 2));
    auto barX = [&w]() -> float {
        if (w.chance(0.1)) {
            static const float edges[] = {0,    7,     14.5f,   15,     3810,   3824.5f,
                                          3825, -0.5f, 3824.4f, 1.0e7f, -1.0e7f};
            return edges[w.pick(0, 10)];
        }
        return w.coord(-500, 4500);
    };
    auto value = [](float x) {
        if (x > 0 && x < 3825) return static_cast<int>(static_cast<int64_t>(std::nearbyint(double{x})) / 15);
        return x >= 3825 ? 255 : 0;
    };
    const int16_t button = static_cast<int16_t>(std::array{1, 2, 4}[static_cast<size_t>(w.pick(0, 2))]);
    float x = barX();
    const float y = w.coord(-100, 400);
    std::string what = "bar " + std::to_string(k) + " press " + std::to_string(button) + " at " + num(x);
    const int listBefore = w.list();
    int want = value(x);
    bool inside = x > 0 && x < 3825;
    const int moves = w.pick(0, 6);
    std::vector<std::pair<int16_t, float>> path;
    for (int i = 0; i < moves; ++i) {
        const int16_t held = w.chance(0.85) ? button : 0;
        const float nx = w.chance(0.7) ? std::clamp(x + w.coord(-400, 400), -1.0e7f, 1.0e7f) : barX();
        path.emplace_back(held, nx);
        what += held ? ", drag to " + num(nx) : ", hover at " + num(nx);
        if (held) {
            want = value(nx);
            inside = inside || (nx > 0 && nx < 3825);
        }
    }
    w.note(what);
    w.f->lblCol[k].userMouseDown(button, static_cast<int16_t>(w.pick(0, 7)), x, y);
    for (auto [held, nx] : path) w.f->lblCol[k].userMouseMove(held, 0, nx, y);
    // Positions inside the bar select entry 0, the ends do not.
    return {.channel = Expected::Channel{k, want}, .list = inside ? 0 : listBefore};
}

Expected rightCheck(World& w) {
    const auto k = static_cast<size_t>(w.pick(0, 2));
    const int16_t button = static_cast<int16_t>(w.chance(0.7) ? 2 : w.pick(0, 1) ? 1 : 4);
    const bool edit = w.chance(0.6);
    std::u16string t;
    for (int i = w.pick(1, 3); i > 0; --i) t += static_cast<char16_t>(u'0' + w.pick(0, 9));
    w.note("box " + std::to_string(k) + " button " + std::to_string(button) + " press" +
           (edit ? ", menu paste " + show(t) : std::string()) + ", release");
    const int listBefore = w.list();
    forms::TextBox& box = w.f->txtCol[k];
    // The press keeps the box's value as a whole number; the release compares the box's
    // text, read as a real number, with it (so a box holding "2.5" counts as changed).
    const double old = TextToInt(box.text());
    box.userMouseDown(button, 0, 100, 100);
    if (edit) box.userEdit(t, static_cast<int>(t.size()));
    box.userMouseUp(button, 0, 100, 100);
    // The right button's release selects entry 0 when the text differs from that value.
    const bool changed = button == 2 && TextToReal(box.text()) != old;
    return {.list = changed ? 0 : listBefore};
}

}  // namespace reliability
