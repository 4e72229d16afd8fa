// SessionEnd: the program's shut-down for every way a session can end it besides its own
// close commands. SIGTERM, SIGHUP and SIGINT (log-out, system shut-down, a closed
// terminal, Ctrl+C) and the session manager's end of session close the main window the
// ordinary way, favourites save included, from the event loop, and the program exits 0.
// When the display connection is lost the toolkit exits at once; the favourites are
// still saved then.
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

    // The main window's shut-down, once, then the event loop ends with status 0.
    void endSession();

private:
    void signalArrived();

    frmColor& main_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace view
