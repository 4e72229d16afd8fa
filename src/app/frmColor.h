// frmColor, the main window: its controls and menus, the colour state it owns, and
// every handler and procedure of the program's main window. The handlers are defined
// in the folder of the subsystem they belong to (app/ the window, start-up, shut-down
// and the update cycle; input/ the system colours and the clipboard; sample/ the
// sample text; palette/ ColToPal; favorites/ the favourites), so a reader finds a
// handler by its subsystem while this class stays the one owner of the state.
//
// Members keep the program's own names. Everything is public: the palette window and
// the deletion dialog reach these members directly, and so do the tests.
// The program (src/program) creates this window with the other two.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/controls.h"
#include "forms/profile.h"
#include "forms/text_list.h"

class frmPal;
class frmDel;
class frmHsl;
class frmAbout;

class frmColor : public forms::Form {
public:
    // The program (src/program) creates the three windows and hands this one the other
    // two; no window constructs another.
    frmColor(frmPal& pal, frmDel& del, frmHsl& hsl);
    ~frmColor() override;

    // ---- controls, in creation (tab) order ----
    forms::Frame fraLook;
    forms::TextBox txtLook;
    forms::Frame fraSel;
    std::array<forms::OptionButton, 2> optSel;
    forms::Frame fraCol;
    std::array<forms::PictureBox, 3> picCol;
    std::array<forms::Label, 3> lblCol;
    std::array<forms::TextBox, 3> txtCol;
    forms::ComboBox cmbSys;
    forms::PictureBox picLook;
    forms::Frame fraCopy;
    std::array<forms::Label, 3> lblCopy;
    forms::CommandButton cmdPaste;
    forms::CommandButton cmdEnd;

    // ---- menus ----
    forms::MenuItem mnuedit, mnuEditSwap, mnuEditFore, mnuEditBack, mnuEditBar, mnuEditCls, mnuEditDefault,
        mnuEditBar2, mnuEditEnd;
    forms::MenuItem mnuVis, mnuVisPal;
    // Additions: the current colour in further notations (a sub-menu of the first edit
    // group), and taking a colour from the screen (the view menu).
    forms::MenuItem mnuEditOther;
    std::array<forms::MenuItem, 7> mnuEditOtherList;
    forms::MenuItem mnuVisPick;
    // Addition: the hue window (HSL, HSV and the sample's contrast), from the view menu.
    forms::MenuItem mnuVisHsl;
    forms::MenuItem mnuFav, mnuFavAdd, mnuFavSel, mnuFavBar, mnuFavDel;
    forms::MenuArray mnuFavSelList, mnuFavDelList;
    // Additions: the favourites written to and read from a palette file.
    forms::MenuItem mnuFavBar2, mnuFavExport, mnuFavImport;
    // Addition: the help menu, with the window "バージョン情報".
    forms::MenuItem mnuHelp, mnuHelpAbout;

    // ---- the other two windows, loaded hidden at start-up ----
    frmPal* const Pal;
    frmDel* const Del;
    frmHsl* const Hsl;  // loaded when first opened
    frmPal& pal() { return *Pal; }
    frmDel& del() { return *Del; }
    // The window "バージョン情報", handed over by the program (none: the command is off).
    frmAbout* About = nullptr;

    // ---- state ----
    std::array<int16_t, 3> Col{};
    std::array<std::u16string, 3> CopyText;
    bool SysMode = false;
    std::u16string SysCode;
    int16_t OldCol = 0;
    std::u16string ForeStr;
    std::u16string BackStr;
    std::array<std::u16string, 3> RgbPart;
    int16_t Kaz = 0;
    int16_t Lindex = 0;
    int16_t oKini = 0;
    // What the favourites load found in the settings file: whether it could be read, and
    // the favourites it held, so that the save never replaces a file it could not read
    // and can tell what another copy of the program added since.
    forms::profile::FileState favFile = forms::profile::FileState::Missing;
    forms::TextList favRead;
    // The settings file the load read (empty before it ran): the one every save writes.
    std::string favPath;
    // Set by a save that failed, before its message shows: the file that was not written.
    std::optional<std::u16string> favUnsaved;
    int32_t hBMP = 0;
    int32_t hDestDC = 0;
    // False for a start-up that leaves the favourites unread (the command line's
    // conversions, which show no menu and save nothing).
    bool readsFavorites = true;

    // ---- start-up and shut-down (app/startup.cpp) ----
    void Form_Load();
    void Form_QueryUnload(int16_t& cancel, int16_t reason);
    // The session ends (a signal, the session manager, the system's shut-down): the close
    // for that reason (Form::userEndSession); true when the window closed. One that comes
    // while the shut-down waits on its failure message reports that failure quietly.
    bool EndSession();
    void cmdEnd_Click();
    void mnuEditEnd_Click();

    // ---- colour text forms that write the boxes (app/colorforms.cpp) ----
    void GetPic(int32_t colour);
    void SplitRgb(std::u16string_view text, bool toBoxes);

    // ---- the update cycle and channel editing (app/update_cycle.cpp) ----
    void txtCol_Change(int k);
    void txtCol_KeyPress(int k, int16_t& keyAscii);
    void txtCol_MouseDown(int k, int16_t button, int16_t shift, float x, float y);
    void txtCol_MouseUp(int k, int16_t button, int16_t shift, float x, float y);
    void lblCol_MouseDown(int k, int16_t button, int16_t shift, float x, float y);
    void lblCol_MouseMove(int k, int16_t button, int16_t shift, float x, float y);
    void BarToCol(int k, float x);
    // Up/Down step a channel box by 1, Page Up/Page Down by 16 (app/channel_keys.cpp).
    void txtCol_KeyDown(int k, int16_t& keyCode, int16_t shift);

    // ---- system colours (input/cmbSys.cpp) ----
    void cmbSys_Click();
    void picLook_Click();
    void LookToCol(std::u16string_view text);

    // ---- clipboard exchange (input/copy.cpp, input/paste.cpp) ----
    void lblCopy_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y);
    void lblCopy_MouseUp(int16_t index, int16_t button, int16_t shift, float x, float y);
    void FlipCopy(int16_t& index);
    void cmdPaste_Click();
    // The message box of a text that is no colour the program reads (input/paste.cpp).
    void ShowNotAColour();
    // The paste's reading of `text`: false when it is in no notation the paste takes
    // (what was written before the refusal stays). The command line's conversions call
    // it directly; the button adds the message.
    bool PasteText(std::u16string_view text);
    // Drag and drop (input/drag_drop.cpp): what a drag out of a copy label or the swatch
    // carries, and a drop onto the window, which pastes what it carries.
    forms::DragData lblCopy_DragStart(int16_t index);
    forms::DragData picLook_DragStart();
    void Form_DragDrop(const forms::DragData& data);
    // The further notations of the current channel values (input/other_forms.cpp):
    // OtherForm(i) is item i's text; opening the sub-menu brings the captions up to date.
    std::u16string OtherForm(int index) const;
    void mnuEditOther_Popup();
    void mnuEditOtherList_Click(int index);

    // ---- the screen pick (input/screen_pick.cpp) ----
    void mnuVis_Popup();
    void mnuVisPick_Click();
    // A colour taken from outside the editor, loaded as a whole colour.
    void PickedColour(forms::Colour colour);

    // ---- sample text (sample/sample.cpp) ----
    void StrToCol(const std::u16string& s);
    void optSel_Click(int16_t index);
    void mnuEditSwap_Click();
    void mnuEditFore_Click();
    void mnuEditBack_Click();
    void mnuEditCls_Click();
    void mnuEditDefault_Click();

    // ---- palette (palette/coltopal.cpp) ----
    void ColToPal(int16_t mode);
    void mnuVisPal_Click();
    void Form_Resize();
    void LoadPalette();               // start-up: the palette window, hidden
    int32_t PaletteFieldDC();         // the device context of the palette's field
    void UnloadPalette();             // shut-down
    void FixedChannelChanged(int k);  // the update cycle's last step for channel k
    void FixRedChannel();             // the reset: red becomes the fixed channel

    // ---- the hue window (hsl/coltohsl.cpp) ----
    void mnuVisHsl_Click();
    void ColToHsl();   // the update cycle's last step: an open hue window follows the colour
    void HslResize();  // minimised and restored with the main window, as the palette
    void UnloadHsl();  // shut-down

    // ---- favourites (favorites/favorites.cpp) ----
    void LoadDialog();     // start-up: the deletion dialog, hidden
    void UnloadDialog();   // shut-down
    void LoadFavorites();  // last step of start-up
    void SaveFavorites();  // second step of shut-down
    // The save without a word to the user, for an end of session with nobody to answer a
    // message: the path of the file that could not be written, or nothing when the save
    // succeeded (or had nothing to do). SaveFavorites is this, then the message.
    std::optional<std::u16string> WriteFavorites();
    // The save of an end of session: WriteFavorites, a failure reported quietly
    // (Platform::reportQuietly) with the file's path.
    void SaveFavoritesQuietly();
    void mnuFavAdd_Click();
    void mnuFavSelList_Click(int16_t index);
    void mnuFavDelList_Click(int16_t index);

    // ---- palette files (favorites/palette_file.cpp) ----
    // What an export or an import came to: whether it was done, and what to tell the
    // user (empty: nothing to say). A refusal changes nothing.
    struct PaletteOutcome {
        bool done = false;
        std::u16string message;
    };
    // Writes every favourite in order to the palette file at `path` (UTF-8), replacing it
    // in one step; the favourites stay as they are.
    PaletteOutcome ExportPalette(const std::string& path);
    // Adds the colours of the palette file at `path` after the favourites, all or none;
    // they are saved as any change of the favourites is (oKini).
    PaletteOutcome ImportPalette(const std::string& path);
    // The menu items: the desktop's file dialog, then the above, its message shown.
    void mnuFavExport_Click();
    void mnuFavImport_Click();
    // ---- the window "バージョン情報" (about/frmAbout.cpp) ----
    void mnuHelpAbout_Click();
    void UnloadAbout();  // shut-down

private:
    void createControls();    // app/layout.cpp
    void describeControls();  // app/accessible.cpp: what a screen reader says
    void wireEvents();        // app/layout.cpp
};
