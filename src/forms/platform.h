// The platform services the program uses, behind one small interface: the clipboard,
// the message box, the beep, the current system colours, the screen, the program's
// folder, the window loop and modality. The Qt view implements it for the desktop
// (src/qt) and HeadlessPlatform (headless.h) for tests. Also: the packed colour type,
// the resolution of system colour codes, and the event dispatcher that absorbs
// failures.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace forms {

class Form;

// A packed colour, 0x00BBGGRR, or 0x800000nn for system colour n.
using Colour = int32_t;

constexpr int kTwipsPerPixel = 15;
constexpr int kSysColourCount = 25;

inline bool isSysColour(Colour c) { return (static_cast<uint32_t>(c) & 0xFFFFFF00u) == 0x80000000u; }

// The classic Windows colour scheme's value of system colour n (0..24), the colours of
// the standard scheme shipped with the classic desktop. Out-of-range n gives black.
Colour classicSysColour(int n);

class Platform {
public:
    enum class Icon { None, Exclamation, Information, Critical };

    virtual ~Platform() = default;

    // Clipboard. Each may throw Failure(InvalidCall) when the clipboard cannot be opened.
    virtual void clipboardClear() = 0;
    virtual void clipboardSetText(const std::u16string& text) = 0;
    virtual bool clipboardHasText() = 0;
    virtual std::u16string clipboardText() = 0;

    // A message box with one OK button; blocks until it is closed.
    virtual void messageBox(const std::u16string& text, const std::u16string& caption, Icon icon) = 0;

    // The desktop's file dialogs, modal over the active window. Each returns the file the
    // user chose (a UTF-8 path), or nothing when the user cancelled. The save dialog asks
    // before an existing file is replaced and adds `extension` to a name typed without
    // one; the open dialog offers only existing files. A platform without dialogs
    // answers nothing.
    struct FileDialog {
        std::u16string title;
        std::u16string filterName;  // what the filter offers, with its pattern: "... (*.gpl)"
        std::u16string extension;   // without the dot: "gpl"
        std::u16string fileName;    // the name the save dialog offers
    };
    virtual std::optional<std::string> askSaveFile(const FileDialog& dialog) {
        (void)dialog;
        return std::nullopt;
    }
    virtual std::optional<std::string> askOpenFile(const FileDialog& dialog) {
        (void)dialog;
        return std::nullopt;
    }

    // A failure at an end of session, when nobody is there to answer a message: written
    // where it can be read later (writeReport), and the program is to end with status 1
    // (failedQuietly).
    void reportQuietly(const std::u16string& text) {
        failedQuietly_ = true;
        writeReport(text);
    }
    bool failedQuietly() const { return failedQuietly_; }
    virtual void beep() = 0;

    // Current value of system colour n (0..24) as a plain packed colour.
    virtual Colour sysColour(int n) = 0;

    // Screen size in twips.
    virtual std::pair<int, int> screenSizeTwips() = 0;

    // The folder that holds the program's executable, without a trailing separator
    // unless it is the root (UTF-8 path).
    virtual std::string programFolder() = 0;

    // The folder that holds the settings file (UTF-8 path, in the form of
    // programFolder); the program folder unless the platform keeps settings elsewhere.
    virtual std::string settingsFolder() { return programFolder(); }

    // Called before the settings file is written: makes settingsFolder() when it is
    // missing. Failure(FileError) when it cannot be made.
    virtual void makeSettingsFolder() {}

    // A folder of the user's own, apart from settingsFolder(), where a rewrite of the
    // settings file in place keeps a copy of the new contents until it is done (made when
    // needed); empty when there is none.
    virtual std::string rewriteCopyFolder() { return {}; }

    // The program's title (setAppTitle), the caption of a message box that has none of
    // its own.
    std::u16string appTitle() const;

    // Lets pending window events run once.
    virtual void doEvents() = 0;

    // A form was loaded or unloaded: the view creates or destroys its window.
    virtual void formLoaded(Form& form) = 0;
    virtual void formUnloaded(Form& form) = 0;

    // Runs while `form` is shown modally; returns once it is hidden or unloaded.
    virtual void runModal(Form& form) = 0;

    // Taking a colour from anywhere on the screen. Empty when a pick can be made here;
    // otherwise why not, in words for the user.
    // A platform with no pick of its own gives the program's text (setNoScreenPickText).
    virtual std::u16string screenPickUnavailable();
    // Starts a pick and returns at once. `picked` runs later with the plain packed colour
    // the user took; it never runs when the user cancels or the pick cannot be made.
    virtual void pickScreenColour(std::function<void(Colour)> picked) { (void)picked; }
    // Ends a pick under way as a cancel, releasing any grab of the pointer and the
    // keyboard it holds (the program is ending).
    virtual void endScreenPick() {}

    // Shows the folder `folder` (UTF-8 path) in the desktop's file manager, handed over as
    // one argument, never through a shell. Returns at once; false when no file manager
    // could be asked (the folder is missing, or nothing opens folders here).
    virtual bool openFolder(const std::string& folder) {
        (void)folder;
        return false;
    }
    // Empty where folders can be shown; otherwise why not, in words for the user (a web
    // page has no folders: its settings file lives in the browser).
    virtual std::u16string openFolderUnavailable() { return {}; }

protected:
    // Where reportQuietly writes: standard error, one line after the program's title; a
    // platform with a system log writes there too.
    virtual void writeReport(const std::u16string& text);

private:
    bool failedQuietly_ = false;
};

// The platform in use. setPlatform is called once by main() or by a test fixture.
Platform& platform();
void setPlatform(Platform* p);

// The program's title, given by the program (this layer has no name of its own).
void setAppTitle(std::u16string title);

// Why no colour can be taken from the screen where the platform has no way to, in words
// for the user, given by the program (this layer has no words of its own).
void setNoScreenPickText(std::u16string text);

// A plain packed colour for c: system codes become the system colour's current value.
Colour resolveColour(Colour c);

// Delivers one user event to its handler. A failure that no handler trapped ends here:
// a beep, and the program goes on with its state as the handler left it.
template <class F>
void deliver(F&& handler) {
    try {
        handler();
    } catch (const std::exception&) {
        platform().beep();
    }
}

}  // namespace forms
