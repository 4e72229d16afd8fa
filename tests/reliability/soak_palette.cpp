// Soak events on the palette window: showing and hiding it (from the View menu, its own
// ways out, and with the main window minimised), picking on the field, its bar, the
// fixed-channel options and the sync toggle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "reliability/soak_world.h"

namespace reliability {

Expected paletteMenu(World& w) {
    w.note("view menu: palette");
    const bool was = w.f->mnuVisPal.checked();
    // Opening shows the palette against the main window's right edge, reading the fixed
    // channel; the check mark flips either way.
    Expected e{.paletteShown = !was, .paletteChecked = !was};
    if (!was) {
        e.kosa = w.f->Col[w.fixedChannel()];
        e.paletteBeside = true;
        e.rendersField = true;
    }
    w.f->mnuVisPal.userClick();
    return e;
}

Expected paletteClose(World& w) {
    const int how = w.pick(0, 2);
    static const char* names[] = {"Hide", "Esc", "close box"};
    w.note(std::string("palette: ") + names[how]);
    frmPal& p = *w.f->Pal;
    if (how == 0)
        p.cmdHide.userClick();
    else if (how == 1)
        p.userEscape();
    else
        p.userClose();
    // Every way out only hides it.
    return {.paletteShown = false, .paletteChecked = false, .paletteLoaded = true};
}

Expected minimise(World& w) {
    // The palette hides with the main window and comes back with it.
    if (w.f->state() == forms::Form::State::Normal) {
        w.note("minimise the main window");
        w.f->userMinimize();
        return {.paletteShown = false};
    }
    w.note("restore the main window");
    const bool checked = w.f->mnuVisPal.checked();
    w.f->userRestore();
    return {.paletteShown = checked};
}

Expected pickField(World& w) {
    frmPal& p = *w.f->Pal;
    auto fieldCoord = [&w]() -> float {
        if (w.chance(0.1)) {
            static const float edges[] = {-1, -0.5f, 0, 126, 126.5f, 127, 127.5f, 128, 150};
            return edges[w.pick(0, 8)];
        }
        return w.chance(0.85) ? w.coord(0, 126) : w.coord(-20, 150);
    };
    // The colour the field shows under a point, -1 off the image.
    auto under = [&p](float x, float y) {
        const auto rx = static_cast<int>(std::nearbyint(double{x})),
                   ry = static_cast<int>(std::nearbyint(double{y}));
        return p.picPal.image().pixel(rx, ry);
    };
    const auto button = static_cast<int16_t>(w.pick(1, 2));
    float x = fieldCoord(), y = fieldCoord();
    w.note("palette field press " + std::to_string(button) + " at " + num(x) + "," + num(y));
    // A press picks the colour under it (and shows it on the info line), a drag follows
    // with the button held inside the field.
    Expected step{.colour = w.col(), .list = 0};
    const forms::Colour c = under(x, y);
    if (c != -1) {
        step.colour = channelsOf(c);
        step.info = RgbForm(step.colour->r, step.colour->g, step.colour->b);
    }
    p.picPal.userMouseDown(button, 0, x, y);
    Expected e;
    e.during = outcomeProblems(w, step);
    step = {.colour = step.colour};
    for (int moves = w.pick(0, 8); moves > 0; --moves) {
        const int16_t held = w.chance(0.9) ? button : 0;
        x = w.chance(0.8) ? std::clamp(x + w.coord(-12, 12), -30.0f, 160.0f) : fieldCoord();
        y = w.chance(0.8) ? std::clamp(y + w.coord(-12, 12), -30.0f, 160.0f) : fieldCoord();
        w.note(std::string(held ? "  drag" : "  hover") + " to " + num(x) + "," + num(y));
        if (held && x >= 0 && x <= 127 && y >= 0 && y <= 127) {
            const forms::Colour m = under(x, y);
            if (m != -1) step.colour = channelsOf(m);
        }
        p.picPal.userMouseMove(held, 0, x, y);
        for (std::string& s : outcomeProblems(w, step)) e.during.push_back(std::move(s));
    }
    p.picPal.userMouseUp(button, 0, x, y);
    e.info = u"RGB(Red,Green,Blue)";  // the release clears the info line
    return e;
}

Expected dragPaletteBar(World& w) {
    frmPal& p = *w.f->Pal;
    auto kosaOf = [](float x) {
        const double twice = std::nearbyint(2.0 * double{x});
        return static_cast<int>(std::clamp(static_cast<int64_t>(std::clamp(twice, -1.0e9, 1.0e9)) / 15,
                                           int64_t{0}, int64_t{255}));
    };
    const auto button = static_cast<int16_t>(w.pick(1, 2));
    float x = w.coord(-300, 2300);
    w.note("palette bar press at " + num(x));
    p.lblBar.userMouseDown(button, 0, x, 100);
    // The press sets Kosa from the position (and entry 0); a drag with the button held
    // follows; the fixed channel ends at Kosa.
    Expected e{.kosa = kosaOf(x), .rendersField = true};
    e.during = outcomeProblems(w, {.list = 0, .kosa = e.kosa});
    const size_t k = w.fixedChannel();
    for (int moves = w.pick(0, 6); moves > 0; --moves) {
        const int16_t held = w.chance(0.85) ? button : 0;
        x = w.chance(0.7) ? x + w.coord(-300, 300) : w.coord(-300, 2300);
        w.note(std::string(held ? "  drag" : "  hover") + " to " + num(x));
        p.lblBar.userMouseMove(held, 0, x, 100);
        if (held) e.kosa = kosaOf(x);
    }
    e.channel = Expected::Channel{k, *e.kosa};
    return e;
}

Expected paletteOption(World& w) {
    const auto k = static_cast<size_t>(w.pick(0, 2));
    w.note("palette fixes channel " + std::to_string(k));
    frmPal& p = *w.f->Pal;
    // Choosing another fixed channel reads its box and renders the field.
    Expected e;
    if (!p.optChk[k].value()) e = {.kosa = w.f->Col[k], .rendersField = true};
    p.optChk[k].userClick();
    return e;
}

Expected syncToggle(World& w) {
    w.note("palette sync toggle");
    frmPal& p = *w.f->Pal;
    Expected e{.sync = 1 - p.chkRefresh.value()};
    p.chkRefresh.userClick();
    return e;
}

}  // namespace reliability
