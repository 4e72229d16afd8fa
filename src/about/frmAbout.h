// frmAbout, the window "バージョン情報": the program's version, its licence, and the
// settings file the program uses (or where it would make one), with a button that shows
// that file's folder in the desktop's file manager, so that a user who moves from one
// copy of the program to another can find their favourites. The main window shows it
// modally from its help menu; Enter, Esc and the close box close it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "forms/controls.h"

class frmColor;

class frmAbout : public forms::Form {
public:
    explicit frmAbout(frmColor& main);

    frmColor& Main;

    forms::Label lblName;
    forms::Label lblCredit;
    forms::Label lblLicence;
    forms::Label lblFileCaption;
    forms::Label lblFile;
    forms::CommandButton cmdFolder;
    forms::CommandButton cmdClose;

    // Brings the texts up to date with the settings file the program uses, then shows
    // the window modally.
    void ShowAbout();
    void Form_Activate();
    void Form_QueryUnload(int16_t& cancel, int16_t reason);
    void cmdFolder_Click();
    void cmdClose_Click();

    // The settings file's path (UTF-8): the one the favourites were read from, else the
    // one a save would write.
    std::string FilePath() const;
    // The folder that holds it, without the file's name.
    std::string FileFolder() const;
};

// The version the build gives, as `--version` prints it.
std::u16string VersionText();

// `path` broken into lines of at most `columns` columns (a character outside ASCII counts
// two, as the window's fixed-pitch face draws it), each line ending after a folder
// separator where one allows it; a name longer than a line is cut where the line ends.
std::u16string BrokenPath(std::u16string_view path, int columns);
