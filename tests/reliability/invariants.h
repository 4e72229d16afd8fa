// The rules that must hold between any two user events, whatever came before: the
// channel boxes, Col and every view built from it agree; the system-colour state, the
// sample text's colours, the palette and both favourites menus are consistent. The soak
// checks them after every event and the fuzz targets after start-up and shut-down.
//
// Each check returns one line per broken rule (empty when all hold), so a caller can
// print them with the seed and the events that led there. Header-only and free of
// GoogleTest, so libFuzzer targets can use it too.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/frmColor.h"
#include "color/colortext.h"
#include "favorites/frmDel.h"
#include "forms/failure.h"
#include "forms/gdi.h"
#include "forms/platform.h"
#include "forms/text.h"
#include "palette/frmPal.h"

namespace reliability {

using Problems = std::vector<std::string>;

inline std::string show(std::u16string_view t) { return "\"" + forms::toUtf8(t) + "\""; }

inline std::string hex(int32_t v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) s += digits[(static_cast<uint32_t>(v) >> shift) & 0xF];
    return s;
}

// The channel value a settled box text stands for: a number that begins with a digit
// (leading zeros, a fraction or trailing blanks allowed: a pasted RGB(0136,2.5,7 ,0)
// leaves "0136", "2.5" and "7 "), rounded halves to even; more than 255 counts as 1000;
// -1 for a text no box takes, and for the empty text, which no box keeps.
inline int decimalValue(std::u16string_view t) {
    if (t.empty() || !ChannelBoxTakes(t)) return -1;
    if (TextToReal(t) > 255) return 1000;
    return TextToInt(t);
}

// The favourites as the menus hold them: the captions of mnuFavSelList(1..Kaz).
inline std::vector<std::u16string> favoriteCaptions(const frmColor& f) {
    std::vector<std::u16string> out;
    for (int i = 1; i <= f.Kaz && f.mnuFavSelList.exists(i); ++i) out.push_back(f.mnuFavSelList[i].caption());
    return out;
}

// Both arrays hold exactly items 0..Kaz with equal captions; items 1..Kaz are visible
// and item 0 is visible exactly while there is no favourite.
inline Problems favoriteProblems(const frmColor& f) {
    Problems p;
    const int kaz = f.Kaz;
    if (kaz < 0) p.push_back("Kaz is negative: " + std::to_string(kaz));
    if (f.oKini != 0 && f.oKini != 1) p.push_back("oKini is " + std::to_string(f.oKini));
    const forms::MenuArray* arrays[2] = {&f.mnuFavSelList, &f.mnuFavDelList};
    const char* names[2] = {"mnuFavSelList", "mnuFavDelList"};
    for (int a = 0; a < 2; ++a) {
        const forms::MenuArray& m = *arrays[a];
        if (m.size() != kaz + 1)
            p.push_back(std::string(names[a]) + " has " + std::to_string(m.size()) + " slots for Kaz " +
                        std::to_string(kaz));
        for (int i = 0; i <= kaz; ++i) {
            if (!m.exists(i)) {
                p.push_back(std::string(names[a]) + "(" + std::to_string(i) + ") is missing");
                continue;
            }
            const bool wantVisible = i > 0 || kaz == 0;
            if (m[i].visible() != wantVisible)
                p.push_back(std::string(names[a]) + "(" + std::to_string(i) + ") visible is " +
                            (m[i].visible() ? "true" : "false") + " with Kaz " + std::to_string(kaz));
        }
    }
    for (int i = 0; i <= kaz; ++i) {
        if (!f.mnuFavSelList.exists(i) || !f.mnuFavDelList.exists(i)) continue;
        if (f.mnuFavSelList[i].caption() != f.mnuFavDelList[i].caption())
            p.push_back("favourite " + std::to_string(i) + " differs between the menus: " +
                        show(f.mnuFavSelList[i].caption()) + " / " + show(f.mnuFavDelList[i].caption()));
    }
    if (f.mnuFavSelList.exists(0) && f.mnuFavSelList[0].caption() != u"キャンセル(&C)")
        p.push_back("placeholder caption is " + show(f.mnuFavSelList[0].caption()));
    return p;
}

// What the checker is told about the moment: a copy label held down shows its colours
// exchanged, and no other form is shown modally between events.
struct Moment {
    int pressedCopy = -1;  // the copy label with a button held on it, or -1
};

// Every rule of the main window, the palette and the favourites menus.
inline Problems stateProblems(const frmColor& f, const Moment& now = {}) {
    Problems p;
    auto bad = [&p](std::string s) { p.push_back(std::move(s)); };

    // Channel boxes and Col, the bars and their tooltips.
    bool channelsOk = true;
    for (size_t k = 0; k < 3; ++k) {
        const std::u16string& t = f.txtCol[k].text();
        const int v = decimalValue(t);
        if (v < 0 || v > 255) {
            bad("txtCol(" + std::to_string(k) + ") holds " + show(t));
            channelsOk = false;
            continue;
        }
        if (f.Col[k] != v) {
            bad("Col(" + std::to_string(k) + ") is " + std::to_string(f.Col[k]) + " but its box holds " +
                show(t));
            channelsOk = false;
        }
        if (f.lblCol[k].toolTip() != Hex2(f.Col[k]))
            bad("bar " + std::to_string(k) + " tooltip " + show(f.lblCol[k].toolTip()) + " for Col " +
                std::to_string(f.Col[k]));
        // The bar's box covers pixel columns 0..Col-1.
        const forms::Surface& img = f.picCol[k].image();
        const forms::Colour back = forms::resolveColour(f.picCol[k].backColor());
        const int c = f.Col[k];
        if (c < img.width() && img.pixel(c, img.height() / 2) != back)
            bad("bar " + std::to_string(k) + " drawn beyond its value " + std::to_string(c));
        if (c > 0 && img.pixel(c - 1, img.height() / 2) == back)
            bad("bar " + std::to_string(k) + " not drawn up to its value " + std::to_string(c));
    }
    if (!channelsOk) return p;  // the rest is built from Col

    const int r = f.Col[0], g = f.Col[1], b = f.Col[2];
    const forms::Colour packed = PackColor(r, g, b);

    // System-colour state and the list.
    const int li = f.cmbSys.listIndex();
    if (li < 0 || li > 25) bad("cmbSys shows entry " + std::to_string(li));
    if (f.SysMode != (li > 0))
        bad(std::string("SysMode is ") + (f.SysMode ? "on" : "off") + " with list entry " +
            std::to_string(li));
    if (f.SysMode && li > 0 && f.SysCode != SysCodeText(li - 1))
        bad("SysCode " + show(f.SysCode) + " for list entry " + std::to_string(li));

    // The clipboard texts and the labels that show them.
    const std::u16string want[3] = {RgbForm(r, g, b), f.SysMode ? f.SysCode : HexForm(r, g, b),
                                    HtmlForm(r, g, b)};
    for (size_t i = 0; i < 3; ++i) {
        if (f.CopyText[i] != want[i])
            bad("CopyText(" + std::to_string(i) + ") is " + show(f.CopyText[i]) + ", want " + show(want[i]));
        if (f.lblCopy[i].caption() != f.CopyText[i])
            bad("lblCopy(" + std::to_string(i) + ") shows " + show(f.lblCopy[i].caption()) + " for " +
                show(f.CopyText[i]));
        const bool pressed = now.pressedCopy == static_cast<int>(i);
        const forms::Colour wantBack = pressed ? 0x00FFFFC0 : 0, wantFore = pressed ? 0 : 0x00FFFFC0;
        if (f.lblCopy[i].backColor() != wantBack || f.lblCopy[i].foreColor() != wantFore)
            bad("lblCopy(" + std::to_string(i) + ") colours " + hex(f.lblCopy[i].foreColor()) + " on " +
                hex(f.lblCopy[i].backColor()) + (pressed ? " while pressed" : " while released"));
    }

    // The swatch shows the channels' colour (after a repeated resolution it may still
    // hold the system code that paints the same colour).
    if (forms::resolveColour(f.picLook.backColor()) != packed)
        bad("swatch colour " + hex(f.picLook.backColor()) + " for " + hex(packed));
    if (forms::GetPixel(f.picLook.hDC(), 0, 0) != packed)
        bad("swatch pixel " + hex(forms::GetPixel(f.picLook.hDC(), 0, 0)) + " for " + hex(packed));

    // The sample text: one target, which shows the colour and whose stored text is the
    // &H label's; the other stored text stays readable (a &H form or a system code).
    if (f.optSel[0].value() == f.optSel[1].value()) bad("both or neither sample target selected");
    const bool fore = f.optSel[0].value();
    const forms::Colour target = fore ? f.txtLook.foreColor() : f.txtLook.backColor();
    if (forms::resolveColour(target) != packed)
        bad(std::string("sample ") + (fore ? "fore" : "back") + " colour " + hex(target) + " for " +
            hex(packed));
    const std::u16string& targetStr = fore ? f.ForeStr : f.BackStr;
    const std::u16string& otherStr = fore ? f.BackStr : f.ForeStr;
    if (targetStr != f.CopyText[1])
        bad(std::string(fore ? "ForeStr " : "BackStr ") + show(targetStr) + " differs from the &H label " +
            show(f.CopyText[1]));
    try {
        (void)TextToLong(otherStr);
        if (otherStr.size() != 10 || otherStr.substr(0, 2) != u"&H")
            throw forms::Failure(forms::Failure::Kind::TypeMismatch, "");
    } catch (const forms::Failure&) {
        bad(std::string(fore ? "BackStr " : "ForeStr ") + show(otherStr) + " is no &H form");
    }

    // The palette.
    if (f.Pal) {
        const frmPal& pal = *f.Pal;
        if (pal.Kosa < 0 || pal.Kosa > 255) bad("Kosa is " + std::to_string(pal.Kosa));
        int selected = 0, fixed = -1;
        for (int k = 0; k < 3; ++k)
            if (pal.optChk[static_cast<size_t>(k)].value()) {
                ++selected;
                if (fixed < 0) fixed = k;
            }
        if (selected != 1) bad(std::to_string(selected) + " palette options selected");
        if (fixed >= 0) {
            static const char16_t* captions[3] = {u"Red", u"Green", u"Blue"};
            static const forms::Colour fores[3] = {0x008080FF, 0x0000FF00, 0x00FF8080};
            static const forms::Colour backs[3] = {0x00C0C0FF, 0x00C0FFC0, 0x00FFC0C0};
            const auto k = static_cast<size_t>(fixed);
            if (pal.lblBar.caption() != captions[k] || pal.picBar.foreColor() != fores[k] ||
                pal.picBar.backColor() != backs[k])
                bad("palette bar look " + show(pal.lblBar.caption()) + " for fixed channel " +
                    std::to_string(fixed));
            if (f.mnuVisPal.checked() && pal.chkRefresh.value() == 1 && pal.Kosa != f.Col[k])
                bad("sync is on but Kosa " + std::to_string(pal.Kosa) + " differs from Col(" +
                    std::to_string(fixed) + ") " + std::to_string(f.Col[k]));
        }
        if (pal.isVisible() && !f.mnuVisPal.checked()) bad("palette shown with its menu item unchecked");
        if (f.mnuVisPal.checked() && f.state() == forms::Form::State::Normal && f.isVisible() &&
            !pal.isVisible())
            bad("palette menu item checked but the palette is hidden");
        if (f.state() == forms::Form::State::Minimized && pal.isVisible())
            bad("palette shown while the main window is minimised");
    }
    if (f.Del && f.Del->isVisible()) bad("deletion dialog left shown");

    for (std::string& s : favoriteProblems(f)) p.push_back(std::move(s));
    return p;
}

// The field's pixel (x, y) for the palette's present option and Kosa.
inline forms::Colour fieldColour(const frmPal& pal, int x, int y) {
    const int kosa = pal.Kosa;
    if (pal.optChk[0].value()) return PackColor(kosa, 2 * x, 2 * y);
    if (pal.optChk[1].value()) return PackColor(2 * y, kosa, 2 * x);
    return PackColor(2 * x, 2 * y, kosa);
}

// Once the field has been rendered, it shows the present option and Kosa: every change
// of either renders it again.
inline Problems fieldProblems(const frmPal& pal) {
    Problems p;
    const forms::Surface& img = pal.picPal.image();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{126, 126}, std::pair{63, 17}}) {
        if (img.pixel(x, y) != fieldColour(pal, x, y))
            p.push_back("palette field pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                        hex(img.pixel(x, y)) + ", want " + hex(fieldColour(pal, x, y)) + " for Kosa " +
                        std::to_string(pal.Kosa));
    }
    return p;
}

}  // namespace reliability
