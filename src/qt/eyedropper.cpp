#include "qt/eyedropper.h"

#include <QCursor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "color/colortext.h"
#include "qt/convert.h"
#include "qt/placement.h"
#include "qt/qtplatform.h"

namespace view {

namespace {

constexpr int kLoupeSide = forms::loupe::kSide;         // the enlarged pixels, 88
constexpr int kTextHeight = forms::loupe::kTextHeight;  // the #RRGGBB line under them

QString htmlOf(QColor c) { return qstr(HtmlForm(c.red(), c.green(), c.blue())); }

// The screens cannot be read in a Wayland session, whichever plugin the program uses.
bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || waylandSession();
}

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
        // A screen with a scale factor grabs device pixels: one logical pixel each,
        // drawn as plain pixels.
        if (img.size() != part.size()) img = img.scaled(part.size());
        img.setDevicePixelRatio(1);
        painter.drawImage(part.topLeft() - want.topLeft(), img);
    }
    return cells;
}

// ---- ScreenShot ----

void ScreenShot::take() {
    screens_.clear();
    for (QScreen* s : QGuiApplication::screens()) {
        Screen one;
        one.geometry = s->geometry();
        one.ratio = s->devicePixelRatio();
        one.pixels = s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        one.pixels.setDevicePixelRatio(1);
        screens_.push_back(std::move(one));
    }
}

ScreenShot::Spot ScreenShot::spotAt(QPointF p) const {
    for (size_t i = 0; i < screens_.size(); ++i) {
        const Screen& s = screens_[i];
        if (!QRectF(s.geometry).contains(p)) continue;
        // A pointer's position at a scale factor is the device position divided by it:
        // a hair under a whole number is that whole number.
        const QPointF d = (p - QPointF(s.geometry.topLeft())) * s.ratio;
        const int w = std::max(1, s.pixels.width()), h = std::max(1, s.pixels.height());
        const QPoint px(std::clamp(static_cast<int>(std::floor(d.x() + 1e-6)), 0, w - 1),
                        std::clamp(static_cast<int>(std::floor(d.y() + 1e-6)), 0, h - 1));
        return {static_cast<int>(i), px};
    }
    return {};
}

ScreenShot::Spot ScreenShot::moved(Spot s, int dx, int dy) const {
    if (s.screen < 0) return s;
    const QImage& img = screens_[static_cast<size_t>(s.screen)].pixels;
    s.pixel = QPoint(std::clamp(s.pixel.x() + dx, 0, std::max(0, img.width() - 1)),
                     std::clamp(s.pixel.y() + dy, 0, std::max(0, img.height() - 1)));
    return s;
}

QPointF ScreenShot::pointOf(Spot s) const {
    if (s.screen < 0) return {};
    const Screen& sc = screens_[static_cast<size_t>(s.screen)];
    return QPointF(sc.geometry.topLeft()) + (QPointF(s.pixel) + QPointF(0.5, 0.5)) / sc.ratio;
}

QImage ScreenShot::cellsAround(Spot s) const {
    QImage cells(kLoupeCells, kLoupeCells, QImage::Format_RGB32);
    cells.fill(Qt::black);
    if (s.screen < 0) return cells;
    const QImage& img = screens_[static_cast<size_t>(s.screen)].pixels;
    for (int y = 0; y < kLoupeCells; ++y) {
        const int sy = s.pixel.y() + y - kLoupeCells / 2;
        if (sy < 0 || sy >= img.height()) continue;
        for (int x = 0; x < kLoupeCells; ++x) {
            const int sx = s.pixel.x() + x - kLoupeCells / 2;
            if (sx >= 0 && sx < img.width()) cells.setPixel(x, y, img.pixel(sx, sy));
        }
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
    if (onMove) onMove(e->globalPosition());
}

void Magnifier::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (onPress) onPress(e->button(), e->globalPosition());
}

void Magnifier::keyPressEvent(QKeyEvent* e) {
    e->accept();
    if (onKey) onKey(e->key(), e->modifiers());
}

// ---- ScreenPicker ----

ScreenPicker::ScreenPicker(QObject* parent) : QObject(parent) {}
ScreenPicker::~ScreenPicker() = default;

void ScreenPicker::start(Done done) {
    if (active()) return;
    done_ = std::move(done);
    if (!loupe_) {
        loupe_ = std::make_unique<Magnifier>();
        loupe_->onMove = [this](QPointF g) { moveTo(g); };
        loupe_->onPress = [this](Qt::MouseButton b, QPointF g) {
            if (b == Qt::LeftButton)
                finish(true, g);
            else if (b == Qt::RightButton)
                cancel();
        };
        loupe_->onKey = [this](int k, Qt::KeyboardModifiers m) { return key(k, m); };
    }
    // The screens as they are now, before the magnifier is on them: what it shows and
    // what a click takes are those pixels, wherever it stands and however fast the
    // pointer moves.
    shot_.take();
    moveTo(QCursor::pos());
    loupe_->show();
    loupe_->raise();
    // The pointer's events as the window gets them, before the widget's, which round the
    // position to a whole logical pixel: at a scale factor that is no device pixel.
    if (QWindow* w = loupe_->windowHandle(); w && w != watched_) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = w;
        w->installEventFilter(this);
    }
    grabWhenShown(100);
}

bool ScreenPicker::eventFilter(QObject* watched, QEvent* e) {
    if (watched != watched_ || !active()) return false;
    if (e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonPress) return false;
    auto* m = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseMove) {
        moveTo(m->globalPosition());
    } else if (m->button() == Qt::LeftButton) {
        finish(true, m->globalPosition());
    } else if (m->button() == Qt::RightButton) {
        cancel();
    }
    e->accept();
    return true;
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

void ScreenPicker::moveTo(QPointF global) {
    // The pointer's move that the keys themselves caused is no move of the user's (at
    // a scale factor it lands on a whole logical point, a pixel or so off).
    if (!keyPointer_.isNull() && global.toPoint() == keyPointer_) return;
    keyPointer_ = QPoint();
    show(shot_.spotAt(global));
}

void ScreenPicker::show(ScreenShot::Spot s) {
    spot_ = s;
    if (loupe_) loupe_->showAt(shot_.pointOf(s).toPoint(), shot_.cellsAround(s));
}

bool ScreenPicker::key(int key, Qt::KeyboardModifiers mods) {
    if (!active()) return false;
    const int step = (mods & Qt::ShiftModifier) ? 10 : 1;
    int dx = 0, dy = 0;
    switch (key) {
        case Qt::Key_Left:
            dx = -step;
            break;
        case Qt::Key_Right:
            dx = step;
            break;
        case Qt::Key_Up:
            dy = -step;
            break;
        case Qt::Key_Down:
            dy = step;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            finish(true, shot_.pointOf(spot_));
            return true;
        case Qt::Key_Escape:
            cancel();
            return true;
        default:
            return false;
    }
    show(shot_.moved(spot_, dx, dy));
    // The pointer follows, to the whole logical point nearest the pixel.
    const QPoint to = shot_.pointOf(spot_).toPoint();
    if (QCursor::pos() != to) {
        keyPointer_ = to;
        QCursor::setPos(to);
    }
    return true;
}

void ScreenPicker::cancel() { finish(false); }

void ScreenPicker::finish(bool take, QPointF global) {
    if (!active()) return;
    QColor picked;
    if (take) {
        // The pixel the magnifier outlines for this position.
        keyPointer_ = QPoint();
        show(shot_.spotAt(global));
        picked = loupe_ ? loupe_->centre() : QColor();
    }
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
    // The picker the program calls: PickColor of the Screenshot interface, which came
    // with its version 2. A portal whose backend has no screenshot support does not
    // have the interface at all. Asking also starts a portal that is not running yet.
    QDBusMessage get = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kScreenshot << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1500);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const uint version = reply.arguments().first().value<QDBusVariant>().variant().toUInt();
        if (version >= 2) return {};
        return QStringLiteral(
                   "デスクトップのポータルの Screenshot が古く (版 %1)、色の選択 (PickColor) がないため、"
                   "画面から色を取れません。")
            .arg(version);
    }
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return QStringLiteral(
            "デスクトップのポータル (org.freedesktop.portal.Desktop) がないため、画面から色を取れません。");
    return QStringLiteral(
        "デスクトップのポータルに画面の機能 (org.freedesktop.portal.Screenshot) がないため、"
        "画面から色を取れません。");
}

void PortalPicker::start(Done done, Failed failed) {
    if (active()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (failed) failed(QStringLiteral("セッションバスに接続できないため、画面から色を取れません。"));
        return;
    }
    done_ = std::move(done);
    failed_ = std::move(failed);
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
            fail(
                QStringLiteral("デスクトップのポータルが色の選択を受け付けませんでした (%1)。")
                    .arg(reply.error().message().isEmpty() ? reply.error().name() : reply.error().message()));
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

void PortalPicker::fail(const QString& why) {
    Failed failed = std::move(failed_);
    failed_ = nullptr;
    done_ = nullptr;
    if (failed) failed(why);
}

void PortalPicker::response(uint code, const QVariantMap& results) {
    stopListening();
    // 0 is success; 1 the user cancelled, 2 anything else.
    if (code == 1) {
        done_ = nullptr;
        failed_ = nullptr;
        return;
    }
    const bool hasColour = results.contains(QStringLiteral("color"));
    if (code != 0 || !hasColour) {
        fail(QStringLiteral("デスクトップのポータルが色を返しませんでした (応答 %1)。").arg(code));
        return;
    }
    Done done = std::move(done_);
    done_ = nullptr;
    failed_ = nullptr;
    const QDBusArgument arg = results.value(QStringLiteral("color")).value<QDBusArgument>();
    double r = 0, g = 0, b = 0;
    arg.beginStructure();
    arg >> r >> g >> b;
    arg.endStructure();
    auto channel = [](double v) { return qBound(0, static_cast<int>(v * 255.0 + 0.5), 255); };
    if (done) done(QColor(channel(r), channel(g), channel(b)));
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
        // A refusal is said in the program's message box, once the portal's call is over.
        p->start(std::move(done), [this](const QString& why) {
            QTimer::singleShot(0, this, [this, why] { messageBox(u16str(why), {}, Icon::Exclamation); });
        });
        return;
    }
    screenPicker().start(std::move(done));
}

void QtPlatform::endScreenPick() {
    // (ScreenPicker has no meta-object of its own, so findChild would take any child.)
    for (QObject* c : children())
        if (auto* p = dynamic_cast<ScreenPicker*>(c); p && p->active()) p->finish(false);
}

ScreenPicker& QtPlatform::screenPicker() {
    // ScreenPicker has no meta-object of its own, so findChild would take any child.
    for (QObject* c : children())
        if (auto* p = dynamic_cast<ScreenPicker*>(c)) return *p;
    return *new ScreenPicker(this);
}

}  // namespace view
