#include "qt/qtplatform.h"

#include <syslog.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "favorites/ini.h"
#include "forms/location.h"
#include "forms/text.h"
#include "qt/convert.h"
#include "qt/formwindow.h"
#include "qt/placement.h"
#include "qt/style.h"
#include "qt/translations.h"
#ifdef VELMORA_HAVE_XCB
#include <chrono>
#include <future>

#include "qt/xclipboard.h"
#endif

namespace view {
namespace {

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

}  // namespace

std::optional<std::u16string> readClipboardBy(const QString& program, const QStringList& args, int waitMs) {
    QProcess reader;
    reader.start(program, args);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    InputEater eater;
    qApp->installEventFilter(&eater);
    QEventLoop loop;
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    if (reader.state() != QProcess::NotRunning) loop.exec();
    qApp->removeEventFilter(&eater);
    QGuiApplication::restoreOverrideCursor();
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();  // the owner stays silent: no text
        reader.waitForFinished(500);
        return std::nullopt;
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) return std::nullopt;
    return u16str(QString::fromUtf8(reader.readAllStandardOutput()));
}

QtPlatform::QtPlatform() { init(); }

QtPlatform::QtPlatform(std::string programFolder) : folder_(std::move(programFolder)) { init(); }

void QtPlatform::init() {
    setUpLook();
    loadToolkitTranslations();
    // The program ends when the model unloads its main window, not when Qt sees no
    // window left.
    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
    new WindowKeeper(*this);
}

QtPlatform::~QtPlatform() {
    if (qApp) qApp->removeEventFilter(this);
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
    // On Wayland the toolkit's read waits a second for each of the owner's answers with
    // the window frozen: wl-paste reads in a process of its own, as long as the X read.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && !clip->ownsClipboard()) {
        const QString wlPaste = QStandardPaths::findExecutable(QStringLiteral("wl-paste"));
        if (!wlPaste.isEmpty()) {
            askedOwner_ = true;
            return readClipboardBy(
                wlPaste, {QStringLiteral("--no-newline"), QStringLiteral("--type"), QStringLiteral("text")},
                kClipboardWaitMs);
        }
    }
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
    if (!parent && windows_.mainForm()) parent = window(*windows_.mainForm());
    QMessageBox box(qicon, qstr(caption.empty() ? appTitle() : caption), qstr(text), QMessageBox::Ok, parent);
    // Centred on its owner by the frames the window manager has shown so far, where the
    // toolkit would guess them (and misses by a title bar where there is none).
    if (parent && parent->window()->isVisible()) {
        box.adjustSize();
        int side = 0, top = 0;
        frameEstimate(side, top);
        const QSize outer = box.size() + QSize(2 * side, top + side);
        const QRect owner = parent->window()->frameGeometry();
        box.move(owner.center() - QPoint(outer.width() / 2, outer.height() / 2));
    }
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
    return forms::location::settingsFolder(programFolder(), ini::LocationNames());
}

void QtPlatform::makeSettingsFolder() { forms::location::makeFolder(settingsFolder()); }

std::string QtPlatform::rewriteCopyFolder() {
    // The user's own folder of the program; a test's folder has none of its own.
    if (folder_) return {};
    return forms::location::userFolder(ini::LocationNames());
}

void QtPlatform::doEvents() { QCoreApplication::processEvents(); }

void QtPlatform::formLoaded(forms::Form& form) { windows_.open(form, *this); }

void QtPlatform::formUnloaded(forms::Form& form) {
    if (windows_.close(form)) QCoreApplication::quit();
}

void QtPlatform::writeReport(const std::u16string& text) {
    forms::Platform::writeReport(text);
    // The system log, one line: the message's line break as a blank.
    std::string line = forms::toUtf8(appTitle()) + ": " + forms::toUtf8(text);
    for (char& c : line)
        if (c == '\n') c = ' ';
    ::syslog(LOG_USER | LOG_ERR, "%s", line.c_str());
}

void QtPlatform::runModal(forms::Form& form) {
    QPointer<FormWindow> w = window(form);
    if (!w || !form.isVisible()) return;
    QEventLoop loop;
    w->setModalLoop(&loop);
    loop.exec(QEventLoop::DialogExec);
    if (w) w->setModalLoop(nullptr);
}

FormWindow* QtPlatform::window(const forms::Form& form) const { return windows_.window(form); }

void QtPlatform::frameEstimate(int& side, int& top) const { windows_.frameEstimate(side, top); }

void QtPlatform::noteFrame(int side, int top) { windows_.noteFrame(side, top); }

bool QtPlatform::eventFilter(QObject* watched, QEvent* e) {
    // A new desktop scheme: colours given as system colours take their new values.
    if (watched == qApp && e->type() == QEvent::ApplicationPaletteChange) {
        windows_.forEach([](FormWindow& w) { w.reapplyColours(); });
        schemeChanged();
    } else if (e->type() == QEvent::ThemeChange && watched->isWidgetType()) {
        schemeChanged();
    }
    return QObject::eventFilter(watched, e);
}

void QtPlatform::schemeChanged() {
    // A platform theme that applies a new scheme sets the application's palette and then
    // tells every widget of a new theme, which sets each widget's palette back to the
    // application's: once all of that has run, the controls take their own colours
    // again, and the forms layer hears that the system colours may have changed.
    if (schemePending_) return;
    schemePending_ = true;
    QTimer::singleShot(0, this, [this] {
        schemePending_ = false;
        windows_.forEach([](FormWindow& w) { w.reapplyColours(); });
        forms::Form::userSysColoursChanged();
    });
}

bool QtPlatform::openFolder(const std::string& folder) {
    const QString path = QString::fromStdString(folder);
    if (!QDir(path).exists()) return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The freedesktop opener, started on its own with the path as its one argument.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

}  // namespace view
