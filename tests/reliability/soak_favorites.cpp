// Soak events on the favourites: adding, choosing, offering one for deletion through the
// dialog, and closing the program and starting it again on the file it saved.
#include <sstream>
#include <string>
#include <vector>

#include "forms/gdi_testing.h"
#include "reliability/soak_world.h"

namespace reliability {
namespace {

// The colour a favourite's caption loads: each part as a box would settle it.
Rgb favouriteColour(const std::u16string& caption) {
    const auto parts = SplitRgbParts(caption);
    return {settled(parts[0]), settled(parts[1]), settled(parts[2])};
}

std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

void require(Problems& p, bool ok, std::string what) {
    if (!ok) p.push_back(std::move(what));
}

}  // namespace

Expected addFavourite(World& w) {
    w.note("add favourite " + show(w.f->CopyText[0]));
    Expected e{.favourites = w.favourites, .changed = 1};
    e.favourites->push_back(w.f->CopyText[0]);
    w.f->mnuFavAdd.userClick();
    return e;
}

Expected chooseFavourite(World& w) {
    const int i = w.pick(0, w.f->Kaz);
    w.note("choose favourite " + std::to_string(i));
    // A favourite loads its colour; the placeholder keeps the editor.
    if (i > 0 && i <= static_cast<int>(w.favourites.size())) {
        Expected e{.colour = favouriteColour(w.favourites[static_cast<size_t>(i - 1)]), .list = 0};
        w.f->mnuFavSelList.userClick(i);
        return e;
    }
    Expected e{.colour = w.col(), .list = w.list()};
    w.f->mnuFavSelList.userClick(i);
    return e;
}

Expected offerFavourite(World& w) {
    const int i = w.pick(0, w.f->Kaz);
    const int action = w.pick(0, 4);
    const bool tryMain = w.chance(0.3);
    static const char* names[] = {"OK", "Cancel", "Esc", "Enter", "close box"};
    w.note("offer favourite " + std::to_string(i) + " for deletion, then " + names[action] +
           (tryMain ? " (after trying the main window)" : ""));
    // Offering leaves the editor; the dialog opens (with a beep) for a favourite, never
    // for the placeholder, and OK deletes it.
    Expected e{.colour = w.col(), .list = w.list(), .beeps = i > 0 ? 1 : 0};
    frmColor& f = *w.f;
    Problems& p = e.during;
    bool shown = false;
    w.plat.onModal = [&](forms::Form& form) {
        shown = true;
        frmDel& d = *f.Del;
        if (i < 1 || i > static_cast<int>(w.favourites.size())) {
            p.push_back("the dialog opened for item " + std::to_string(i));
            d.cmdCancel.userClick();
            return;
        }
        require(p, &form == &d, "the deletion dialog is the modal form");
        const std::u16string& caption = w.favourites[static_cast<size_t>(i - 1)];
        require(p, d.caption() == caption, "dialog caption " + show(d.caption()) + ", want " + show(caption));
        const Rgb c = favouriteColour(caption);
        require(p, d.picDel.backColor() == PackColor(c.r, c.g, c.b), "the dialog's swatch");
        require(p, d.cmdCancel.hasFocus(), "Cancel has the focus when the dialog opens");
        require(p, f.Lindex == i, "Lindex names the offered favourite");
        if (tryMain) {
            // The main window takes no input while the dialog is shown.
            const int16_t kaz = f.Kaz;
            const Rgb now = w.col();
            const bool palChecked = f.mnuVisPal.checked();
            f.mnuFavAdd.userClick();
            f.txtCol[0].userType(u'5');
            f.cmbSys.userSelect(3);
            f.lblCol[1].userMouseDown(1, 0, 1000, 0);
            f.mnuFavSelList.userClick(1);
            f.cmdPaste.userClick();
            f.mnuVisPal.userClick();
            require(
                p,
                f.Kaz == kaz && w.col() == now && w.list() == *e.list && f.mnuVisPal.checked() == palChecked,
                "the main window reacted while the dialog was shown");
        }
        switch (action) {
            case 0:
                d.cmdOk.userClick();
                break;
            case 1:
                d.cmdCancel.userClick();
                break;
            case 2:
                d.userEscape();
                break;
            case 3:
                d.userEnter();
                break;
            default:
                d.userClose();
        }
        require(p, !d.isVisible() && d.loaded(), "every way out of the dialog hides it");
    };
    f.mnuFavDelList.userClick(i);
    w.plat.onModal = nullptr;
    require(p, shown == (i > 0), "the dialog opens for a favourite, never for the placeholder");
    if (shown && action == 0) {
        e.favourites = w.favourites;
        e.favourites->erase(e.favourites->begin() + (i - 1));
    }
    return e;
}

Expected restart(World& w) {
    const int how = w.pick(0, 2);
    static const char* names[] = {"Quit button", "Quit menu item", "close box"};
    w.note(std::string("close by the ") + names[how] + " and start again");
    const bool changed = w.f->oKini == 1;
    if (how == 0)
        w.f->cmdEnd.userClick();
    else if (how == 1)
        w.f->mnuEditEnd.userClick();
    else
        w.f->userClose();

    // Closing unloads every window and frees every GDI handle, and leaves the settings
    // file as it was, gone, or holding exactly the favourites.
    Expected e;
    Problems& p = e.during;
    require(p, !w.f->loaded() && !w.f->Pal->loaded() && !w.f->Del->loaded(), "closing unloads every window");
    w.f.reset();
    require(
        p, forms::gdi::liveHandles() == w.handlesBaseline,
        "GDI handles left after closing: " + std::to_string(forms::gdi::liveHandles() - w.handlesBaseline));
    const std::optional<std::string> now = readFile(w.cfg.folder / "velmora.ini");
    if (!changed) {
        require(p, now == w.fileAtStart, "closing without a change touched the settings file");
    } else if (w.favourites.empty()) {
        require(p, !now, "with no favourites left the settings file is gone");
    } else if (!now) {
        p.push_back("the settings file is missing after a save");
    } else {
        std::vector<std::string> want = {"[Favorites]"};
        for (size_t n = 0; n < w.favourites.size(); ++n)
            want.push_back("No." + std::to_string(n + 1) + "=" + forms::toUtf8(w.favourites[n]));
        require(p, nonEmptyLines(*now) == want, "the saved settings file holds something else:\n" + *now);
    }
    w.fileAtStart = now;

    // The new session reads the favourites back (the checker compares both menus with
    // them) and starts with none changed.
    w.start();
    ++w.restarts;
    e.changed = 0;
    return e;
}

}  // namespace reliability
