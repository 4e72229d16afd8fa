// The command line. --convert reads each text exactly as the paste button reads the
// clipboard, on the headless program (the real frmColor and its handlers, no window),
// and prints the three texts the copy labels then show. System codes resolve as the
// window resolves them: a Qt application is made the first time one is needed, on the
// desktop when there is one and on the offscreen platform otherwise (its default
// palette).
#include "qt/cli.h"

#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/texts.h"
#include "favorites/ini.h"
#include "forms/headless.h"
#include "forms/location.h"
#include "forms/text.h"
#include "program/program.h"
#include "qt/qtplatform.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

namespace cli {

namespace {

constexpr const char* kRefused = "対応している形式ではありません。";

bool japanese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return std::strncmp(v, "ja", 2) == 0;
    }
    return false;
}

void usage(std::FILE* to) {
    if (japanese()) {
        std::fputs(
            "使い方: velmora [Qt のオプション]\n"
            "        velmora --convert テキスト...\n"
            "        velmora --convert -\n"
            "\n"
            "色を探し、RGB(r,g,b)、&H00BBGGRR、#RRGGBB の形でクリップボードに渡すための\n"
            "色設計ツールです。オプションがなければウィンドウを開きます。\n"
            "\n"
            "  --convert テキスト...  各テキストを貼り付けボタン (<<) と同じ規則で読み、\n"
            "                         コピーラベルの三つのテキストをタブ区切りで一行ずつ出力する。\n"
            "                         \"-\" なら標準入力から一行ずつ読む。読めないテキストが\n"
            "                         あれば終了コードは 1。\n"
            "  --help, -h             この説明を表示して終了する。\n"
            "  --version              版を表示して終了する。\n"
            "\n"
            "お気に入りは velmora.ini に保存されます: 実行ファイルのフォルダーに書き込めれば\n"
            "そこに、そうでなければ $XDG_CONFIG_HOME/velmora/ (既定は ~/.config/velmora/)。\n",
            to);
        return;
    }
    std::fputs(
        "Usage: velmora [Qt options]\n"
        "       velmora --convert TEXT...\n"
        "       velmora --convert -\n"
        "\n"
        "A colour-design aid: find a colour and carry it to source code or a web page as\n"
        "RGB(r,g,b), &H00BBGGRR or #RRGGBB. Without options it opens its window.\n"
        "\n"
        "  --convert TEXT...  read each TEXT as the paste button (<<) reads the clipboard and\n"
        "                     print the three copy texts, tab-separated, one line each; with\n"
        "                     \"-\", read one text per line from standard input. Exit status 1\n"
        "                     when any text was refused.\n"
        "  --help, -h         print this help and exit.\n"
        "  --version          print the version and exit.\n"
        "\n"
        "Favourites are kept in velmora.ini: beside the executable when its folder is\n"
        "writable, otherwise in $XDG_CONFIG_HOME/velmora/ (default ~/.config/velmora/).\n",
        to);
}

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

// The executable's folder, found before any Qt application exists: the kernel's link
// where there is one, else the folder of the name the program was started by.
std::string programFolder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0 ? argv0 : "velmora", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// The headless platform with the window's system colours: the first system colour
// asked for makes the Qt application whose palette the window would use.
class ConvertPlatform : public forms::HeadlessPlatform {
public:
    explicit ConvertPlatform(std::vector<char*> qtArgs) : args_(std::move(qtArgs)) {
        folder = cli::programFolder(args_.front());
    }
    ~ConvertPlatform() override {
        qt_.reset();
        app_.reset();
    }
    std::string settingsFolder() override {
        return forms::location::settingsFolder(folder, ini::LocationNames());
    }
    forms::Colour sysColour(int n) override {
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

    std::vector<char*> args_;
    int argc_ = 0;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<view::QtPlatform> qt_;
};

// The program without a window; convert() is one press of the paste button.
class Converter {
public:
    explicit Converter(std::vector<char*> qtArgs) : plat_(std::move(qtArgs)) {
        forms::setPlatform(&plat_);
        program_ = std::make_unique<Program>();
        program_->Color.load();
        // The channel bars are drawn on every change and seen by no one here: without
        // pixels, a conversion costs the texts alone. The swatch, through which colours
        // are resolved, keeps its size.
        for (forms::PictureBox& bar : program_->Color.picCol) {
            forms::Rect r = bar.rect();
            r.width = r.height = 0;
            bar.setRect(r);
        }
    }
    ~Converter() {
        // The program's own shut-down; nothing was changed, so nothing is saved.
        if (program_->Color.loaded()) program_->Color.unload();
        program_.reset();
        forms::setPlatform(nullptr);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Appends the line for `text` to `out` (standard output) or `err` (refused).
    bool convert(std::string_view text, std::string& out, std::string& err) {
        plat_.clipText = forms::fromUtf8(text);
        plat_.messages.clear();
        program_->Color.cmdPaste_Click();
        if (!plat_.messages.empty()) {
            err += kRefused;
            err += '\t';
            err += text;
            err += '\n';
            return false;
        }
        for (size_t i = 0; i < 3; ++i) {
            out += forms::toUtf8(program_->Color.CopyText[i]);
            out += i < 2 ? '\t' : '\n';
        }
        return true;
    }

private:
    ConvertPlatform plat_;
    std::unique_ptr<Program> program_;
};

void put(std::string& s, std::FILE* to) {
    if (!s.empty()) std::fwrite(s.data(), 1, s.size(), to);
    s.clear();
}

// Calls `each` with every line read from `fd`, without its LF; a last line without one
// counts too. Each read takes what is there, so a line typed at a terminal is answered
// at once. (Reading by hand, not through the standard streams: their set-up alone
// would make every start of the window pay for the streams' locale.)
template <class Each>
void forEachLine(int fd, Each each) {
    static char chunk[1 << 16];
    std::string line;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::string_view rest(chunk, static_cast<size_t>(n));
        for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
            if (line.empty()) {
                each(rest.substr(0, end));
            } else {
                line.append(rest.substr(0, end));
                each(std::string_view(line));
                line.clear();
            }
        }
        line.append(rest);
    }
    if (!line.empty()) each(std::string_view(line));
}

int convert(const std::vector<std::string_view>& texts, std::vector<char*> qtArgs) {
    Converter conv(std::move(qtArgs));
    bool allTaken = true;
    std::string out, err;
    if (texts.size() == 1 && texts[0] == "-") {
        // One text per line; a line's end is LF or CR LF. Output is written in blocks,
        // so memory stays flat however long the input runs.
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        forEachLine(STDIN_FILENO, [&](std::string_view t) {
            if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
            allTaken &= conv.convert(t, out, err);
            if (out.size() >= 1 << 15) put(out, stdout);
            if (!err.empty()) {
                put(out, stdout);
                std::fflush(stdout);
                put(err, stderr);
            }
        });
    } else {
        for (std::string_view t : texts) {
            allTaken &= conv.convert(t, out, err);
            put(out, stdout);
            std::fflush(stdout);
            put(err, stderr);
        }
    }
    put(out, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "velmora: cannot write the output: %s\n", std::strerror(errno));
        return 1;
    }
    return allTaken ? 0 : 1;
}

int refuse(const char* what, std::string_view arg) {
    std::fprintf(stderr, "velmora: %s: %.*s\n\n", what, static_cast<int>(arg.size()), arg.data());
    usage(stderr);
    return 2;
}

}  // namespace

std::optional<int> run(int argc, char** argv) {
    bool help = false, version = false, convertAsked = false;
    std::vector<std::string_view> texts;
    std::vector<char*> qtArgs{argc > 0 ? argv[0] : const_cast<char*>("velmora")};
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h" || a == "-?") {
            help = true;
        } else if (a == "--version") {
            version = true;
        } else if (a == "--convert") {
            convertAsked = true;
            for (++i; i < argc; ++i) texts.emplace_back(argv[i]);
            if (texts.empty()) return refuse("--convert needs a text, or - for standard input", a);
        } else {
            std::string_view name, value;
            switch (qtOption(a, name, value)) {
                case QtOption::None:
                    return refuse(a.size() > 1 && a[0] == '-' ? "unknown option" : "unexpected argument", a);
                case QtOption::Flag:
                    qtArgs.push_back(argv[i]);
                    break;
                case QtOption::WithValueInline:
                    qtArgs.push_back(argv[i]);
                    if (name == "platform")
                        qputenv("QT_QPA_PLATFORM", QByteArray(value.data(), value.size()));
                    break;
                case QtOption::WithValue:
                    if (i + 1 >= argc) return refuse("this option needs a value", a);
                    qtArgs.push_back(argv[i]);
                    qtArgs.push_back(argv[++i]);
                    // The window's check for a desktop accepts the platform named here.
                    if (name == "platform") qputenv("QT_QPA_PLATFORM", argv[i]);
                    break;
            }
        }
    }
    if (help) {
        usage(stdout);
        return 0;
    }
    if (version) {
        std::puts("velmora " VELMORA_VERSION);
        return 0;
    }
    if (convertAsked) return convert(texts, std::move(qtArgs));

    // The window: the name gives the window its class (WM_CLASS "velmora", "velmora"),
    // the desktop file name the desktop's id (the Wayland app id), which the desktop
    // file's StartupWMClass and name match.
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    return std::nullopt;
}

}  // namespace cli
