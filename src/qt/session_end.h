// SessionEnd: the program's shut-down for every way a session can end it besides its own
// close commands. SIGTERM, SIGHUP and SIGINT (log-out, system shut-down, a closed
// terminal, Ctrl+C) and the session manager's end of session close the main window the
// ordinary way from the event loop, with the favourites saved quietly (nobody is there to
// answer a message: a failure goes to standard error and the system log), and the
// program exits 0, or 1 when the save failed. When the display connection is lost the
// toolkit exits at once; the favourites are still saved then, the same way.
#pragma once

#include <QObject>

class QSocketNotifier;
class frmColor;

namespace view {

class SessionEnd : public QObject {
public:
    // Lives while the event loop runs; `main` is the loaded main window.
    explicit SessionEnd(frmColor& main);
    ~SessionEnd() override;

    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // The main window's shut-down, once, then the event loop ends: status 0, or 1 when
    // the favourites could not be saved (standard error and the system log say where).
    void endSession();

private:
    void signalArrived();

    frmColor& main_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace view
