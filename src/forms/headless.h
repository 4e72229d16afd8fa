// A platform without a display, for tests and benchmarks: an in-memory clipboard,
// recorded message boxes and beeps, the classic system colours (changeable, to stand
// for a change of the desktop's scheme), a fixed 1024 x 768 screen and a program folder
// that the test chooses. Modal forms run a handler the test supplies.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/platform.h"

namespace forms {

class HeadlessPlatform : public Platform {
public:
    struct Message {
        std::u16string text, caption;
        Icon icon;
    };

    HeadlessPlatform();

    void clipboardClear() override;
    void clipboardSetText(const std::u16string& text) override;
    bool clipboardHasText() override;
    std::u16string clipboardText() override;
    void messageBox(const std::u16string& text, const std::u16string& caption, Icon icon) override;
    void beep() override { ++beeps; }
    Colour sysColour(int n) override;
    std::pair<int, int> screenSizeTwips() override { return {1024 * kTwipsPerPixel, 768 * kTwipsPerPixel}; }
    std::string programFolder() override { return folder; }
    std::string rewriteCopyFolder() override { return copies; }
    void doEvents() override { ++doEventsCalls; }
    void formLoaded(Form&) override {}
    void formUnloaded(Form&) override {}
    void runModal(Form& form) override;
    std::u16string screenPickUnavailable() override { return pickUnavailable; }
    // Hands the pick to onPick (the test plays the user); unset, the user cancels.
    void pickScreenColour(std::function<void(Colour)> picked) override {
        ++picks;
        if (onPick) onPick(picked);
    }

    // The clipboard: a text, or something that is not text (a picture), or nothing.
    std::optional<std::u16string> clipText;
    bool clipHasOther = false;
    bool clipLocked = false;  // another program holds it: every call fails

    std::vector<Message> messages;
    // What reportQuietly wrote (a failure at an end of session).
    std::vector<std::u16string> reports;
    // Runs while a message box is shown (the user has not yet pressed OK).
    std::function<void(const Message&)> onMessage;
    int beeps = 0;
    int doEventsCalls = 0;
    std::array<Colour, kSysColourCount> sysColours;
    std::string folder = ".";
    std::string copies;  // the folder for the copy of a rewrite in place; empty: none

    // Runs while a form is shown modally; it must hide or unload the form (by clicking
    // a button, closing it...). Unset: the user closes the form at once.
    std::function<void(Form&)> onModal;

    // The screen pick: why it cannot be made (empty: it can), how often one was started,
    // and what the user does with it.
    std::u16string pickUnavailable;
    int picks = 0;
    std::function<void(const std::function<void(Colour)>&)> onPick;
    int pickEnds = 0;  // endScreenPick calls
    void endScreenPick() override { ++pickEnds; }

    // The folders openFolder was asked to show, and its answer.
    std::vector<std::string> openedFolders;
    bool opensFolders = true;
    bool openFolder(const std::string& folder) override {
        openedFolders.push_back(folder);
        return opensFolders;
    }
    std::u16string noFolders;  // openFolderUnavailable's answer
    std::u16string openFolderUnavailable() override { return noFolders; }

    // The file dialogs: each one asked is recorded (save: true for the save dialog), and
    // onFileDialog plays the user; unset, the user cancels.
    struct AskedFile {
        bool save;
        FileDialog dialog;
    };
    std::vector<AskedFile> fileDialogs;
    std::function<std::optional<std::string>(const AskedFile&)> onFileDialog;
    std::optional<std::string> askSaveFile(const FileDialog& d) override { return askFile(true, d); }
    std::optional<std::string> askOpenFile(const FileDialog& d) override { return askFile(false, d); }

private:
    std::optional<std::string> askFile(bool save, const FileDialog& d) {
        fileDialogs.push_back({save, d});
        return onFileDialog ? onFileDialog(fileDialogs.back()) : std::nullopt;
    }

protected:
    void writeReport(const std::u16string& text) override { reports.push_back(text); }
};

}  // namespace forms
