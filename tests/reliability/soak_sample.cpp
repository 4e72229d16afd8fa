// Soak events on the sample text: choosing its target colour, and the Edit menu's swap,
// fills, clear and reset.
#include <string>

#include "app/texts.h"
#include "reliability/soak_world.h"

namespace reliability {
namespace {

// What loading a stored sample text (a &H form or a system code) gives the editor: its
// colour, and the list entry it leaves.
Expected loadsStored(const World& w, const std::u16string& s) {
    if (s.substr(0, 3) == u"&H8") {
        const int n = HexPairValue(std::u16string_view(s).substr(s.size() - 2));
        return {.colour = w.sysColour(n), .list = n + 1};
    }
    return {.colour = channelsOf(TextToLong(s)), .list = 0};
}

// The editor as it stands: colour and list kept.
Expected keeps(const World& w) { return {.colour = w.col(), .list = w.list()}; }

}  // namespace

Expected sampleOption(World& w) {
    const int i = w.pick(0, 1);
    w.note("sample target " + std::string(i == 0 ? "ForeColor" : "BackColor"));
    const auto k = static_cast<size_t>(i);
    // Choosing the other target loads its colour into the editor; the present one keeps it.
    Expected e = w.f->optSel[k].value() ? keeps(w) : loadsStored(w, i == 0 ? w.f->ForeStr : w.f->BackStr);
    e.target = k;
    w.f->optSel[k].userClick();
    return e;
}

Expected editMenu(World& w) {
    const int which = w.pick(0, 4);
    static const char* names[] = {"swap", "fill with fore", "fill with back", "clear text", "reset"};
    w.note(std::string("edit menu: ") + names[which]);
    frmColor& f = *w.f;
    const std::u16string fore = f.ForeStr, back = f.BackStr;
    const bool targetFore = f.optSel[0].value();
    Expected e;
    switch (which) {
        case 0:
            // The stored texts trade places, the other colour takes the old target's, and
            // the editor loads the new target's.
            e = loadsStored(w, targetFore ? back : fore);
            e.foreStr = back;
            e.backStr = fore;
            (targetFore ? e.sampleBack : e.sampleFore) = TextToLong(targetFore ? fore : back);
            f.mnuEditSwap.userClick();
            break;
        case 1:
        case 2: {
            // Fill with fore: the back colour takes the fore's; fill with back: the reverse.
            const bool withFore = which == 1;
            const std::u16string& src = withFore ? fore : back;
            const bool loads = withFore ? !targetFore : targetFore;
            e = loads ? loadsStored(w, src) : keeps(w);
            e.foreStr = e.backStr = src;
            (withFore ? e.sampleBack : e.sampleFore) = TextToLong(src);
            if (withFore)
                f.mnuEditFore.userClick();
            else
                f.mnuEditBack.userClick();
            break;
        }
        case 3:
            e = {.colour = w.col(), .sampleText = std::u16string()};
            f.mnuEditCls.userClick();
            break;
        default:
            // Everything back to how the program starts, the palette fixed on red.
            e = {.colour = Rgb{},
                 .list = 0,
                 .target = 1,
                 .foreStr = u"&H00FFFFC0",
                 .backStr = u"&H00000000",
                 .sampleText = ResetSampleText(),
                 .sampleFore = 0x00FFFFC0,
                 .sampleBack = 0,
                 .sampleExact = true,
                 .fixed = 0};
            f.mnuEditDefault.userClick();
    }
    return e;
}

}  // namespace reliability
