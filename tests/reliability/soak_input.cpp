// Soak events that set the colour from outside the boxes, and copy it out: the system
// list, the swatch, the copy labels and the paste button.
#include <array>
#include <optional>
#include <string>

#include "reliability/soak_world.h"

namespace reliability {
namespace {

// The 16-colour table by its rule: bit 0 blue, bit 1 green, bit 2 red; 1..6 at 128,
// 7 light grey, 8 dark grey, 9..14 at 255, 15 white.
Rgb tableColour(int n) {
    // Only 7 and 8 depart from the bit rule, which would make 7 the half-bright grey (128 in each
    // part) and 8 black, so both must be settled before the arithmetic.
    if (n == 0) return {};
    if (n == 7) return {192, 192, 192};
    if (n == 8) return {128, 128, 128};
    if (n == 15) return {255, 255, 255};
    // Entry 11 gives hue 3 and v 255, so {0, 255, 255}; entry 4 gives hue 4 and v 128, so {128, 0,
    // 0}.
    const int hue = n < 8 ? n : n - 8;
    const int v = n < 8 ? 128 : 255;
    return {hue & 4 ? v : 0, hue & 2 ? v : 0, hue & 1 ? v : 0};
}

// Kinds 0 to 5 build near misses of the real notations, the rest mostly short random text. A draw
// can still come out valid, so the caller must not count on a refusal.
std::u16string randomJunk(World& w) {
    static const std::u16string alphabet = u"RGBrgb(),&Hh#0123456789abcdefABCDEFQqVv -+.\r\n\t８あ";
    const int r = w.pick(0, 9);
    std::u16string t;
    // In hex mode index 22 is the G, so about one character in 23 breaks the number. A count of 0
    // gives an empty part.
    auto digits = [&w](int n, bool hex) {
        std::u16string d;
        for (int i = 0; i < n; ++i)
            d += (hex ? u"0123456789ABCDEFabcdefG" : u"0123456789")[w.pick(0, hex ? 22 : 9)];
        return d;
    };
    switch (r) {
        case 0:
            // Gives empty parts, parts above 255 and sometimes a fourth one, such as
            // "RGB(,12,999,1)".
            t = u"RGB(" + digits(w.pick(0, 4), false) + (w.chance(0.5) ? u", " : u",") +
                digits(w.pick(0, 3), false) + u"," + digits(w.pick(0, 3), false) +
                (w.chance(0.3) ? u",1)" : u")");
            break;
        case 1:
            // Up to 12 digits, more than the 8 that fit in 32 bits.
            t = (w.chance(0.5) ? u"&H" : u"&h") + digits(w.pick(0, 12), true) + (w.chance(0.3) ? u"&&" : u"");
            break;
        case 2:
            t = u"#" + digits(w.pick(0, 9), true);
            break;
        case 3:
            t = (w.chance(0.5) ? u"QBColor(" : u"q") + digits(w.pick(0, 4), false) + u")";
            break;
        case 4:
            t = u"vb" + std::u16string(w.chance(0.5) ? u"Orange" : u"RED ");
            break;
        case 5:
            t = digits(w.pick(1, 14), false) + (w.chance(0.5) ? u".5" : u"");
            break;
        case 6:
            // One draw in twenty of this kind is huge; the others fall through to the short random
            // text.
            if (w.chance(0.05)) {
                // A huge text: the parser must judge it in one pass.
                t = std::u16string(1, u"R&#Qv9"[w.pick(0, 5)]) +
                    std::u16string(static_cast<size_t>(w.pick(1000, 50000)), u"9,F"[w.pick(0, 2)]);
                break;
            }
            [[fallthrough]];
        default:
            for (int n = w.pick(0, 16); n > 0; --n)
                t += alphabet[static_cast<size_t>(w.pick(0, static_cast<int>(alphabet.size()) - 1))];
    }
    return t;
}

}  // namespace

Expected chooseSystem(World& w) {
    // Entry 0 stands before the 25 system colours, so entry i shows system colour i - 1.
    const int i = w.pick(0, 25);
    w.note("choose list entry " + std::to_string(i));
    // A system entry loads its colour; the entry shown and entry 0 keep the channels.
    Expected e{
        .colour = i > 0 && i != w.list() ? w.sysColour(i - 1) : w.col(), .list = i, .listFocused = true};
    // The click comes after the expectation is built, because w.col() and w.list() read the live
    // form.
    w.f->cmbSys.userSelect(i);
    return e;
}

Expected clickSwatch(World& w) {
    w.note("click the swatch");
    Expected e{.colour = w.col(), .list = 0};
    w.f->picLook.userClick();
    return e;
}

Expected copyLabel(World& w) {
    const int i = w.pick(0, 2);
    // The button is only passed to the press and the release; the expected outcome is the same for
    // each.
    const auto button = static_cast<int16_t>(std::array{1, 2, 4}[static_cast<size_t>(w.pick(0, 2))]);
    const bool locked = w.chance(0.05);
    const bool other = w.chance(0.2);
    w.note("copy label " + std::to_string(i) + " button " + std::to_string(button) +
           (locked ? " (clipboard held)" : "") + (other ? " (a picture on the clipboard)" : ""));
    if (other) {
        // Leaves a format other than text in place, so a copy that adds its text without clearing
        // the clipboard is caught.
        w.plat.clipText.reset();
        w.plat.clipHasOther = true;
    }
    // A held clipboard is left alone (and beeps); otherwise it holds the label's text only.
    Expected e;
    if (locked) {
        e.beeps = 1;
        // The text is taken before the press, as what must survive it. The other formats stay
        // unset and so are not judged.
        e.clipboard = Expected::Clipboard{w.plat.clipText, std::nullopt};
    } else {
        e.clipboard = Expected::Clipboard{w.f->CopyText[static_cast<size_t>(i)], false};
    }
    w.plat.clipLocked = locked;
    w.f->lblCopy[static_cast<size_t>(i)].userMouseDown(button, 0, 10, 10);
    // Every rule holds while the button is down, the label showing its colours exchanged.
    Expected held = e;
    // Set on the copy only: e is judged after the release, when no label is down any more.
    held.moment.pressedCopy = i;
    // This has to run between press and release. Beeps are counted from the start of the event, so
    // the one beep of a held clipboard satisfies both this check and the later one.
    e.during = check(w, held);
    w.f->lblCopy[static_cast<size_t>(i)].userMouseUp(button, 0, 10, 10);
    w.plat.clipLocked = false;
    e.clipboard.reset();  // checked while held
    return e;
}

Expected paste(World& w) {
    // What the clipboard holds, and what pasting it must give when that is known.
    std::optional<Rgb> want;
    int wantList = 0;
    bool fails = false;
    std::string what;
    // Drops a picture left by an earlier event, so that the branch below alone decides what is on
    // the clipboard.
    w.plat.clipHasOther = false;
    // Out of 100 draws, 20 paste the program's own copy text, 35 a known notation, 38 junk, 4 a
    // clipboard without text and 3 a locked one.
    const int r = w.pick(0, 99);
    // Blanks around a text must not change its result, so the expectations below ignore them.
    auto spaced = [&w](std::u16string t) {
        if (w.chance(0.2)) t = u"  " + t + u" ";
        return t;
    };
    if (r < 20) {
        const auto i = static_cast<size_t>(w.pick(0, 2));
        std::u16string t = w.f->CopyText[i];
        if (i == 1 && w.chance(0.3)) t += u"&";
        w.plat.clipText = spaced(t);
        // In SysMode the text of label 1 must bring back the list entry as well as the colour.
        // This relies on an entry above 0 being chosen, since entry 0 would index colour -1.
        if (i == 1 && w.f->SysMode) {
            wantList = w.list();
            want = w.sysColour(wantList - 1);
        } else {
            want = w.col();
        }
        what = "paste the copy text " + std::to_string(i);
    } else if (r < 55) {
        const Rgb c{w.pick(0, 255), w.pick(0, 255), w.pick(0, 255)};
        const int32_t packed = PackColor(c.r, c.g, c.b);
        const int form = w.pick(0, 6);
        std::u16string t;
        // Holds for the forms built from c; the last three cases replace it with their own colour.
        want = c;
        switch (form) {
            case 0:
                t = RgbForm(c.r, c.g, c.b);
                if (w.chance(0.3)) t[0] = u'r';
                break;
            case 1:
                t = HexForm(c.r, c.g, c.b);
                if (w.chance(0.3)) t[1] = u'h';
                if (w.chance(0.3)) t += u"&";
                break;
            case 2:
                // Red is the low byte: {1, 2, 3} is 1 + 2 * 256 + 3 * 65536 = 197121.
                t = DecText(int64_t{packed});
                break;
            case 3: {
                t = HtmlForm(c.r, c.g, c.b);
                if (w.chance(0.5))
                    for (char16_t& ch : t)
                        if (ch >= u'A' && ch <= u'F') ch = static_cast<char16_t>(ch - u'A' + u'a');
                break;
            }
            case 4: {
                const int n = w.pick(0, 15);
                t = (w.chance(0.5) ? u"QBColor(" : u"qbcolor(") + DecText(int64_t{n}) + u")";
                want = tableColour(n);
                break;
            }
            case 5: {
                static const char16_t* words[] = {u"vbBlack", u"vbBlue",    u"vbGreen",  u"vbCyan",
                                                  u"VBRED",   u"vbmagenta", u"vbYellow", u"vbWhite"};
                // Pairs with words by position, so both must keep the same order: vbYellow is at
                // 6, giving entry 14 and {255, 255, 0}.
                static const int table[] = {0, 9, 10, 11, 12, 13, 14, 15};
                const int wd = w.pick(0, 7);
                t = words[wd];
                want = tableColour(table[wd]);
                break;
            }
            default: {
                const int n = w.pick(0, 24);
                t = SysCodeText(n);
                want = w.sysColour(n);
                // The only notation here that also selects a list entry: code 24 must select entry
                // 25.
                wantList = n + 1;
            }
        }
        w.plat.clipText = spaced(t);
        what = "paste " + show(*w.plat.clipText);
    } else if (r < 93) {
        w.plat.clipText = randomJunk(w);
        // Junk can run to 50,001 characters, so the trace gets only the first 60.
        what = "paste junk " + (w.plat.clipText->size() > 60 ? show(w.plat.clipText->substr(0, 60)) + "..."
                                                             : show(*w.plat.clipText));
    } else if (r < 97) {
        w.plat.clipText.reset();
        w.plat.clipHasOther = w.chance(0.5);
        fails = true;
        what =
            w.plat.clipHasOther ? "paste with a picture on the clipboard" : "paste with an empty clipboard";
    } else {
        // The text is valid on purpose: if the lock were ignored, the colour would turn to {1, 2,
        // 3} and the check would see it.
        w.plat.clipText = RgbForm(1, 2, 3);
        w.plat.clipLocked = true;
        fails = true;
        what = "paste while another program holds the clipboard";
    }
    w.note(what);
    // A known notation gives its colour without a word; a failed paste changes nothing and
    // says "対応している形式ではありません。"; junk may do either.
    Expected e;
    if (want) {
        e.colour = want;
        e.list = wantList;
    } else if (fails) {
        e.colour = w.col();
        e.list = w.list();
        // Exactly one message. With a known colour the default of {0, 0} stays and allows none.
        e.messages = {1, 1};
    } else {
        // Colour and list stay unset, so only the message count and the general rules judge junk.
        e.messages = {0, 1};
    }
    w.f->cmdPaste.userClick();
    // Released here so that the lock does not reach the next event.
    w.plat.clipLocked = false;
    return e;
}

}  // namespace reliability
