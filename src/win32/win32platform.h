// Win32Platform: the forms layer's platform services on Windows, over plain Win32 and
// GDI. The clipboard is Windows' own (Unicode text), the message box and the beep are
// MessageBoxW and MessageBeep, the system colours are GetSysColor's, and the program
// folder is the executable's. It owns the windows: each loaded form gets a FormWin,
// unloading the first (main) form ends the message loop, and a modal run is a nested
// message loop that lasts while the form is shown.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/platform.h"

namespace win32 {

class FormWin;
class ScreenPick;

class Win32Platform : public forms::Platform {
public:
    // The program folder is the executable's folder.
    Win32Platform();
    // For tests: a program folder of the caller's choice (UTF-8).
    explicit Win32Platform(std::string programFolder);
    ~Win32Platform() override;

    void clipboardClear() override;
    void clipboardSetText(const std::u16string& text) override;
    bool clipboardHasText() override;
    std::u16string clipboardText() override;
    void messageBox(const std::u16string& text, const std::u16string& caption, Icon icon) override;
    // The common file dialogs (file_dialogs.cpp).
    std::optional<std::string> askSaveFile(const FileDialog& dialog) override;
    std::optional<std::string> askOpenFile(const FileDialog& dialog) override;
    void beep() override;
    forms::Colour sysColour(int n) override;
    std::pair<int, int> screenSizeTwips() override;
    std::string programFolder() override;
    std::string rewriteCopyFolder() override;
    void doEvents() override;
    void formLoaded(forms::Form& form) override;
    void formUnloaded(forms::Form& form) override;
    void runModal(forms::Form& form) override;
    // The screen is read through GDI, which every desktop allows.
    std::u16string screenPickUnavailable() override { return {}; }
    void pickScreenColour(std::function<void(forms::Colour)> picked) override;
    // The pick under way, for tests; nullptr before the first.
    ScreenPick* screenPick() const { return pick_.get(); }
    // The folder opened by the shell (Explorer), its path handed over as the one file to
    // open, no command line.
    bool openFolder(const std::string& folder) override;

    // The message loop of the program; returns the exit code once the main form is gone.
    int run();

    FormWin* window(const forms::Form& form) const;
    // The program's main form (the first loaded), while it is loaded.
    const forms::Form* mainForm() const { return main_; }
    // The desktop's colour scheme changed: everything that shows a colour repaints.
    void sysColoursChanged();

    // Keys for the forms layer to route (and Alt with a letter for the access keys);
    // true when the message was taken.
    bool preTranslate(MSG& msg);

    // Work that waits until no message is waiting (a window shown and painted): the
    // windows' idle() runs then (or at the end of a doEvents), once for each call of this.
    void askIdle() { idleAsked_ = true; }

protected:
    void writeReport(const std::u16string& text) override;

private:
    HWND mainWindow() const;
    // The idle work asked for: now, or only if no message waits.
    void runIdle();
    void idleIfQuiet();
    std::map<const forms::Form*, std::unique_ptr<FormWin>> windows_;
    std::vector<std::unique_ptr<FormWin>> graveyard_;  // unloaded, deleted from the loop
    const forms::Form* main_ = nullptr;
    bool quit_ = false;
    bool idleAsked_ = false;
    std::string folder_;
    std::unique_ptr<ScreenPick> pick_;
};

}  // namespace win32
