// The Qt view's part of the command line: Qt's own options, which pass through to the
// application, and the system colours of the conversions, which are the desktop's as
// the window paints them: a Qt application is made the first time one is needed, on the
// desktop when there is one and on the offscreen platform otherwise (its default
// palette). The rest is the command line every view shares (program/command_line).
#include "qt/cli.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/texts.h"
#include "favorites/ini.h"
#include "forms/location.h"
#include "program/command_line.h"
#include "qt/qtplatform.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

namespace cli {

namespace {

// Qt's own command-line options, with a dash or two; those of the first list take a
// value (as the next argument, or after "=").
constexpr const char* kQtWithValue[] = {"platform",
                                        "platformpluginpath",
                                        "platformtheme",
                                        "plugin",
                                        "qwindowgeometry",
                                        "geometry",
                                        "qwindowicon",
                                        "icon",
                                        "qwindowtitle",
                                        "title",
                                        "display",
                                        "name",
                                        "style",
                                        "stylesheet",
                                        "session",
                                        "qmljsdebugger",
                                        "fn",
                                        "font",
                                        "bg",
                                        "background",
                                        "fg",
                                        "foreground",
                                        "btn",
                                        "button",
                                        "visual",
                                        "ncols",
                                        "cmap",
                                        "im",
                                        "inputstyle",
                                        "qdevicepixelratio"};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

enum class QtOption { None, Flag, WithValue, WithValueInline };

QtOption qtOption(std::string_view a, std::string_view& name, std::string_view& value) {
    if (a.size() < 2 || a[0] != '-') return QtOption::None;
    a.remove_prefix(a[1] == '-' ? 2 : 1);
    const size_t eq = a.find('=');
    name = a.substr(0, eq);
    for (const char* o : kQtWithValue) {
        if (name != o) continue;
        if (eq == std::string_view::npos) return QtOption::WithValue;
        value = a.substr(eq + 1);
        return QtOption::WithValueInline;
    }
    if (eq == std::string_view::npos)
        for (const char* o : kQtFlags)
            if (name == o) return QtOption::Flag;
    return QtOption::None;
}

// The desktop's system colours, from a Qt application made with the first one asked for.
class DesktopColours {
public:
    explicit DesktopColours(std::vector<char*>& qtArgs) : args_(qtArgs) {}
    ~DesktopColours() {
        qt_.reset();
        app_.reset();
    }
    forms::Colour operator()(int n) {
        if (!qt_) startQt();
        return view::desktopSysColour(n);
    }

private:
    void startQt() {
        // The desktop's palette when there is a desktop that answers, else the default.
#ifndef _WIN32
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            QByteArray list = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "" : "wayland;";
            if (!qEnvironmentVariableIsEmpty("DISPLAY")) list += "xcb;";
            qputenv("QT_QPA_PLATFORM", list + "offscreen");
        }
#endif
        // Qt's own notes (a missing runtime folder and the like) are no part of the
        // output; standard error carries only the refused texts.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "velmora: %s\n", msg.toLocal8Bit().constData());
        });
        argc_ = static_cast<int>(args_.size());
        args_.push_back(nullptr);
        app_ = std::make_unique<QApplication>(argc_, args_.data());
        qt_ = std::make_unique<view::QtPlatform>();
    }

    std::vector<char*>& args_;
    int argc_ = 0;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<view::QtPlatform> qt_;
};

// The executable's folder, as the window's platform finds it (QCoreApplication's
// applicationDirPath, which needs an application this command line does not make).
std::string ProgramFolder(const char* argv0) {
#ifdef __linux__
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty()) return QFileInfo(self).absolutePath().toStdString();
#endif
    return QFileInfo(QString::fromLocal8Bit(argv0 ? argv0 : ".")).absolutePath().toStdString();
}

}  // namespace

std::optional<int> run(int argc, char** argv) {
    std::vector<char*> qtArgs{argc > 0 ? argv[0] : const_cast<char*>("velmora")};
    auto colours = std::make_shared<DesktopColours>(qtArgs);
    commandline::View v;
    v.optionsEn = "Qt options";
    v.optionsJa = "Qt のオプション";
    v.ownOption = [&qtArgs](int i, int argc, char** argv) {
        std::string_view name, value;
        switch (qtOption(argv[i], name, value)) {
            case QtOption::None:
                return 0;
            case QtOption::Flag:
                qtArgs.push_back(argv[i]);
                return 1;
            case QtOption::WithValueInline:
                qtArgs.push_back(argv[i]);
                if (name == "platform") qputenv("QT_QPA_PLATFORM", QByteArray(value.data(), value.size()));
                return 1;
            case QtOption::WithValue:
                if (i + 1 >= argc) return -1;
                qtArgs.push_back(argv[i]);
                qtArgs.push_back(argv[i + 1]);
                // The window's check for a desktop accepts the platform named here.
                if (name == "platform") qputenv("QT_QPA_PLATFORM", argv[i + 1]);
                return 2;
        }
        return 0;
    };
    v.sysColour = [colours](int n) { return (*colours)(n); };
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    v.settingsFolder = [argv0] {
        return forms::location::settingsFolder(ProgramFolder(argv0), ini::LocationNames());
    };
    v.makeSettingsFolder = [argv0] {
        forms::location::makeFolder(
            forms::location::settingsFolder(ProgramFolder(argv0), ini::LocationNames()));
    };
    v.rewriteCopyFolder = [] { return forms::location::userFolder(ini::LocationNames()); };
    if (std::optional<int> answered = commandline::run(argc, argv, v)) return answered;

    // The window: the name gives the window its class (WM_CLASS "velmora", "velmora"),
    // the desktop file name the desktop's id (the Wayland app id), which the desktop
    // file's StartupWMClass and name match.
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    return std::nullopt;
}

}  // namespace cli
