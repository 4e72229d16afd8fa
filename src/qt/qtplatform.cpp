#include "qt/qtplatform.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFont>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include "forms/location.h"
#include "qt/convert.h"
#include "qt/formwindow.h"
#include "qt/icon_data.h"
#ifdef VELMORA_HAVE_XCB
#include <chrono>
#include <future>

#include "qt/xclipboard.h"
#endif

namespace view {
namespace {

#ifdef VELMORA_HAVE_XCB
// While a paste waits for the clipboard's owner the windows repaint but take no input:
// presses, keys and close requests made meanwhile are dropped, not run afterwards.
class InputEater : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::Wheel:
            case QEvent::Close:
            case QEvent::ContextMenu:
                return true;
            default:
                return false;
        }
    }
};
#endif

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
// when they are taller than the screen (a long favourites menu stays one column).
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
        return QProxyStyle::styleHint(h, opt, w, ret);
    }
};

}  // namespace

QtPlatform::QtPlatform() { init(); }

QtPlatform::QtPlatform(std::string programFolder) : folder_(std::move(programFolder)) { init(); }

void QtPlatform::init() {
    // The design's Japanese faces, mapped to installed Gothic families.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                               {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                                QStringLiteral("Noto Sans CJK JP")});
    // Menus, tooltips and message boxes speak Japanese too: give them the same Gothic
    // face, so no text needs the slow search for a fallback font that has its glyphs.
    QApplication::setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    // The program ends when the model unloads its main window, not when Qt sees no
    // window left.
    QApplication::setQuitOnLastWindowClosed(false);
    // The layout is fixed in pixels for the classic desktop's control metrics (a
    // 13-pixel option mark, 2-pixel sunken edges, frame captions on the frame's line);
    // the classic style keeps every caption inside its control.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(new ClassicStyle(classic));
    QApplication::setWindowIcon(programIcon());
    qApp->installEventFilter(this);
}

QtPlatform::~QtPlatform() {
    if (qApp) qApp->removeEventFilter(this);
    // Windows still open (a test that ends without closing): the dependent ones first.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& [form, w] : windows_) {
            if (!w || (pass == 0) == (form == main_)) continue;
            w->detach();
            delete w.data();
        }
    }
}

void QtPlatform::clipboardClear() { QGuiApplication::clipboard()->clear(); }

void QtPlatform::clipboardSetText(const std::u16string& text) {
    QGuiApplication::clipboard()->setText(qstr(text));
}

std::optional<std::u16string> QtPlatform::askClipboard() {
    QClipboard* clip = QGuiApplication::clipboard();
    askedOwner_ = false;
#ifdef VELMORA_HAVE_XCB
    // The toolkit's read would wait for a silent owner, twice and without repainting;
    // on X the question goes out on a connection of its own, from a worker thread,
    // while the window runs on. What this program owns itself is answered at once.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !clip->ownsClipboard()) {
        auto answer = std::async(std::launch::async, [] {
            return xclipboard::ReadText(std::chrono::milliseconds(kClipboardWaitMs));
        });
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        InputEater eater;
        qApp->installEventFilter(&eater);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready) loop.quit();
        });
        poll.start(10);
        if (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) loop.exec();
        qApp->removeEventFilter(&eater);
        QGuiApplication::restoreOverrideCursor();
        const xclipboard::Answer a = answer.get();
        askedOwner_ = true;
        if (a.kind != xclipboard::Answer::Kind::Text) return std::nullopt;
        return a.text;
    }
#endif
    const QMimeData* m = clip->mimeData();
    if (!m || !m->hasText()) return std::nullopt;
    return u16str(m->text());
}

bool QtPlatform::clipboardHasText() {
    clipAnswer_.reset();
    const std::optional<std::u16string> text = askClipboard();
    if (askedOwner_) {
        // The owner's answer serves the read that follows in the same handler; it is
        // dropped when the event loop next runs.
        clipAnswer_ = text;
        QTimer::singleShot(0, this, [this] { clipAnswer_.reset(); });
    }
    return text.has_value();
}

std::u16string QtPlatform::clipboardText() {
    // The text that the test just before had from the owner, or a question of its own.
    std::optional<std::u16string> text = clipAnswer_ ? *clipAnswer_ : askClipboard();
    clipAnswer_.reset();
    return text.value_or(std::u16string());
}

void QtPlatform::messageBox(const std::u16string& text, const std::u16string& caption, Icon icon) {
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
        case Icon::Exclamation:
            qicon = QMessageBox::Warning;
            break;
        case Icon::Information:
            qicon = QMessageBox::Information;
            break;
        case Icon::Critical:
            qicon = QMessageBox::Critical;
            break;
        case Icon::None:
            break;
    }
    QWidget* parent = QApplication::activeWindow();
    if (!parent && main_) parent = window(*main_);
    QMessageBox box(qicon, qstr(caption.empty() ? appTitle() : caption), qstr(text), QMessageBox::Ok, parent);
    box.exec();
}

void QtPlatform::beep() { QApplication::beep(); }

forms::Colour QtPlatform::sysColour(int n) { return desktopSysColour(n); }

std::pair<int, int> QtPlatform::screenSizeTwips() {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {1024 * forms::kTwipsPerPixel, 768 * forms::kTwipsPerPixel};
    const QSize size = s->geometry().size();
    return {twips(size.width()), twips(size.height())};
}

std::string QtPlatform::programFolder() {
    if (folder_) return *folder_;
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string QtPlatform::settingsFolder() {
    if (folder_) return *folder_;
    return forms::location::settingsFolder(programFolder());
}

void QtPlatform::makeSettingsFolder() { forms::location::makeFolder(settingsFolder()); }

void QtPlatform::doEvents() { QCoreApplication::processEvents(); }

void QtPlatform::formLoaded(forms::Form& form) {
    QWidget* parent = nullptr;
    if (!main_)
        main_ = &form;
    else
        parent = window(form.owner ? *form.owner : *main_);
    if (frameSide_ >= 0) {
        form.frameSide = twips(frameSide_);
        form.frameTop = twips(frameTop_);
    }
    windows_[&form] = new FormWindow(form, parent, *this);
}

void QtPlatform::formUnloaded(forms::Form& form) {
    auto it = windows_.find(&form);
    if (it != windows_.end()) {
        QPointer<FormWindow> w = it->second;
        windows_.erase(it);
        if (w) {
            w->detach();
            w->hide();
            w->deleteLater();  // the unload may run inside one of its own widgets' events
        }
    }
    if (&form == main_) {
        main_ = nullptr;
        QCoreApplication::quit();
    }
}

void QtPlatform::runModal(forms::Form& form) {
    QPointer<FormWindow> w = window(form);
    if (!w || !form.isVisible()) return;
    QEventLoop loop;
    w->setModalLoop(&loop);
    loop.exec(QEventLoop::DialogExec);
    if (w) w->setModalLoop(nullptr);
}

FormWindow* QtPlatform::window(const forms::Form& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.data();
}

void QtPlatform::frameEstimate(int& side, int& top) const {
    if (frameSide_ < 0) return;
    side = frameSide_;
    top = frameTop_;
}

void QtPlatform::noteFrame(int side, int top) {
    if (side < 0 || top < 0) return;
    frameSide_ = side;
    frameTop_ = top;
}

bool QtPlatform::eventFilter(QObject* watched, QEvent* e) {
    // A new desktop scheme: colours given as system colours take their new values.
    if (watched == qApp && e->type() == QEvent::ApplicationPaletteChange)
        for (auto& [form, w] : windows_)
            if (w) w->reapplyColours();
    return QObject::eventFilter(watched, e);
}

}  // namespace view
