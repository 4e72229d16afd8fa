// The eyedropper at the scale the test runs with (on a real X11 display, see
// scripts/realwin-eyedropper-scale): a window whose every device pixel has its own colour stands on the
// screen; whatever the pointer's position, fractions included, the magnifier's outlined
// centre is the device pixel under it, a click takes that pixel, the keys move one
// device pixel (ten with Shift) and Enter, Space and Esc end the pick. The magnifier
// never shows itself, however far and fast the pointer goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <optional>

#include "qt/eyedropper.h"

namespace {

// The colour of device pixel (x, y) of the pattern: no two pixels of the window alike.
QRgb patternAt(int x, int y) { return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)); }

class Pattern final : public QWidget {
public:
    Pattern() : QWidget(nullptr, Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal r = devicePixelRatioF();
        QImage img(qRound(width() * r), qRound(height() * r), QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, patternAt(x, y));
        img.setDevicePixelRatio(r);
        QPainter(this).drawImage(0, 0, img);
    }
};

class EyedropperScale : public ::testing::Test {
protected:
    void SetUp() override {
        pattern.setGeometry(40, 30, 300, 200);
        pattern.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pattern));
        QCoreApplication::processEvents();
        ratio = pattern.screen()->devicePixelRatio();
        // The window manager may still move the window, and its pixels reach the screen
        // after a paint: wait until the screen shows the pattern where the window says.
        for (int i = 0; i < 300; ++i) {
            QCoreApplication::processEvents();
            origin =
                QPointF(pattern.mapToGlobal(QPoint(0, 0))) - QPointF(pattern.screen()->geometry().topLeft());
            const QImage screen = pattern.screen()->grabWindow(0).toImage();
            const QPoint probe = deviceAt(QPointF(150, 100));
            if (screen.valid(probe) && screen.pixel(probe) == colourAt(probe)) break;
            QTest::qWait(10);
        }
    }

    // The device pixel of the pattern under a pointer at `local` (logical, fractions
    // allowed) of the pattern window.
    QPoint deviceAt(QPointF local) const {
        const QPointF d = (origin + local) * ratio;
        return {static_cast<int>(std::floor(d.x() + 1e-6)), static_cast<int>(std::floor(d.y() + 1e-6))};
    }
    QRgb colourAt(QPoint device) const {
        const QPoint o((origin * ratio).toPoint());
        return patternAt(device.x() - o.x(), device.y() - o.y());
    }

    // The pointer's event as the window system hands it to the magnifier's window: at a
    // scale factor its position has the fractions of the device position.
    void send(QEvent::Type type, Qt::MouseButton button, QPointF local) {
        QWidget* m = picker.magnifier();
        const QPointF global = QPointF(pattern.mapToGlobal(QPoint(0, 0))) + local;
        QMouseEvent e(type, m->mapFromGlobal(global), global, button,
                      type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
        QCoreApplication::sendEvent(m->windowHandle(), &e);
    }
    void start() {
        // The last pick's magnifier leaves the screen, and what it covered is painted
        // again, before a user could start the next pick from the menu.
        QTest::qWait(150);
        picked.reset();
        picker.start([this](QColor c) { picked = c.rgb(); });
        ASSERT_TRUE(picker.active());
    }

    Pattern pattern;
    view::ScreenPicker picker;
    std::optional<QRgb> picked;
    qreal ratio = 1;
    QPointF origin;
};

TEST_F(EyedropperScale, TheOutlinedCentreIsThePixelUnderThePointerAndTheOneAClickTakes) {
    SCOPED_TRACE(testing::Message() << "device pixel ratio " << ratio);
    const QPointF points[] = {{10, 10},   {150.25, 99.5}, {33.4, 187.75},
                              {1.6, 1.3}, {298.5, 198.5}, {120, 60}};
    for (const QPointF& at : points) {
        SCOPED_TRACE(testing::Message() << "at " << at.x() << "," << at.y());
        start();
        send(QEvent::MouseMove, Qt::NoButton, at);
        const QPoint d = deviceAt(at);
        EXPECT_EQ(picker.magnifier()->centre().rgb(), colourAt(d));
        // The enlarged cells are the device pixels around it, one cell each.
        const QImage& big = picker.magnifier()->zoomed();
        const int z = view::kLoupeZoom, c = view::kLoupeCells / 2;
        const QPoint o((origin * ratio).toPoint());
        const QRect inside(o, QSize(qRound(300 * ratio), qRound(200 * ratio)));
        for (const QPoint step : {QPoint(1, 0), QPoint(0, -1), QPoint(-3, 2)})
            if (inside.contains(d + step)) {
                EXPECT_EQ(big.pixel((c + step.x()) * z + z / 2, (c + step.y()) * z + z / 2),
                          colourAt(d + step))
                    << step.x() << "," << step.y();
            }
        send(QEvent::MouseButtonPress, Qt::LeftButton, at);
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(*picked, colourAt(d));
    }
}

TEST_F(EyedropperScale, TheKeysMoveOneDevicePixelAndEndThePick) {
    SCOPED_TRACE(testing::Message() << "device pixel ratio " << ratio);
    start();
    const QPointF at(100.5, 80.5);
    send(QEvent::MouseMove, Qt::NoButton, at);
    QPoint d = deviceAt(at);
    QWidget* m = picker.magnifier();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QPoint step;
    } moves[] = {
        {Qt::Key_Right, {}, {1, 0}},
        {Qt::Key_Down, {}, {0, 1}},
        {Qt::Key_Left, {}, {-1, 0}},
        {Qt::Key_Up, {}, {0, -1}},
        {Qt::Key_Right, Qt::ShiftModifier, {10, 0}},
        {Qt::Key_Down, Qt::ShiftModifier, {0, 10}},
        {Qt::Key_Left, Qt::ShiftModifier, {-10, 0}},
        {Qt::Key_Right, {}, {1, 0}},
    };
    for (const auto& mv : moves) {
        QTest::keyClick(m, mv.key, mv.mods);
        d += mv.step;
        EXPECT_EQ(picker.magnifier()->centre().rgb(), colourAt(d)) << mv.key;
    }
    QTest::keyClick(m, Qt::Key_Return);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, colourAt(d));
    EXPECT_FALSE(picker.active());

    start();
    send(QEvent::MouseMove, Qt::NoButton, at);
    QTest::keyClick(m, Qt::Key_Left);
    QTest::keyClick(m, Qt::Key_Space);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, colourAt(deviceAt(at) - QPoint(1, 0)));

    start();
    QTest::keyClick(m, Qt::Key_Escape);
    EXPECT_FALSE(picker.active());
    EXPECT_FALSE(picked.has_value());
}

TEST_F(EyedropperScale, TheMagnifierNeverShowsItselfAfterQuickMoves) {
    start();
    QWidget* m = picker.magnifier();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
    // Jump about; then point where the magnifier itself was standing a moment ago.
    for (const QPointF& at : {QPointF(20, 20), QPointF(250, 150), QPointF(60, 40)}) {
        send(QEvent::MouseMove, Qt::NoButton, at);
        QCoreApplication::processEvents();
    }
    const QPointF where = QPointF(m->geometry().center()) - QPointF(pattern.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QRectF(pattern.rect()).contains(where));
    send(QEvent::MouseMove, Qt::NoButton, where);
    EXPECT_EQ(picker.magnifier()->centre().rgb(), colourAt(deviceAt(where)));
    send(QEvent::MouseButtonPress, Qt::LeftButton, where);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, colourAt(deviceAt(where)));
}

}  // namespace
