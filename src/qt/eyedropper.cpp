#include "qt/eyedropper.h"

#include <QCursor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "color/colortext.h"
#include "qt/convert.h"
#include "qt/qtplatform.h"

namespace view {

namespace {

constexpr int kLoupeSide = forms::loupe::kSide;         // the enlarged pixels, 88
constexpr int kTextHeight = forms::loupe::kTextHeight;  // the #RRGGBB line under them

QString htmlOf(QColor c) { return qstr(HtmlForm(c.red(), c.green(), c.blue())); }

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

QImage magnify(const QImage& source) {
    const QImage cells =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    std::vector<forms::Colour> packed(static_cast<size_t>(kLoupeCells) * kLoupeCells);
    for (int y = 0; y < kLoupeCells; ++y)
        for (int x = 0; x < kLoupeCells; ++x) {
            const QRgb c = cells.pixel(x, y);
            packed[static_cast<size_t>(y) * kLoupeCells + static_cast<size_t>(x)] =
                qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
        }
    const std::vector<forms::Colour> big = forms::loupe::magnify(packed);
    QImage out(kLoupeSide, kLoupeSide, QImage::Format_RGB32);
    for (int y = 0; y < kLoupeSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < kLoupeSide; ++x) {
            const auto v =
                static_cast<uint32_t>(big[static_cast<size_t>(y) * kLoupeSide + static_cast<size_t>(x)]);
            line[x] = qRgb(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                           static_cast<int>((v >> 16) & 0xFF));
        }
    }
    return out;
}

QImage grabAround(QPoint p) {
    QImage cells(kLoupeCells, kLoupeCells, QImage::Format_RGB32);
    cells.fill(Qt::black);
    const QRect want(p.x() - kLoupeCells / 2, p.y() - kLoupeCells / 2, kLoupeCells, kLoupeCells);
    QPainter painter(&cells);
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        const QRect part = want & g;
        if (part.isEmpty()) continue;
        const QPixmap shot =
            s->grabWindow(0, part.x() - g.x(), part.y() - g.y(), part.width(), part.height());
        if (shot.isNull()) continue;
        QImage img = shot.toImage();
        // A screen with a scale factor grabs device pixels: one logical pixel each.
        if (img.size() != part.size()) img = img.scaled(part.size());
        painter.drawImage(part.topLeft() - want.topLeft(), img);
    }
    return cells;
}

// ---- Magnifier ----

Magnifier::Magnifier() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("magnifier"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setFixedSize(kLoupeSide + 2, kLoupeSide + 2 + kTextHeight);
    QFont f = font();
    f.setFamily(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::Monospace);
    setFont(f);
}

QPoint Magnifier::placeFor(QPoint p, QSize size, QRect screen) {
    const forms::loupe::Point at =
        forms::loupe::placeFor({p.x(), p.y()}, size.width(), size.height(),
                               {screen.x(), screen.y(), screen.width(), screen.height()});
    return {at.x, at.y};
}

void Magnifier::showAt(QPoint pointer, const QImage& cells) {
    zoomed_ = magnify(cells);
    centre_ = cells.pixelColor(kLoupeCells / 2, kLoupeCells / 2);
    QScreen* s = QGuiApplication::screenAt(pointer);
    if (!s) s = QGuiApplication::primaryScreen();
    const QPoint at = placeFor(pointer, size(), s ? s->geometry() : QRect(pointer, size()));
    if (pos() != at) move(at);
    update();
}

void Magnifier::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(1, 1, zoomed_);
    p.setPen(Qt::white);
    p.drawText(QRect(1, kLoupeSide + 1, kLoupeSide, kTextHeight), Qt::AlignCenter, htmlOf(centre_));
}

void Magnifier::mouseMoveEvent(QMouseEvent* e) {
    if (onMove) onMove(e->globalPosition().toPoint());
}

void Magnifier::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (onPress) onPress(e->button(), e->globalPosition().toPoint());
}

void Magnifier::keyPressEvent(QKeyEvent* e) {
    e->accept();
    if (e->key() == Qt::Key_Escape && onCancelKey) onCancelKey();
}

// ---- ScreenPicker ----

ScreenPicker::ScreenPicker(QObject* parent) : QObject(parent) {}
ScreenPicker::~ScreenPicker() = default;

void ScreenPicker::start(Done done) {
    if (active()) return;
    done_ = std::move(done);
    if (!loupe_) {
        loupe_ = std::make_unique<Magnifier>();
        loupe_->onMove = [this](QPoint g) { moveTo(g); };
        loupe_->onPress = [this](Qt::MouseButton b, QPoint g) {
            if (b == Qt::LeftButton)
                finish(true, g);
            else if (b == Qt::RightButton)
                finish(false);
        };
        loupe_->onCancelKey = [this] { finish(false); };
    }
    moveTo(QCursor::pos());
    loupe_->show();
    loupe_->raise();
    grabWhenShown(100);
}

// The window system grants a grab only to a window on the screen: wait until the
// magnifier is exposed (for a second at most, then try anyway).
void ScreenPicker::grabWhenShown(int tries) {
    if (!active() || !loupe_) return;
    QWindow* w = loupe_->windowHandle();
    if ((w && w->isExposed()) || tries <= 0) {
        loupe_->grabMouse(Qt::CrossCursor);
        loupe_->grabKeyboard();
        return;
    }
    QTimer::singleShot(10, this, [this, tries] { grabWhenShown(tries - 1); });
}

void ScreenPicker::moveTo(QPoint global) {
    if (loupe_) loupe_->showAt(global, grabAround(global));
}

void ScreenPicker::finish(bool take, QPoint global) {
    if (!active()) return;
    QColor picked;
    if (take) picked = grabAround(global).pixelColor(kLoupeCells / 2, kLoupeCells / 2);
    if (loupe_) {
        loupe_->releaseKeyboard();
        loupe_->releaseMouse();
        loupe_->hide();
    }
    Done done = std::move(done_);
    done_ = nullptr;
    if (take && done) done(picked);
}

// ---- PortalPicker ----

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

PortalPicker::PortalPicker(QObject* parent) : QObject(parent) {}

QString PortalPicker::unavailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("セッションバスに接続できないため、画面から色を取れません。");
    QDBusConnectionInterface* iface = bus.interface();
    if (iface && iface->isServiceRegistered(kPortalService)) return {};
    // The portal may also start on the first call.
    const QDBusMessage names = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    if (names.type() == QDBusMessage::ReplyMessage && !names.arguments().isEmpty() &&
        names.arguments().first().toStringList().contains(kPortalService))
        return {};
    return QStringLiteral(
        "デスクトップのポータル (org.freedesktop.portal.Screenshot) がないため、画面から色を取れません。");
}

void PortalPicker::start(Done done) {
    if (active()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    done_ = std::move(done);
    // The request's object path follows from our bus name and the token, so the answer
    // is listened for before the call is made (it may come before the call's reply).
    const QString token = QStringLiteral("velmora%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    path_ = kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    bus.connect(QString(), path_, kRequest, QStringLiteral("Response"), this,
                SLOT(response(uint, QVariantMap)));

    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenshot, QStringLiteral("PickColor"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            stopListening();
            done_ = nullptr;
            return;
        }
        // An older portal makes up its own path.
        const QString handle = reply.value().path();
        if (active() && handle != path_) {
            stopListening();
            path_ = handle;
            QDBusConnection::sessionBus().connect(QString(), path_, kRequest, QStringLiteral("Response"),
                                                  this, SLOT(response(uint, QVariantMap)));
        }
    });
}

void PortalPicker::stopListening() {
    if (path_.isEmpty()) return;
    QDBusConnection::sessionBus().disconnect(QString(), path_, kRequest, QStringLiteral("Response"), this,
                                             SLOT(response(uint, QVariantMap)));
    path_.clear();
}

void PortalPicker::response(uint code, const QVariantMap& results) {
    stopListening();
    Done done = std::move(done_);
    done_ = nullptr;
    // 0 is success; 1 the user cancelled, 2 anything else.
    if (code != 0 || !done || !results.contains(QStringLiteral("color"))) return;
    const QDBusArgument arg = results.value(QStringLiteral("color")).value<QDBusArgument>();
    double r = 0, g = 0, b = 0;
    arg.beginStructure();
    arg >> r >> g >> b;
    arg.endStructure();
    auto channel = [](double v) { return qBound(0, static_cast<int>(v * 255.0 + 0.5), 255); };
    done(QColor(channel(r), channel(g), channel(b)));
}

// ---- the platform's pick ----

std::u16string QtPlatform::screenPickUnavailable() {
    if (onWayland()) return u16str(PortalPicker::unavailable());
    if (!QGuiApplication::primaryScreen()) return u"画面が見つからないため、色を取れません。";
    return {};
}

void QtPlatform::pickScreenColour(std::function<void(forms::Colour)> picked) {
    auto done = [picked = std::move(picked)](QColor c) {
        picked(c.red() + 256 * c.green() + 65536 * c.blue());
    };
    if (onWayland()) {
        auto* p = findChild<PortalPicker*>();
        if (!p) p = new PortalPicker(this);
        p->start(std::move(done));
        return;
    }
    screenPicker().start(std::move(done));
}

void QtPlatform::endScreenPick() {
    if (auto* p = findChild<ScreenPicker*>(); p && p->active()) p->finish(false);
}

ScreenPicker& QtPlatform::screenPicker() {
    auto* p = findChild<ScreenPicker*>();
    if (!p) p = new ScreenPicker(this);
    return *p;
}

}  // namespace view
