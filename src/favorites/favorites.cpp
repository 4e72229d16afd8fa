// frmColor's favourites: read from the settings file into the two menu-item arrays at
// start-up, added, chosen into the editor, offered for deletion, and written back at
// shut-down. The arrays' captions are the only list of favourites there is.
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/frmColor.h"
#include "color/colortext.h"
#include "favorites/favlist.h"
#include "favorites/frmDel.h"
#include "favorites/ini.h"
#include "forms/profile.h"
#include "forms/text.h"

namespace {

using favlist::kMaxFavorites;
constexpr std::u16string_view kSection = u"Favorites";

// The favourites of the settings file at `path` into `out` (none unless it was read),
// and how reading it went.
forms::profile::FileState ReadFavoritesFile(const std::string& path, forms::TextList& out) {
    favlist::Gather gather;
    const forms::profile::FileState state = ini::VisitSection(
        path, kSection, [&](std::string_view name, std::string_view value) { gather.add(name, value); });
    out = gather.takeList();
    if (state != forms::profile::FileState::Read) out.clear();
    return state;
}

}  // namespace

void frmColor::LoadDialog() { Del->load(); }

void frmColor::UnloadDialog() { Del->unload(); }

void frmColor::LoadFavorites() {
    favPath = ini::IniPathBytes();
    {
        // Read under the save lock, so that no other copy's save is half done; a rewrite
        // in place that a kill cut off is finished first. A lock another copy keeps too
        // long is not waited for: the file is read as it is.
        forms::profile::SaveLock lock(favPath);
        const bool whole = lock.state() == forms::profile::SaveLock::State::Busy ||
                           forms::profile::FinishRewrite(favPath, ini::CopyFolder());
        favFile = ReadFavoritesFile(favPath, favRead);
        if (!whole) {
            favFile = forms::profile::FileState::Unreadable;
            favRead.clear();
        }
    }
    // Both arrays take the whole list at once, captions and all.
    mnuFavSelList.loadMany(Kaz + 1, favRead.text(), favRead.ends());
    mnuFavDelList.loadMany(Kaz + 1, favRead.text(), favRead.ends());
    Kaz = static_cast<int16_t>(Kaz + favRead.size());
    if (Kaz > 0) {
        mnuFavSelList[0].setVisible(false);
        mnuFavDelList[0].setVisible(false);
    }
}

std::optional<std::u16string> frmColor::WriteFavorites() {
    if (oKini != 1) return std::nullopt;
    // The file the load read; the path rule only when the load never ran.
    const std::string path = favPath.empty() ? ini::IniPathBytes() : favPath;
    const std::u16string failed = forms::fromUtf8(path);
    // A file whose favourites could not be read is never replaced: the save would lose
    // them.
    if (favFile == forms::profile::FileState::Unreadable) return failed;
    // This copy's favourites, the arrays' captions copied once into one list.
    forms::TextList own;
    {
        size_t units = 0;
        for (int n = 1; n <= Kaz; ++n) units += mnuFavSelList.caption(n).size();  // int: Kaz may be 32767
        own.reserve(static_cast<size_t>(Kaz), units);
        for (int n = 1; n <= Kaz; ++n) own.push_back(mnuFavSelList.caption(n));
    }
    // The new file replaces the old one in one step, or not at all: the user never ends
    // up with fewer favourites than the file held, and is told when the save failed.
    try {
        forms::platform().makeSettingsFolder();
        const std::string copies = ini::CopyFolder();
        // One save at a time among copies of the program; under the lock the file is read
        // again, so that what another copy added since this one read it is kept. A lock
        // that does not come within its limit fails the save rather than freeze the
        // program. The lock goes before anything is said to the user.
        forms::profile::SaveLock lock(path);
        if (lock.state() == forms::profile::SaveLock::State::Busy ||
            !forms::profile::FinishRewrite(path, copies))
            return failed;
        forms::TextList now;
        const forms::profile::FileState nowState = ReadFavoritesFile(path, now);
        std::optional<forms::TextList> list =
            favlist::ToSave(favFile, favRead, std::move(own), nowState, now);
        if (!list) return failed;
        ini::ReplaceNumbered(path, kSection, favlist::kKeyStart, *list, copies);
        // What the file now holds.
        favFile = forms::profile::FileState::Read;
        favRead = std::move(*list);
    } catch (const std::exception&) {
        return failed;
    }
    return std::nullopt;
}

namespace {

std::u16string UnsavedText(const std::u16string& path) {
    return u"お気に入りを保存できませんでした。\n" + path;
}

}  // namespace

void frmColor::SaveFavorites() {
    favUnsaved = WriteFavorites();
    if (favUnsaved)
        forms::platform().messageBox(UnsavedText(*favUnsaved), forms::platform().appTitle(),
                                     forms::Platform::Icon::Exclamation);
}

void frmColor::SaveFavoritesQuietly() {
    favUnsaved = WriteFavorites();
    if (favUnsaved) forms::platform().reportQuietly(UnsavedText(*favUnsaved));
}

void frmColor::mnuFavAdd_Click() {
    if (Kaz == kMaxFavorites) {
        forms::platform().beep();
        return;
    }
    ++Kaz;
    mnuFavSelList.load(Kaz);
    mnuFavDelList.load(Kaz);
    mnuFavSelList.setCaption(Kaz, CopyText[0]);
    mnuFavDelList.setCaption(Kaz, CopyText[0]);
    mnuFavSelList.setVisible(0, false);
    mnuFavSelList.setVisible(Kaz, true);
    mnuFavDelList.setVisible(0, false);
    mnuFavDelList.setVisible(Kaz, true);
    oKini = 1;
}

void frmColor::mnuFavSelList_Click(int16_t index) {
    if (index == 0) return;
    const std::u16string caption(mnuFavSelList.caption(index));
    // A text from an edited file may hold parts a channel box refuses; judge all three
    // before the first box is written, so that such a favourite changes nothing.
    bool fits = true;
    try {
        const auto parts = SplitRgbParts(caption);
        fits = std::all_of(parts.begin(), parts.end(),
                           [](const std::u16string& p) { return ChannelBoxTakes(p); });
    } catch (const forms::Failure&) {
        fits = false;
    }
    if (!fits) {
        ShowNotAColour();
        return;
    }
    SplitRgb(caption, true);
    cmbSys.setListIndex(0);
    ColToPal(0);
}

void frmColor::mnuFavDelList_Click(int16_t index) {
    if (index == 0) return;
    Lindex = index;
    const std::u16string caption(mnuFavDelList.caption(index));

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
