// QtPlatform: the forms layer's platform services on a Qt desktop. The clipboard, the
// message box and the beep are Qt's; the system colours are the desktop's (syscolours.cpp);
// the program folder is the executable's. Each loaded form gets a window (window_registry.h),
// unloading the first (main) form ends the event loop, and a modal run is a nested
// event loop that lasts while the form is shown. The look is set up in style.cpp.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>

#include "forms/platform.h"
#include "qt/window_registry.h"

class QWidget;

namespace view {

class FormWindow;
class ScreenPicker;

// The current value of system colour n (0..24) on this desktop, read at each call.
forms::Colour desktopSysColour(int n);

// The clipboard's text as `program` prints it (wl-paste on Wayland), waiting at most
// `waitMs`: the windows repaint meanwhile and drop the input made in the wait. Nothing
// when the program fails, finds no text or is still silent when the time is up.
std::optional<std::u16string> readClipboardBy(const QString& program, const QStringList& args, int waitMs);

class QtPlatform : public QObject, public forms::Platform {
public:
    // The program folder is the executable's folder.
    QtPlatform();
    // For tests: a program folder of the caller's choice.
    explicit QtPlatform(std::string programFolder);
    ~QtPlatform() override;

    void clipboardClear() override;
    void clipboardSetText(const std::u16string& text) override;
    bool clipboardHasText() override;
    std::u16string clipboardText() override;
    void messageBox(const std::u16string& text, const std::u16string& caption, Icon icon) override;
    // QFileDialog (file_dialogs.cpp).
    std::optional<std::string> askSaveFile(const FileDialog& dialog) override;
    std::optional<std::string> askOpenFile(const FileDialog& dialog) override;
    void beep() override;
    forms::Colour sysColour(int n) override;
    std::pair<int, int> screenSizeTwips() override;
    std::string programFolder() override;
    // Beside the executable for a copy in a folder the user may write, else the user's
    // configuration folder (forms/location.h); a test's chosen folder holds both.
    std::string settingsFolder() override;
    std::string rewriteCopyFolder() override;
    void makeSettingsFolder() override;
    void doEvents() override;
    void formLoaded(forms::Form& form) override;
    void formUnloaded(forms::Form& form) override;
    void runModal(forms::Form& form) override;
    // The screen pick (eyedropper.cpp): the screens grabbed where they can be read, the
    // desktop portal's picker on Wayland.
    std::u16string screenPickUnavailable() override;
    void endScreenPick() override;
    // The desktop's file manager: xdg-open with the folder as its one argument (elsewhere
    // QDesktopServices).
    bool openFolder(const std::string& folder) override;

protected:
    void writeReport(const std::u16string& text) override;

public:
    void pickScreenColour(std::function<void(forms::Colour)> picked) override;
    ScreenPicker& screenPicker();

    // The window of a loaded form, or nullptr.
    FormWindow* window(const forms::Form& form) const;

    // The frame the window manager puts around a window (border and title, in pixels),
    // as last seen on a shown window; until one has been seen, `side` and `top` stay as
    // given (the form's own estimate). Used to place a window that is not shown yet
    // with its outer frame where the model puts it.
    void noteFrame(int side, int top);
    void frameEstimate(int& side, int& top) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

    // How long a paste waits for the clipboard's owner before it counts as no text.
    static constexpr int kClipboardWaitMs = 1500;

private:
    void init();
    // The desktop's scheme changed (or may have): see eventFilter.
    void schemeChanged();
    bool schemePending_ = false;
    // The clipboard's plain text, or nothing; asked of its owner once. On X the window
    // keeps repainting meanwhile, ignores input and shows the busy pointer.
    std::optional<std::u16string> askClipboard();
    // The window a dialog is modal over: the active one, else the main window.
    QWidget* dialogParent() const;

    std::optional<std::string> folder_;
    WindowRegistry windows_;
    // The answer of the plain-text test, kept for the read that follows it, so that one
    // paste asks the owner once.
    std::optional<std::optional<std::u16string>> clipAnswer_;
    bool askedOwner_ = false;  // the last question went to another program's owner
};

}  // namespace view
