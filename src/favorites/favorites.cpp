// frmColor's favourites: read from the settings file into the two menu-item arrays at
// start-up, added, chosen into the editor, offered for deletion, and written back at
// shut-down. The arrays' captions are the only list of favourites there is.
#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/frmColor.h"
#include "color/colortext.h"
#include "favorites/frmDel.h"
#include "favorites/ini.h"
#include "forms/profile.h"

namespace {

constexpr std::u16string_view kSection = u"Favorites";
// Kaz and the menu-item indexes are 16-bit.
constexpr int16_t kMaxFavorites = 32767;

std::u16string keyOf(int16_t n) { return u"No." + DecText(static_cast<int64_t>(n)); }

// A favourite is a text whose first three characters read "RGB" in any letter case.
bool looksLikeRgb(std::u16string_view v) {
    if (v.size() < 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        char16_t c = v[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != u"RGB"[i]) return false;
    }
    return true;
}

bool allDigits(std::u16string_view s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

void frmColor::LoadDialog() { Del->load(); }

void frmColor::UnloadDialog() { Del->unload(); }

void frmColor::LoadFavorites() {
    // One parse of the file serves every key of the load.
    forms::profile::CachedReads once;
    int16_t n = 1;
    std::u16string v;
    do {
        v = ini::ReadIni(kSection, keyOf(n));
        if (looksLikeRgb(v)) {
            ++Kaz;
            mnuFavSelList.load(Kaz);
            mnuFavDelList.load(Kaz);
            mnuFavSelList[Kaz].setCaption(v);
            mnuFavDelList[Kaz].setCaption(v);
        }
        // Key numbers end with the 16-bit counter; Kaz cannot pass it either.
        if (n == kMaxFavorites) break;
        ++n;
    } while (!v.empty());
    if (Kaz > 0) {
        mnuFavSelList[0].setVisible(false);
        mnuFavDelList[0].setVisible(false);
    }
}

void frmColor::SaveFavorites() {
    if (oKini != 1) return;
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    entries.reserve(static_cast<size_t>(Kaz));
    for (int16_t n = 1; n <= Kaz; ++n) entries.emplace_back(keyOf(n), mnuFavSelList[n].caption());
    // The new file replaces the old one in one step, or not at all: the user never ends
    // up with fewer favourites than the file held, and is told when the save failed.
    try {
        ini::ReplaceIni(kSection, entries);
    } catch (const std::exception&) {
        forms::platform().messageBox(u"お気に入りを保存できませんでした。\n" + ini::IniPath(),
                                     forms::platform().appTitle(), forms::Platform::Icon::Exclamation);
    }
}

void frmColor::mnuFavAdd_Click() {
    if (Kaz == kMaxFavorites) {
        forms::platform().beep();
        return;
    }
    ++Kaz;
    mnuFavSelList.load(Kaz);
    mnuFavDelList.load(Kaz);
    mnuFavSelList[Kaz].setCaption(CopyText[0]);
    mnuFavDelList[Kaz].setCaption(CopyText[0]);
    mnuFavSelList[0].setVisible(false);
    mnuFavSelList[Kaz].setVisible(true);
    mnuFavDelList[0].setVisible(false);
    mnuFavDelList[Kaz].setVisible(true);
    oKini = 1;
}

void frmColor::mnuFavSelList_Click(int16_t index) {
    if (index == 0) return;
    const std::u16string caption = mnuFavSelList[index].caption();
    // A text from an edited file may hold parts a channel box refuses; judge all three
    // before the first box is written, so that such a favourite changes nothing.
    bool fits = true;
    try {
        const auto parts = SplitRgbParts(caption);
        fits = std::all_of(parts.begin(), parts.end(), [](const std::u16string& p) { return allDigits(p); });
    } catch (const forms::Failure&) {
        fits = false;
    }
    if (!fits) {
        forms::platform().messageBox(u"対応している形式ではありません。", forms::platform().appTitle(),
                                     forms::Platform::Icon::Exclamation);
        return;
    }
    SplitRgb(caption, true);
    cmbSys.setListIndex(0);
    ColToPal(0);
}

void frmColor::mnuFavDelList_Click(int16_t index) {
    if (index == 0) return;
    Lindex = index;
    const std::u16string caption = mnuFavDelList[index].caption();

    // The swatch shows the favourite's colour; a malformed text (only an edited file
    // holds one) still opens the dialog, with channels above 255 shown as 255, an empty
    // part as 0 (as choosing it would give) and a neutral swatch when a part is no
    // number at all.
    forms::Colour swatch = static_cast<forms::Colour>(0x8000000F);
    try {
        SplitRgb(caption, false);
        std::array<int32_t, 3> c{};
        for (size_t k = 0; k < 3; ++k) {
            const double v = RgbPart[k].empty() ? 0.0 : TextToReal(RgbPart[k]);
            c[k] = static_cast<int32_t>(std::clamp(RoundWhole(v), 0.0, 255.0));
        }
        swatch = PackColor(c[0], c[1], c[2]);
    } catch (const forms::Failure&) {
    }
    Del->picDel.setBackColor(swatch);
    Del->setCaption(caption);
    forms::platform().beep();
    Del->showModal();
}
