#include "qt/session_end.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app/frmColor.h"
#include "forms/text.h"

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

// At an end of session nobody is there to answer a message: a save that fails says so
// on standard error and in the system log, with the file's path.
void logUnsaved(const std::u16string& path) {
    const std::string line = "velmora: the favourites could not be saved to " + forms::toUtf8(path);
    std::fprintf(stderr, "%s\n", line.c_str());
    ::syslog(LOG_USER | LOG_ERR, "%s", line.c_str());
}

// The save of an end of session: quiet, to the file the program loaded.
std::optional<std::u16string> quietSave(frmColor& f) {
    if (!f.loaded() || f.oKini != 1) return std::nullopt;
    std::optional<std::u16string> failed;
    try {
        failed = f.WriteFavorites();
    } catch (const std::exception&) {
        failed = forms::fromUtf8(f.favPath);
    }
    if (failed) logUnsaved(*failed);
    return failed;
}

// The toolkit ends the process with exit() when the display connection breaks, from
// inside the event loop. Closing windows there would talk to the dead display; the
// favourites are plain data and a file, so they are saved, quietly; a failure ends the
// program with status 1.
void saveAtExit() {
    frmColor* f = running;
    running = nullptr;
    if (f && quietSave(*f)) std::_Exit(1);
}

}  // namespace

// The shut-down of an end of session, once: any screen pick's grab released, the quiet
// save, then the main window's ordinary shut-down without its save. True when the save
// failed.
bool SessionEnd::shutDownQuietly() {
    ending_ = true;
    running = nullptr;
    forms::platform().endScreenPick();
    const bool failed = quietSave(main_).has_value();
    main_.oKini = 0;  // saved, or said to have failed: the shut-down does not try again
    try {
        if (main_.loaded()) main_.unload();
    } catch (const std::exception&) {
    }
    return failed;
}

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

    // The session manager asks for the data first and may still cancel the log-out: the
    // favourites are saved then, and the window stays. Its final request quits the
    // event loop; whatever quits it, the main window's shut-down runs before it ends.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            if (!ending_ && quietSave(main_)) main_.favUnsaved = forms::fromUtf8(main_.favPath);
        });
        connect(gui, &QCoreApplication::aboutToQuit, this, [this] {
            if (!ending_ && main_.loaded() && shutDownQuietly()) std::_Exit(1);
        });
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
    if (ending_) return;  // the shut-down runs once, however often it is asked for
    // A close by the user whose save failed and whose message waits: nobody will answer
    // it now. The file is as it was; the log says which one.
    if (main_.favUnsaved) {
        ending_ = true;
        running = nullptr;
        forms::platform().endScreenPick();
        logUnsaved(*main_.favUnsaved);
        std::_Exit(1);
    }
    QCoreApplication::exit(shutDownQuietly() ? 1 : 0);
}

}  // namespace view
