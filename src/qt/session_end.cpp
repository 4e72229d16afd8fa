#include "qt/session_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "app/frmColor.h"
#include "forms/platform.h"

namespace view {
namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// The self-pipe: the handler only writes one byte; the event loop reads it and does the
// work. -1 while no SessionEnd is listening.
int pipeRead = -1;
volatile std::sig_atomic_t pipeWrite = -1;

extern "C" void onSignal(int sig) {
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    if (pipeWrite >= 0) {
        const ssize_t n = ::write(pipeWrite, &b, 1);  // a full pipe has a byte waiting already
        static_cast<void>(n);
    }
    errno = saved;
}

// The main window while the event loop runs, for the save at a lost display.
frmColor* running = nullptr;

// The toolkit ends the process with exit() when the display connection breaks, from
// inside the event loop. Closing windows there would talk to the dead display; the
// favourites are plain data and a file, so they are saved to the file the program
// loaded, quietly (nobody can answer a message): a failure is reported with its path and
// ends the program with status 1.
void saveAtExit() {
    frmColor* f = running;
    running = nullptr;
    if (!f || !f->loaded() || f->oKini != 1) return;
    try {
        f->SaveFavoritesQuietly();
    } catch (const std::exception&) {
    }
    if (forms::platform().failedQuietly()) std::_Exit(1);
}

}  // namespace

SessionEnd::SessionEnd(frmColor& main) : main_(main) {
    static const bool atExitSet = std::atexit(saveAtExit) == 0;
    if (atExitSet) running = &main_;

    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        pipeRead = fds[0];
        pipeWrite = fds[1];
        notifier_ = new QSocketNotifier(pipeRead, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &SessionEnd::signalArrived);
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int s : kSignals) sigaction(s, &sa, nullptr);
    }

    // The session manager asks for the data first; the session's end is a close of the
    // main window for that reason, favourites save included, and the program then ends.
    // Its final request quits the event loop; whatever quits it, the main window's
    // shut-down runs before it ends.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { endSession(); });
        connect(gui, &QCoreApplication::aboutToQuit, this, [this] { main_.EndSession(); });
    }
}

SessionEnd::~SessionEnd() {
    running = nullptr;
    if (notifier_) {
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        for (int s : kSignals) sigaction(s, &sa, nullptr);
        const int w = pipeWrite;
        pipeWrite = -1;
        ::close(w);
        ::close(pipeRead);
        pipeRead = -1;
    }
}

void SessionEnd::signalArrived() {
    unsigned char buf[16];
    while (::read(pipeRead, buf, sizeof buf) > 0) {
    }
    endSession();
}

void SessionEnd::endSession() {
    // The main window closes for the session's end (its shut-down runs once, however
    // often this is asked for); every event loop then ends, a failure message that waits
    // for nobody included, with status 1 when the favourites could not be saved.
    running = nullptr;
    main_.EndSession();
    QCoreApplication::exit(forms::platform().failedQuietly() ? 1 : 0);
}

}  // namespace view
