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

// The keys the load can ask for: "no." and a number 1 to 32767 without leading zeros,
// as the keys No.1, No.2, ... fold. Only these are kept while the file is read.
bool numberedKey(std::string_view folded) {
    if (folded.size() < 4 || folded.size() > 8 || folded.substr(0, 3) != "no." || folded[3] == '0')
        return false;
    long n = 0;
    for (const char c : folded.substr(3)) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return n <= kMaxFavorites;
}

// The favourites of a read section by the load's rule: the values of No.1, No.2, ... up
// to the first empty one, those that begin with "RGB" in any letter case.
std::vector<std::u16string> favoritesIn(const ini::SectionValues& file) {
    std::vector<std::u16string> out;
    for (int16_t n = 1;; ++n) {
        std::u16string v = file.value(keyOf(n));
        if (v.empty()) break;
        if (looksLikeRgb(v)) out.push_back(std::move(v));
        // Key numbers end with the 16-bit counter; Kaz cannot pass it either.
        if (n == kMaxFavorites) break;
    }
    return out;
}

// What `now` holds beyond `before`, counting equal texts one by one, in `now`'s order.
std::vector<std::u16string> additions(const std::vector<std::u16string>& now,
                                      const std::vector<std::u16string>& before) {
    std::vector<std::u16string> rest = before, out;
    for (const auto& v : now) {
        if (auto it = std::find(rest.begin(), rest.end(), v); it != rest.end())
            rest.erase(it);
        else
            out.push_back(v);
    }
    return out;
}

}  // namespace

void frmColor::LoadFavorites() {
    const ini::SectionValues file = ini::ReadSection(ini::IniPathBytes(), kSection, numberedKey);
    favFile = file.state;
    favRead = favoritesIn(file);
    for (const std::u16string& v : favRead) {
        ++Kaz;
        mnuFavSelList.load(Kaz);
        mnuFavDelList.load(Kaz);
        mnuFavSelList[Kaz].setCaption(v);
        mnuFavDelList[Kaz].setCaption(v);
    }
    if (Kaz > 0) {
        mnuFavSelList[0].setVisible(false);
        mnuFavDelList[0].setVisible(false);
    }
}

void frmColor::SaveFavorites() {
    if (oKini != 1) return;
    const auto tell = [] {
        forms::platform().messageBox(u"お気に入りを保存できませんでした。\n" + ini::IniPath(),
                                     forms::platform().appTitle(), forms::Platform::Icon::Exclamation);
    };
    // A file whose favourites could not be read is never replaced: the save would lose
    // them.
    if (favFile == forms::profile::FileState::Unreadable) {
        tell();
        return;
    }
    std::vector<std::u16string> list;
    list.reserve(static_cast<size_t>(Kaz));
    for (int16_t n = 1; n <= Kaz; ++n) list.push_back(mnuFavSelList[n].caption());
    // The new file replaces the old one in one step, or not at all: the user never ends
    // up with fewer favourites than the file held, and is told when the save failed.
    try {
        const std::string path = ini::IniPathBytes();
        // One save at a time among copies of the program; under the lock the file is read
        // again, and what another copy added since this one read it comes after this
        // copy's own (what this copy deleted stays deleted).
        forms::profile::SaveLock lock(path);
        const ini::SectionValues now = ini::ReadSection(path, kSection, numberedKey);
        if (now.state == forms::profile::FileState::Unreadable) {
            tell();
            return;
        }
        for (auto& v : additions(favoritesIn(now), favRead))
            if (list.size() < static_cast<size_t>(kMaxFavorites)) list.push_back(std::move(v));
        std::vector<std::pair<std::u16string, std::u16string>> entries;
        entries.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            entries.emplace_back(keyOf(static_cast<int16_t>(i + 1)), list[i]);
        ini::ReplaceIni(path, kSection, entries);
        favFile = forms::profile::FileState::Read;
        favRead = std::move(list);
    } catch (const std::exception&) {
        tell();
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
