// The soak's one checker: after every event, the world against the event's Expected
// outcome, the beeps and message boxes the event may cause, and every consistency rule.
#include <string>
#include <string_view>

#include "reliability/soak_world.h"

namespace reliability {
namespace {

// Turns the difference between what an event promised and what the world now shows into a list of
// readable problems. check() gathers them from the event itself, outcomeProblems, the state and
// field rules, the favourites, and the beep and message counts, without stopping at the first. It
// only reads the World: the marks it subtracts are set by runSoak before the event, and the
// expectations are carried forward there afterwards.
constexpr std::u16string_view kNotSupported = u"対応している形式ではありません。";

std::string str(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Without this overload a bool would promote to int and be reported as 1 or 0.
std::string str(bool v) { return v ? "true" : "false"; }
std::string str(int v) { return std::to_string(v); }
std::string str(size_t v) { return std::to_string(v); }
std::string str(const std::u16string& v) { return show(v); }
std::string str(const std::optional<std::u16string>& v) { return v ? show(*v) : "<nothing>"; }

// One field of the outcome: when the event set it, the world's value must equal it.
template <typename T, typename U>
void compare(Problems& p, const char* what, const std::optional<T>& want, const U& is) {
    // An unset want means the event makes no claim about this value, so nothing is compared.
    if (want && !(is == *want)) p.push_back(std::string(what) + " is " + str(is) + ", want " + str(*want));
}

}  // namespace

Problems outcomeProblems(const World& w, const Expected& e) {
    Problems p;
    const frmColor& f = *w.f;
    const frmPal& pal = *f.Pal;
    compare(p, "the editor's colour", e.colour, w.col());
    // Looks at the one channel the event touched: typing 5 at the end of "25" in box 0 wants
    // Col(0) to be 255.
    if (e.channel && f.Col[e.channel->k] != e.channel->value)
        p.push_back("Col(" + str(e.channel->k) + ") is " + str(f.Col[e.channel->k]) + ", want " +
                    str(e.channel->value));
    compare(p, "the system list's entry", e.list, w.list());
    compare(p, "the list's focus", e.listFocused, f.cmbSys.hasFocus());
    if (e.clipboard) {
        compare(p, "the clipboard", std::optional(e.clipboard->text), w.plat.clipText);
        compare(p, "another format on the clipboard", e.clipboard->otherFormats, w.plat.clipHasOther);
    }

    if (e.target && !f.optSel[*e.target].value())
        p.push_back("sample target " + str(*e.target) + " not selected");
    compare(p, "ForeStr", e.foreStr, f.ForeStr);
    compare(p, "BackStr", e.backStr, f.BackStr);
    compare(p, "the sample text", e.sampleText, f.txtLook.text());
    auto paint = [&](const char* what, const std::optional<forms::Colour>& want, forms::Colour is) {
        if (!want) return;
        // With sampleExact the raw colour values must match; otherwise two different raw values
        // pass if they resolve to the same colour.
        const bool same =
            e.sampleExact ? is == *want : forms::resolveColour(is) == forms::resolveColour(*want);
        if (!same) p.push_back(std::string(what) + " is " + hex(is) + ", want " + hex(*want));
    };
    paint("the sample's fore colour", e.sampleFore, f.txtLook.foreColor());
    paint("the sample's back colour", e.sampleBack, f.txtLook.backColor());

    compare(p, "the palette's fixed channel", e.fixed, w.fixedChannel());
    compare(p, "Kosa", e.kosa, static_cast<int>(pal.Kosa));
    compare(p, "the palette shown", e.paletteShown, pal.isVisible());
    compare(p, "the palette loaded", e.paletteLoaded, pal.loaded());
    compare(p, "the palette's menu check", e.paletteChecked, f.mnuVisPal.checked());
    // The expectation works both ways: false demands that the palette is not at that spot. With
    // the main window at left 300 and width 6000, beside means left 6300 and an equal top.
    if (e.paletteBeside && *e.paletteBeside != (pal.left() == f.left() + f.width() && pal.top() == f.top()))
        p.push_back("the palette does not stand against the main window's right edge");
    compare(p, "the sync toggle", e.sync, static_cast<int>(pal.chkRefresh.value()));
    compare(p, "the field's info line", e.info, pal.lblInfo.caption());
    compare(p, "oKini", e.changed, static_cast<int>(f.oKini));
    return p;
}

// Once true, this stays true through w.fieldRendered until start() resets it. The pixel test alone
// cannot tell when the corner was drawn in the background colour, so an event can also state that
// it renders the field.
bool fieldRendered(const World& w, const Expected& e) {
    return w.fieldRendered || e.rendersField ||
           (w.f->Pal && w.f->Pal->picPal.image().pixel(0, 0) != w.fieldBackground);
}

Problems check(const World& w, const Expected& e) {
    Problems p = e.during;
    const frmColor& f = *w.f;
    for (std::string& s : outcomeProblems(w, e)) p.push_back(std::move(s));
    for (std::string& s : stateProblems(f, e.moment)) p.push_back(std::move(s));
    // Until the field has been rendered its picture is plain background, so the field rules do not
    // apply yet.
    if (f.Pal && fieldRendered(w, e))
        for (std::string& s : fieldProblems(*f.Pal)) p.push_back(std::move(s));

    // At this point w.favourites still holds the list from before the event, so an event that
    // changes the list must supply the new one. The comparison covers order and duplicates too.
    const std::vector<std::u16string>& favourites = e.favourites ? *e.favourites : w.favourites;
    if (const auto held = favoriteCaptions(f); held != favourites) {
        std::string s = "the favourites menus hold";
        for (const auto& c : held) s += " " + show(c);
        s += "; want";
        for (const auto& c : favourites) s += " " + show(c);
        p.push_back(s);
    }

    // The platform's counter keeps running, so the event's share is the difference: a refused key
    // that takes it from 7 to 8 matches an expected 1. Fewer beeps than expected is a problem as
    // well.
    const int beeps = w.plat.beeps - w.beepsBefore;
    if (beeps != e.beeps)
        p.push_back(str(beeps) + " beeps, want " + str(e.beeps) +
                    (beeps > e.beeps ? " (a failure reached the event dispatcher)" : ""));
    // Both ends of the range are allowed.
    const auto messages = static_cast<int>(w.plat.messages.size() - w.messagesBefore);
    if (messages < e.messages.min || messages > e.messages.max)
        p.push_back(str(messages) + " message boxes, want " + str(e.messages.min) +
                    (e.messages.max != e.messages.min ? " to " + str(e.messages.max) : ""));
    // The log is kept across events, so the walk starts at the first new entry. Even when the
    // count is right, a box with another text or icon is reported.
    for (size_t m = w.messagesBefore; m < w.plat.messages.size(); ++m) {
        const auto& msg = w.plat.messages[m];
        if (msg.text != kNotSupported || msg.icon != forms::Platform::Icon::Exclamation)
            p.push_back("unexpected message " + show(msg.text));
    }
    return p;
}

}  // namespace reliability
