// The screen eyedropper of the Qt view: taking the colour of any pixel on the screen.
// Where the screens can be read (X11, and any platform but Wayland) the pick is our own:
// the screens are taken whole when the pick starts, the pointer becomes a cross and a
// small magnifier follows it, showing the screen's own pixels around it enlarged (at any
// scale factor: device pixels, not the toolkit's logical ones) with the centre pixel's
// #RRGGBB; a left click, Enter or Space takes the outlined centre pixel, the arrow keys
// move the pointer a pixel (ten with Shift), Esc or a right click cancels. In a Wayland
// session no program may read the screen (through Xwayland it reads black), so the
// desktop portal's own picker (org.freedesktop.portal.Screenshot, PickColor) does the
// pick. What the colour then does is the program's business.
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "forms/loupe.h"

namespace view {

// The magnifier shows this many pixels across and down, each this many times enlarged
// (the rules every view's magnifier follows: forms/loupe.h).
constexpr int kLoupeCells = forms::loupe::kCells;
constexpr int kLoupeZoom = forms::loupe::kZoom;

// The enlarged view of a kLoupeCells x kLoupeCells image, by forms::loupe::magnify.
QImage magnify(const QImage& cells);

// The kLoupeCells x kLoupeCells pixels of the screens centred on global point `p`;
// whatever lies off every screen is black.
QImage grabAround(QPoint p);

// The screens as they stood when a pick began, in their own (device) pixels.
class ScreenShot {
public:
    // Takes every screen whole.
    void take();
    // The device pixel under the global logical point `p` (as a pointer's position,
    // fractions included): the screen's index and the pixel on it; screen -1 when `p`
    // lies on no screen.
    struct Spot {
        int screen = -1;
        QPoint pixel;
        bool operator==(const Spot&) const = default;
    };
    Spot spotAt(QPointF p) const;
    // The spot `dx`, `dy` device pixels from `s`, kept on its screen.
    Spot moved(Spot s, int dx, int dy) const;
    // The global logical point at the middle of the spot's pixel (where the pointer goes).
    QPointF pointOf(Spot s) const;
    // The kLoupeCells square centred on the spot; black beyond the screen's edges.
    QImage cellsAround(Spot s) const;

private:
    struct Screen {
        QRect geometry;  // logical
        qreal ratio = 1;
        QImage pixels;  // device pixels
    };
    std::vector<Screen> screens_;
};

// The magnifier window: the enlarged pixels and, under them, the centre's #RRGGBB.
class Magnifier final : public QWidget {
public:
    Magnifier();

    // Shows `cells` (kLoupeCells square) and stands beside the pointer at `pointer`.
    void showAt(QPoint pointer, const QImage& cells);
    QColor centre() const { return centre_; }
    const QImage& zoomed() const { return zoomed_; }

    // Where the magnifier of `size` stands for a pointer at `p` on a screen `screen`:
    // below and right of the pointer, or on the other side where it would leave the
    // screen; never over the grabbed pixels, so it never shows up in its own picture.
    static QPoint placeFor(QPoint p, QSize size, QRect screen);

    std::function<void(QPointF global)> onMove;
    std::function<void(Qt::MouseButton, QPointF global)> onPress;
    // A key while the pick runs: true when it was the pick's.
    std::function<bool(int key, Qt::KeyboardModifiers)> onKey;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QImage zoomed_;
    QColor centre_;
};

// One pick at a time over the grabbed screen.
class ScreenPicker final : public QObject {
public:
    using Done = std::function<void(QColor)>;
    explicit ScreenPicker(QObject* parent = nullptr);
    ~ScreenPicker() override;

    void start(Done done);
    bool active() const { return static_cast<bool>(done_); }
    Magnifier* magnifier() const { return loupe_.get(); }

    // The pointer moved to `global`: the magnifier shows what lies around it.
    void moveTo(QPointF global);
    // Ends the pick; with `take`, the outlined centre pixel (of the pointer at `global`)
    // is the colour picked.
    void finish(bool take, QPointF global = {});
    void cancel();
    // The keys of the pick: the arrows move the pointer one device pixel (ten with
    // Shift), Enter or Space takes the centre, Esc cancels.
    bool key(int key, Qt::KeyboardModifiers mods);
    ScreenShot::Spot spot() const { return spot_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void show(ScreenShot::Spot s);
    void grabWhenShown(int tries);
    std::unique_ptr<Magnifier> loupe_;
    Done done_;
    ScreenShot shot_;
    ScreenShot::Spot spot_;
    QPoint keyPointer_;           // where the keys last put the pointer
    QObject* watched_ = nullptr;  // the magnifier's window
};

// The desktop portal's colour picker, over the session bus.
class PortalPicker final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(QColor)>;
    using Failed = std::function<void(QString why)>;
    explicit PortalPicker(QObject* parent = nullptr);

    // Empty when the portal on the session bus has the colour picker (its Screenshot
    // interface, version 2 or later); otherwise why not, in Japanese.
    static QString unavailable();
    // Asks the portal; `done` runs when it answers with a colour. A cancel by the user
    // ends the pick quietly; a refusal or an error of the portal runs `failed` with why.
    void start(Done done, Failed failed = {});
    bool active() const { return static_cast<bool>(done_); }

private slots:
    void response(uint code, const QVariantMap& results);

private:
    void stopListening();
    void fail(const QString& why);
    Done done_;
    Failed failed_;
    QString path_;
};

}  // namespace view
