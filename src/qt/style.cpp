// The program's look on a Qt desktop: the design's Japanese faces mapped to installed
// Gothic families, the classic style the pixel layout is made for, and the icon.
#include "qt/style.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

#include "qt/icon_data.h"

namespace view {
namespace {

// The program's icon at the sizes desktops ask for (drawn from its SVG when built).
QIcon programIcon() {
    QIcon icon;
    for (int i = 0; i < kProgramIconCount; ++i) {
        const IconImage& im = kProgramIcon[i];
        const QImage img(reinterpret_cast<const uchar*>(im.argb), im.size, im.size,
                         QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(img));  // copies the pixels
    }
    return icon;
}

// A style's standard icon, read only when it is first drawn or measured. The menu bar
// asks for its overflow button's icon as it is made, and reading that image loads
// every image-format plug-in, for a button shown only when the titles do not fit.
class DeferredIconEngine final : public QIconEngine {
public:
    DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter* p, const QRect& r, QIcon::Mode m, QIcon::State s) override {
        icon().paint(p, r, Qt::AlignCenter, m, s);
    }
    QSize actualSize(const QSize& size, QIcon::Mode m, QIcon::State s) override {
        return icon().actualSize(size, m, s);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode m, QIcon::State s) override {
        return icon().pixmap(size, m, s);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode m, QIcon::State s, qreal scale) override {
        return icon().pixmap(size, scale, m, s);
    }
    QList<QSize> availableSizes(QIcon::Mode m, QIcon::State s) override {
        return icon().availableSizes(m, s);
    }
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon& icon() {
        if (!loaded_) {
            loaded_ = true;
            if (style_) real_ = style_->standardIcon(which_);
        }
        return real_;
    }
    QPointer<QStyle> style_;  // the style the classic one wraps
    QStyle::StandardPixmap which_;
    bool loaded_ = false;
    QIcon real_;
};

// The classic style with the classic desktop's gap between an option's mark and its
// caption, so that captions sized for it fit their buttons, and with menus that scroll
// when they are taller than the screen (a long favourites menu stays one column). It
// does not animate widget geometry, as the classic desktop does not: the windows have no
// tool bars or docks that could slide, and without it a window places its menu bar and
// client area directly instead of through a zero-length animation (which brought in
// Qt's whole animation framework at start-up).
class ClassicStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap sp, const QStyleOption* opt, const QWidget* w) const override {
        if (!opt && (sp == SP_ToolBarHorizontalExtensionButton || sp == SP_ToolBarVerticalExtensionButton))
            return QIcon(new DeferredIconEngine(baseStyle(), sp));
        return QProxyStyle::standardIcon(sp, opt, w);
    }
    int pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const override {
        if (m == PM_RadioButtonLabelSpacing || m == PM_CheckBoxLabelSpacing) return 3;
        return QProxyStyle::pixelMetric(m, opt, w);
    }
    int styleHint(StyleHint h, const QStyleOption* opt, const QWidget* w,
                  QStyleHintReturn* ret) const override {
        if (h == SH_Menu_Scrollable) return 1;
        if (h == SH_Widget_Animation_Duration) return 0;
        return QProxyStyle::styleHint(h, opt, w, ret);
    }
};

}  // namespace

void setUpLook() {
    // The design's Japanese faces, mapped to installed Gothic families.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                               {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                                QStringLiteral("Noto Sans CJK JP")});
    // Menus, tooltips and message boxes speak Japanese too: give them the same Gothic
    // face, so no text needs the slow search for a fallback font that has its glyphs.
    QApplication::setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    // The layout is fixed in pixels for the classic desktop's control metrics (a
    // 13-pixel option mark, 2-pixel sunken edges, frame captions on the frame's line);
    // the classic style keeps every caption inside its control.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(new ClassicStyle(classic));
    QApplication::setWindowIcon(programIcon());
}

}  // namespace view
