// Where the windows stand on a Wayland desktop, and which window keeps the keyboard.
//
// A Wayland client may not place its top-level windows, yet the design puts the palette
// against the main window's right edge and the dialogs over their owner. The view
// therefore opens through Xwayland wherever the session has it: KWin and Mutter place
// an X11 window where it asks to be, and keep its minimised state. Sway centres every
// floating window whatever it asks, so there the view asks sway itself, over its IPC
// socket, to move each window it shows to the place the program gave it.
//
// Every compositor lets a click on the owner of a modal window raise and focus the
// owner, which takes no input while the modal window is shown: the modal window is
// raised and activated again, so that it stays on top and keeps the keyboard.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QWidget;
class QWindow;

namespace view {

class QtPlatform;

// The session is a Wayland one (WAYLAND_DISPLAY or XDG_SESSION_TYPE says so), also
// for a program that talks to it through Xwayland.
bool waylandSession();

// Before the application is made: in a Wayland session with Xwayland (DISPLAY set),
// the X11 platform plugin, unless the user chose one (QT_QPA_PLATFORM, -platform).
void choosePlatform(int argc, char** argv);

// Where the compositor makes activation requests of X11 clients a mere hint (sway),
// asks it directly to activate the shown top-level window `top`.
void askCompositorToActivate(const QWidget* top);

// A window's place as sway's layout tree has it, in layout coordinates: the outer
// rectangle (title bar and borders included) and the client area.
struct SwayPlace {
    QRect outer, client;
};

// Finds the X11 window `xid` in a sway layout tree (the JSON of GET_TREE).
std::optional<SwayPlace> findInSwayTree(const QByteArray& treeJson, unsigned long xid);

// The sway commands that move a floating window from `client` to `wanted` (client
// areas), as relative moves, which need no knowledge of sway's frame.
QString swayMoveCommand(unsigned long xid, QRect client, QPoint wanted);

// Installed on the application by the Qt platform: places every top-level window the
// program shows where the program put it (on sway), and gives the keyboard back to the
// modal window when its owner is activated.
class WindowKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    explicit WindowKeeper(QtPlatform& platform);
    ~WindowKeeper() override;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Pending {
        QPointer<QWidget> window;
        QPoint client;  // where the program put the client area
        int tries;
    };
    void placeLater();
    void placePending();
    void noteFrames();
    void focusChanged(QWindow* now);
    // A window of the program was activated; while a modal window is shown and `w` is
    // none of its own, the modal window is raised and activated again.
    void ownerActivated(const QWidget* w);

    QtPlatform& platform_;
    QString swaySocket_;  // empty where sway does not run the session
    // Elsewhere in a Wayland session, the X11 frame extents tell an unframed window.
    bool framesByExtents_ = false;
    std::vector<Pending> pending_;
    bool timerRunning_ = false;
    bool refocusing_ = false;
};

}  // namespace view
