#include "qt/placement.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef VELMORA_HAVE_XCB
#include <xcb/xcb.h>

#include <memory>
#endif

#include "forms/controls.h"
#include "qt/activate.h"
#include "qt/convert.h"
#include "qt/formwindow.h"
#include "qt/qtplatform.h"

namespace view {

namespace {

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// ---- sway's IPC: "i3-ipc", the payload's length and the message type (host order),
// then the payload; the reply has the same form.

constexpr uint32_t kRunCommand = 0;
constexpr uint32_t kGetTree = 4;
constexpr int kIpcWaitMs = 1500;  // a busy machine may keep sway from answering at once

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool readAll(int fd, char* p, size_t n, std::chrono::steady_clock::time_point deadline) {
    while (n > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return false;
        pollfd pf{fd, POLLIN, 0};
        if (::poll(&pf, 1, static_cast<int>(left)) <= 0) return false;
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// One request on a connection of its own; nothing when sway does not answer in time.
std::optional<QByteArray> swayRequest(const QString& socketPath, uint32_t type, const QByteArray& payload) {
    const QByteArray path = socketPath.toLocal8Bit();
    sockaddr_un addr{};
    if (path.size() >= static_cast<int>(sizeof addr.sun_path)) return std::nullopt;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<QByteArray> answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIpcWaitMs);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
        QByteArray msg("i3-ipc");
        const uint32_t head[2] = {static_cast<uint32_t>(payload.size()), type};
        msg.append(reinterpret_cast<const char*>(head), sizeof head);
        msg.append(payload);
        char reply[14];
        if (writeAll(fd, msg.constData(), static_cast<size_t>(msg.size())) &&
            readAll(fd, reply, sizeof reply, deadline) && std::memcmp(reply, "i3-ipc", 6) == 0) {
            uint32_t len = 0;
            std::memcpy(&len, reply + 6, sizeof len);
            QByteArray body(static_cast<qsizetype>(len), Qt::Uninitialized);
            if (len < (64u << 20) && readAll(fd, body.data(), len, deadline)) answer = body;
        }
    }
    ::close(fd);
    return answer;
}

QRect rectOf(const QJsonValue& v) {
    const QJsonObject o = v.toObject();
    return {o.value(QLatin1String("x")).toInt(), o.value(QLatin1String("y")).toInt(),
            o.value(QLatin1String("width")).toInt(), o.value(QLatin1String("height")).toInt()};
}

std::optional<SwayPlace> findNode(const QJsonObject& node, double xid) {
    if (node.value(QLatin1String("window")).toDouble(-1) == xid) {
        // rect: the container below its title bar; window_rect: the client inside it;
        // deco_rect: the title bar, in layout coordinates for a floating window.
        const QRect rect = rectOf(node.value(QLatin1String("rect")));
        const QRect inner = rectOf(node.value(QLatin1String("window_rect")));
        const QRect deco = rectOf(node.value(QLatin1String("deco_rect")));
        const int top = deco.height() > 0 ? std::min(deco.y(), rect.y()) : rect.y();
        SwayPlace p;
        p.client = QRect(rect.topLeft() + inner.topLeft(), inner.size());
        p.outer = QRect(QPoint(rect.x(), top), QPoint(rect.right(), rect.bottom()));
        return p;
    }
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(key)).toArray()) {
            if (auto found = findNode(child.toObject(), xid)) return found;
        }
    }
    return std::nullopt;
}

// The windows the keeper places: the program's own top-level windows and dialogs, not
// menus, tooltips or the eyedropper's magnifier.
bool placeable(const QWidget* w) {
    if (!w || !w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

#ifdef VELMORA_HAVE_XCB
// The window manager's _NET_FRAME_EXTENTS of `w` (left, right, top, bottom), or
// nothing while it has set none.
std::optional<QMargins> frameExtents(QWidget* w) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    static const char kName[] = "_NET_FRAME_EXTENTS";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(w->winId()), atom->atom,
                                                XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) return std::nullopt;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                    static_cast<int>(v[3]));
}
#endif

constexpr int kPlaceTries = 50;  // sway maps a window within a few frames
constexpr int kPlacePollMs = 20;

}  // namespace

bool waylandSession() {
    if (set("WAYLAND_DISPLAY")) return true;
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return type && std::strcmp(type, "wayland") == 0;
}

void choosePlatform(int argc, char** argv) {
    if (set("QT_QPA_PLATFORM") || !waylandSession() || !set("DISPLAY")) return;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-platform") == 0 || std::strcmp(a, "--platform") == 0 ||
            std::strncmp(a, "-platform=", 10) == 0 || std::strncmp(a, "--platform=", 11) == 0)
            return;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

std::optional<SwayPlace> findInSwayTree(const QByteArray& treeJson, unsigned long xid) {
    const QJsonDocument doc = QJsonDocument::fromJson(treeJson);
    if (!doc.isObject() || xid == 0) return std::nullopt;
    return findNode(doc.object(), static_cast<double>(xid));
}

QString swayMoveCommand(unsigned long xid, QRect client, QPoint wanted) {
    const QPoint d = wanted - client.topLeft();
    QStringList parts;
    if (d.x() != 0)
        parts << QStringLiteral("[id=%1] move %2 %3 px")
                     .arg(xid)
                     .arg(d.x() > 0 ? QStringLiteral("right") : QStringLiteral("left"))
                     .arg(std::abs(d.x()));
    if (d.y() != 0)
        parts << QStringLiteral("[id=%1] move %2 %3 px")
                     .arg(xid)
                     .arg(d.y() > 0 ? QStringLiteral("down") : QStringLiteral("up"))
                     .arg(std::abs(d.y()));
    return parts.join(QStringLiteral("; "));
}

namespace {

// Sway's IPC socket, where sway runs the session and the program is one of its X11
// clients; empty otherwise.
QString swaySocket() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !waylandSession()) return {};
    const char* sock = std::getenv("SWAYSOCK");
    return sock && *sock ? QString::fromLocal8Bit(sock) : QString();
}

}  // namespace

void askCompositorToActivate(const QWidget* top) {
    // Sway turns an X11 client's activation request into an urgency hint, however the
    // request is made: it is asked over its socket.
    const QString sock = swaySocket();
    if (sock.isEmpty() || !top) return;
    swayRequest(sock, kRunCommand,
                QStringLiteral("[id=%1] focus").arg(static_cast<unsigned long>(top->winId())).toUtf8());
}

WindowKeeper::WindowKeeper(QtPlatform& platform)
    : QObject(&platform), platform_(platform), swaySocket_(swaySocket()) {
#ifdef VELMORA_HAVE_XCB
    framesByExtents_ =
        swaySocket_.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb") && waylandSession();
#endif
    qApp->installEventFilter(this);
#ifdef VELMORA_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) qApp->installNativeEventFilter(this);
#endif
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &WindowKeeper::focusChanged);
}

WindowKeeper::~WindowKeeper() {
    if (!qApp) return;
    qApp->removeEventFilter(this);
#ifdef VELMORA_HAVE_XCB
    qApp->removeNativeEventFilter(this);
#endif
}

bool WindowKeeper::eventFilter(QObject* watched, QEvent* e) {
    // A widget is told it was shown to its parent right after its window was asked to
    // map, before any answer of the window system has moved it, and after a dialog has
    // centred itself on its owner: its geometry is then the program's, the place to keep.
    if (e->type() == QEvent::ShowToParent && (!swaySocket_.isEmpty() || framesByExtents_)) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (placeable(w) && (!swaySocket_.isEmpty() || dynamic_cast<FormWindow*>(w))) {
            std::erase_if(pending_, [&](const Pending& p) { return !p.window || p.window == w; });
            pending_.push_back({w, w->geometry().topLeft(), kPlaceTries});
            placeLater();
        }
    }
    return QObject::eventFilter(watched, e);
}

void WindowKeeper::placeLater() {
    if (timerRunning_ || pending_.empty()) return;
    timerRunning_ = true;
    QTimer::singleShot(kPlacePollMs, this, [this] {
        timerRunning_ = false;
        placePending();
    });
}

void WindowKeeper::placePending() {
    if (swaySocket_.isEmpty()) {
        noteFrames();
        return;
    }
    const std::optional<QByteArray> tree = swayRequest(swaySocket_, kGetTree, {});
    if (!tree) {
        // Sway did not answer in time: ask again while the windows have tries left, then
        // leave them where sway put them.
        std::erase_if(pending_, [](Pending& p) { return !p.window || --p.tries <= 0; });
        placeLater();
        return;
    }
    std::vector<Pending> left;
    for (Pending& p : pending_) {
        if (!p.window || !p.window->isVisible()) continue;
        const unsigned long xid = static_cast<unsigned long>(p.window->winId());
        const std::optional<SwayPlace> place = findInSwayTree(*tree, xid);
        if (!place) {
            if (--p.tries > 0) left.push_back(p);
            continue;
        }
        // A message box centres itself on its owner by the toolkit's guess of the
        // frames; sway's frames are known here, so it is centred on them.
        QPoint wanted = p.client;
        QWidget* owner = p.window->parentWidget() ? p.window->parentWidget()->window() : nullptr;
        if (qobject_cast<QDialog*>(p.window) && !dynamic_cast<FormWindow*>(p.window.data()) && owner) {
            if (const auto o = findInSwayTree(*tree, static_cast<unsigned long>(owner->winId()))) {
                const QPoint outer =
                    o->outer.center() - QPoint(place->outer.width() / 2, place->outer.height() / 2);
                wanted = outer + (place->client.topLeft() - place->outer.topLeft());
            }
        }
        p.client = wanted;
        if (place->client.topLeft() != p.client) {
            swayRequest(swaySocket_, kRunCommand, swayMoveCommand(xid, place->client, p.client).toUtf8());
            // Sway finds what lies under the pointer at the place of the window's last
            // frame: a window that draws nothing new after the move would take its
            // clicks at the old place. A fresh frame, drawn once the move is done.
            QTimer::singleShot(kPlacePollMs, p.window, [w = p.window] {
                if (w) w->repaint();
            });
        }
        // The frame sway gives, for the places of windows yet to be shown, and the real
        // outer rectangle of a form's window (the X11 window carries no frame extents).
        const QPoint frame = place->client.topLeft() - place->outer.topLeft();
        platform_.noteFrame(frame.x(), frame.y());
        if (auto* fw = dynamic_cast<FormWindow*>(p.window.data()); fw && fw->form()) {
            const QRect outer = place->outer.translated(p.client - place->client.topLeft());
            fw->form()->viewPlaced(
                {twips(outer.x()), twips(outer.y()), twips(outer.width()), twips(outer.height())});
        }
    }
    pending_ = std::move(left);
    placeLater();
}

void WindowKeeper::noteFrames() {
#ifdef VELMORA_HAVE_XCB
    // A window manager that frames nothing (KWin without a decoration, for one) says so
    // with zero extents, which the toolkit cannot tell from no answer yet: the window's
    // outer rectangle is then its client area.
    std::vector<Pending> left;
    for (Pending& p : pending_) {
        auto* fw = dynamic_cast<FormWindow*>(p.window.data());
        if (!fw || !fw->isVisible() || !fw->form()) continue;
        const std::optional<QMargins> m = frameExtents(fw);
        if (!m) {
            if (--p.tries > 0) left.push_back(p);
            continue;
        }
        if (!m->isNull()) continue;  // a real frame: the window reports it itself
        platform_.noteFrame(0, 0);
        const QRect g = fw->geometry();
        fw->form()->viewPlaced({twips(g.x()), twips(g.y()), twips(g.width()), twips(g.height())});
    }
    pending_ = std::move(left);
    placeLater();
#endif
}

void WindowKeeper::focusChanged(QWindow* now) {
    // The owner of a shown modal window was activated (a click on it): the modal window
    // comes back on top with the keyboard.
    if (!now || now->type() == Qt::Popup || now->type() == Qt::ToolTip) return;
    ownerActivated(QWidget::find(now->winId()));
}

void WindowKeeper::ownerActivated(const QWidget* w) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !w || refocusing_ || !modal->isVisible()) return;
    const QWidget* top = w->window();
    if (top == modal || modal->isAncestorOf(top)) return;
    refocusing_ = true;
    QPointer<QWidget> m = modal;
    QTimer::singleShot(0, this, [this, m] {
        refocusing_ = false;
        if (!m || !m->isVisible() || QApplication::activeModalWidget() != m) return;
        m->raise();
        activateTopLevel(m);
    });
}

bool WindowKeeper::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
#ifdef VELMORA_HAVE_XCB
    // The toolkit sees the focus arrive on a blocked window and passes it on with a focus
    // request that only the X server hears; the compositor has raised and focused the
    // owner, and only an activation request through it brings the modal window back.
    if (type != "xcb_generic_event_t") return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7F) != XCB_FOCUS_IN) return false;
    const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
    if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB) return false;
    if (QWidget* w = QWidget::find(static_cast<WId>(focus->event))) ownerActivated(w);
#else
    (void)type;
    (void)message;
#endif
    return false;
}

}  // namespace view
