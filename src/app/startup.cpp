// Start-up and shut-down of the program: the main window's Load and QueryUnload, and
// the two quit commands.
#include "app/frmColor.h"
#include "forms/gdi.h"

void frmColor::Form_Load() {
    // Any failure ends start-up quietly; the window stays with what was set so far.
    try {
        show();
        forms::platform().doEvents();
        LoadPalette();
        LoadDialog();
        // The memory surface the palette's field is drawn into, compatible with the field;
        // made only once both windows have loaded.
        hBMP = forms::CreateCompatibleBitmap(PaletteFieldDC(), 127, 127);
        hDestDC = forms::CreateCompatibleDC(PaletteFieldDC());
        forms::SelectObject(hDestDC, hBMP);
        CopyText = {u"RGB(0,0,0)", u"&H00000000", u"#000000"};
        ForeStr = u"&H00FFFFC0";
        BackStr = u"&H00000000";
        cmbSys.setListIndex(0);
        if (readsFavorites) LoadFavorites();
    } catch (const std::exception&) {
    }
}

void frmColor::Form_QueryUnload(int16_t& /*cancel*/, int16_t reason) {
    // Every step is attempted, whatever the one before it did; the close is never
    // cancelled.
    auto attempt = [](auto&& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    // A screen pick under way holds the pointer and the keyboard: let them go first.
    attempt([&] { forms::platform().endScreenPick(); });
    attempt([&] {
        // At an end of session nobody is there to answer a message.
        if (oKini == 1) reason == kBySession ? SaveFavoritesQuietly() : SaveFavorites();
    });
    attempt([&] { forms::DeleteDC(hDestDC); });
    attempt([&] { forms::DeleteObject(hBMP); });
    attempt([&] { UnloadPalette(); });
    attempt([&] { UnloadDialog(); });
    attempt([&] { UnloadHsl(); });
    attempt([&] { UnloadAbout(); });
}

bool frmColor::EndSession() {
    if (userEndSession()) return true;
    // Asked while the shut-down runs (the forms layer runs it once): that can only be from
    // the nested loop of its failure message, which nobody will answer now.
    if (loaded() && favUnsaved && !forms::platform().failedQuietly())
        forms::platform().reportQuietly(u"お気に入りを保存できませんでした。\n" + *favUnsaved);
    return false;
}

void frmColor::cmdEnd_Click() { unload(); }

void frmColor::mnuEditEnd_Click() { unload(); }
