// WebPlatform: the forms layer's platform services in the browser's own terms. The
// clipboard is the asynchronous Clipboard API (and the text of the page's paste events
// where reading it is refused), the beep a short WebAudio tone, the system colours the
// CSS system-colour keywords as the page resolves them, the settings file the bytes of
// velmora.ini kept in the page's storage (copied into the module's memory file system at
// start, so the settings code reads and writes a file as on any POSIX system, and back
// after every input that wrote it), and the eyedropper the browser's EyeDropper where
// there is one.
//
// The page must never block: a modal form and a message box wait by sleeping (Asyncify),
// which hands control back to the browser; the input that comes meanwhile is queued by
// the page and handled here, in order, between the sleeps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/platform.h"

namespace web {

class WebPlatform : public forms::Platform {
public:
    // The folder of the module's memory file system that holds velmora.ini.
    static constexpr const char* kFolder = "/velmora";

    WebPlatform();

    void clipboardClear() override;
    void clipboardSetText(const std::u16string& text) override;
    bool clipboardHasText() override;
    std::u16string clipboardText() override;
    void messageBox(const std::u16string& text, const std::u16string& caption, Icon icon) override;
    void beep() override;
    forms::Colour sysColour(int n) override;
    std::pair<int, int> screenSizeTwips() override;
    std::string programFolder() override { return kFolder; }
    void doEvents() override;
    void formLoaded(forms::Form& form) override;
    void formUnloaded(forms::Form& form) override;
    void runModal(forms::Form& form) override;
    // The file dialogs: a file to save is written in the memory file system and handed
    // to the browser as a download once written; a file to open is the one the user
    // chose in the browser's file chooser, copied into the memory file system.
    std::optional<std::string> askSaveFile(const FileDialog& dialog) override;
    std::optional<std::string> askOpenFile(const FileDialog& dialog) override;
    std::u16string screenPickUnavailable() override;
    // A page has no folder to show: its settings file is kept by the browser.
    std::u16string openFolderUnavailable() override;
    void pickScreenColour(std::function<void(forms::Colour)> picked) override;
    void endScreenPick() override;

    // The settings file's bytes to the page's storage, when they changed since the last
    // time (or the file went); and a file written for saving, to the browser's downloads.
    void syncSettings();

protected:
    void writeReport(const std::u16string& text) override;

private:
    // What the clipboard held at the last read within the same input, so that a
    // handler's question and its read see one text.
    bool readClipboard(std::u16string& text);
    struct FileState {
        bool present = false;
        long long size = 0, mtime = 0, inode = 0;
        std::vector<unsigned char> bytes;
    };
    FileState settings_;
    std::string pendingDownload_;  // the path askSaveFile gave, until its file is written
    bool pickUnder_ = false;
};

}  // namespace web
