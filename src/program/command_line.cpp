// The command line. --convert reads each text exactly as the paste button reads the
// clipboard, on the program without a window (the real frmColor and its handlers), and
// prints the three texts the copy labels then show, and with --all the edit menu's
// seven further notations. --contrast reads two texts the same way and prints the
// contrast ratio of the two colours with its verdicts, as the hue window shows them
// for the sample. System codes resolve to the colours the view's window would paint.
#include "program/command_line.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "app/frmColor.h"
#include "app/texts.h"
#include "color/contrast.h"
#include "forms/text.h"
#include "program/program.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

namespace commandline {

namespace {

const std::string kRefused = forms::toUtf8(kNotAColourText);

// The platform of a program that shows nothing: no clipboard of the desktop's (the
// texts are handed to the paste directly), no message boxes, no windows; only the
// system colours are the view's.
class QuietPlatform : public forms::Platform {
public:
    explicit QuietPlatform(std::function<forms::Colour(int)> sysColour) : sysColour_(std::move(sysColour)) {}
    void clipboardClear() override { clip_.reset(); }
    void clipboardSetText(const std::u16string& text) override { clip_ = text; }
    bool clipboardHasText() override { return clip_.has_value(); }
    std::u16string clipboardText() override { return clip_.value_or(u""); }
    void messageBox(const std::u16string&, const std::u16string&, Icon) override {}
    void beep() override {}
    forms::Colour sysColour(int n) override {
        return sysColour_ ? sysColour_(n) : forms::classicSysColour(n);
    }
    std::pair<int, int> screenSizeTwips() override {
        return {1024 * forms::kTwipsPerPixel, 768 * forms::kTwipsPerPixel};
    }
    std::string programFolder() override { return "."; }
    void doEvents() override {}
    void formLoaded(forms::Form&) override {}
    void formUnloaded(forms::Form&) override {}
    void runModal(forms::Form&) override {}

private:
    std::function<forms::Colour(int)> sysColour_;
    std::optional<std::u16string> clip_;
};

// The quiet platform with the settings file where the view's window keeps it, for the
// commands on the favourites.
class SettingsPlatform : public QuietPlatform {
public:
    explicit SettingsPlatform(const View& view) : QuietPlatform(view.sysColour), view_(view) {}
    std::string settingsFolder() override { return view_.settingsFolder ? view_.settingsFolder() : "."; }
    void makeSettingsFolder() override {
        if (view_.makeSettingsFolder) view_.makeSettingsFolder();
    }
    std::string rewriteCopyFolder() override {
        return view_.rewriteCopyFolder ? view_.rewriteCopyFolder() : std::string();
    }

private:
    const View& view_;
};

bool japanese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return std::strncmp(v, "ja", 2) == 0;
    }
    return false;
}

void usage(std::FILE* to, const View& view) {
    const bool ja = japanese();
    const std::string& opts = ja ? view.optionsJa : view.optionsEn;
    const std::string first = opts.empty() ? "velmora\n" : "velmora [" + opts + "]\n";
    if (ja) {
        std::fputs(("使い方: " + first).c_str(), to);
        std::fputs(
            "        velmora --convert [--all] テキスト...\n"
            "        velmora --convert [--all] -\n"
            "        velmora --contrast 文字の色 背景の色\n"
            "        velmora --export-gpl ファイル | --import-gpl ファイル\n"
            "\n"
            "色を探し、RGB(r,g,b)、&H00BBGGRR、#RRGGBB の形でクリップボードに渡すための\n"
            "色設計ツールです。オプションがなければウィンドウを開きます。\n"
            "\n"
            "  --convert テキスト...  各テキストを貼り付けボタン (<<) と同じ規則で読み、\n"
            "                         コピーラベルの三つのテキストをタブ区切りで一行ずつ出力する。\n"
            "                         \"-\" なら標準入力から一行ずつ読み、一行に一行で答える\n"
            "                         (読めない行には空行)。読めないテキストがあれば終了コードは 1。\n"
            "  --all                  「その他の形式でコピー」の七つの形式も続けて出力する。\n"
            "  --contrast 文字の色 背景の色\n"
            "                         二つのテキストを貼り付けと同じ規則で読み、WCAG 2.2 のコントラスト比\n"
            "                         (例 4.54:1。基準に届かない比は切り上げて基準の値には表示しない)\n"
            "                         と判定 (通常の文字 AA 4.5・AAA 7、大きな文字 AA 3・AAA 4.5) を\n"
            "                         タブ区切りの一行で出力する。読めないテキストなら終了コードは 1。\n"
            "  --export-gpl ファイル  お気に入りをすべて順に GIMP パレット (.gpl) に書き出す。\n"
            "  --import-gpl ファイル  GIMP パレットの色をお気に入りの最後に加えて保存する。\n"
            "                         読めない行があれば (行番号を表示)、または上限 32767 件に\n"
            "                         入りきらなければ、何も加えず終了コード 1。\n"
            "  --help, -h             この説明を表示して終了する。\n"
            "  --version              版を表示して終了する。\n"
            "\n"
            "ウィンドウでは: チャンネルの欄とバー、25 のシステムカラー、パレット、スポイト\n"
            "(表示メニュー。Wayland ではデスクトップのポータルの色選択)、お気に入り、貼り付け\n"
            "(<<) で色を設定し、三つのラベルのクリック (または Tab で移って Space か Enter) で\n"
            "コピーします。編集メニューの「その他の形式でコピー」は CSS の rgb()・hsl()、\n"
            "#rrggbb、0xRRGGBB、Color.FromArgb、数値三つの形でコピーします。表示メニューの\n"
            "「色相・彩度」は HSL と HSV の数値とバーで色を設定し、見本の文字と背景の\n"
            "コントラスト比と判定を示します。\n"
            "\n"
            "お気に入りは velmora.ini に保存されます。使うファイルは次の順に決まります:\n"
            "  1. 実行ファイルの横に書き込める velmora.ini があれば、それ。\n"
            "  2. 実行ファイルのフォルダーに書き込めて、インストールされたコピーでなければ\n"
            "     (bin の隣の share/metainfo に AppStream ファイルがなければ)、そのフォルダー。\n"
            "  3. それ以外 (インストールされたコピーなど) は利用者ごとの\n"
            "     $XDG_CONFIG_HOME/velmora/velmora.ini (XDG_CONFIG_HOME が未設定か絶対パスで\n"
            "     なければ ~/.config/velmora/velmora.ini)。\n"
            "書き込めるかどうかは権限ビットで判断します (root でも読み取り専用は書きません)。\n",
            to);
        return;
    }
    std::fputs(("Usage: " + first).c_str(), to);
    std::fputs(
        "       velmora --convert [--all] TEXT...\n"
        "       velmora --convert [--all] -\n"
        "       velmora --contrast FOREGROUND BACKGROUND\n"
        "       velmora --export-gpl FILE | --import-gpl FILE\n"
        "\n"
        "A colour-design aid: find a colour and carry it to source code or a web page as\n"
        "RGB(r,g,b), &H00BBGGRR or #RRGGBB. Without options it opens its window.\n"
        "\n"
        "  --convert TEXT...  read each TEXT as the paste button (<<) reads the clipboard and\n"
        "                     print the three copy texts, tab-separated, one line each; with\n"
        "                     \"-\", read one text per line from standard input and answer\n"
        "                     each line with one line (an empty one for a refused text).\n"
        "                     Exit status 1 when any text was refused.\n"
        "  --all              also print the edit menu's seven further notations.\n"
        "  --contrast FOREGROUND BACKGROUND\n"
        "                     read both texts as the paste button does and print, on one\n"
        "                     tab-separated line, their WCAG 2.2 contrast ratio (e.g. 4.54:1;\n"
        "                     a ratio short of a level never shows as that level) and the\n"
        "                     verdicts for normal text (AA 4.5, AAA 7) and large text (AA 3,\n"
        "                     AAA 4.5). Exit status 1 when a text was refused.\n"
        "  --export-gpl FILE  write every favourite, in order, to FILE as a GIMP palette (.gpl).\n"
        "  --import-gpl FILE  add the colours of the GIMP palette FILE after the favourites\n"
        "                     and save them; a line that cannot be read (its number is told)\n"
        "                     or more colours than the 32767 favourites hold: nothing is\n"
        "                     added, exit status 1.\n"
        "  --help, -h         print this help and exit.\n"
        "  --version          print the version and exit.\n"
        "\n"
        "In the window: set the colour with the channel boxes and bars, the 25 system\n"
        "colours, the palette, the eyedropper (View menu; on Wayland the desktop portal's\n"
        "colour picker), a favourite or a paste (<<); copy it with a click on one of the\n"
        "three labels, or Tab to one and press Space or Enter. Edit > other notations\n"
        "copies CSS rgb() and hsl(), #rrggbb, 0xRRGGBB, Color.FromArgb and a plain triple.\n"
        "View > hue and saturation sets the colour by HSL and HSV numbers and bars, and\n"
        "shows the contrast ratio of the sample's text on its background with the verdicts.\n"

        "\n"
        "Favourites are kept in velmora.ini, the first of these that applies:\n"
        "  1. a velmora.ini beside the executable that may be written;\n"
        "  2. the executable's folder, when it may be written and the copy is not\n"
        "     installed (installed: an AppStream file in share/metainfo beside its bin);\n"
        "  3. otherwise, an installed copy included, the per-user file\n"
        "     $XDG_CONFIG_HOME/velmora/velmora.ini (~/.config/velmora/velmora.ini when\n"
        "     XDG_CONFIG_HOME is unset or not an absolute path).\n"
        "Writable is judged by the permission bits too, so even root leaves a read-only\n"
        "file or folder alone.\n",
        to);
}

void put(std::string& s, std::FILE* to) {
    if (!s.empty()) std::fwrite(s.data(), 1, s.size(), to);
    s.clear();
}

int readSome(char* into, size_t size) {
#ifdef _WIN32
    return ::_read(0, into, static_cast<unsigned>(size));
#else
    return static_cast<int>(::read(STDIN_FILENO, into, size));
#endif
}

// One text: its line on `out`, or, refused, the message on `err` (and, when each input
// line must have its answer, an empty line on `out`).
bool convertOne(Converter& conv, std::string_view text, bool all, bool paired, std::string& out,
                std::string& err) {
    const auto texts = conv.convert(forms::fromUtf8(text), all);
    if (!texts) {
        err += kRefused;
        err += '\t';
        err += text;
        err += '\n';
        if (paired) out += '\n';
        return false;
    }
    for (size_t i = 0; i < texts->size(); ++i) {
        out += forms::toUtf8((*texts)[i]);
        out += i + 1 < texts->size() ? '\t' : '\n';
    }
    return true;
}

int convert(const std::vector<std::string_view>& texts, bool all, const View& view) {
    Converter conv(view.sysColour);
    bool allTaken = true;
    std::string out, err;
    if (texts.size() == 1 && texts[0] == "-") {
        // One answer a line, so that the n-th output line belongs to the n-th input
        // line. Output is written in blocks, so memory stays flat however long the input
        // runs, and each refusal is told in its place. (Read by hand, not through the
        // standard streams: their set-up alone would make every start of the window pay
        // for the streams' locale.)
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        static char chunk[1 << 16];
        LineSplitter lines;
        auto each = [&](std::string_view t) {
            allTaken &= convertOne(conv, t, all, true, out, err);
            if (out.size() >= 1 << 15) put(out, stdout);
            if (!err.empty()) {
                put(out, stdout);
                std::fflush(stdout);
                put(err, stderr);
            }
        };
        for (;;) {
            const int n = readSome(chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            lines.feed(std::string_view(chunk, static_cast<size_t>(n)), each);
        }
        lines.finish(each);
    } else {
        for (std::string_view t : texts) {
            allTaken &= convertOne(conv, t, all, false, out, err);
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

// --export-gpl / --import-gpl: the program without a window, its favourites read from
// the settings file its window would use, the palette file written or read as the
// favourites menu does it, and for an import the favourites saved as at the window's
// close. Status 0 when done, 1 when refused (nothing changed) or not saved.
int paletteFile(bool exporting, const std::string& file, const View& view) {
    SettingsPlatform plat(view);
    forms::setPlatform(&plat);
    int status = 0;
    std::u16string said;
    {
        auto program = std::make_unique<Program>();
        frmColor& c = program->Color;
        c.load();
        if (c.favFile == forms::profile::FileState::Unreadable) {
            said = u"設定ファイルを読めません。\n" + forms::fromUtf8(c.favPath);
            status = 1;
        } else {
            const frmColor::PaletteOutcome o = exporting ? c.ExportPalette(file) : c.ImportPalette(file);
            said = o.message;
            status = o.done ? 0 : 1;
            if (o.done && c.oKini == 1) {
                if (const auto failed = c.WriteFavorites()) {
                    said = u"お気に入りを保存できませんでした。\n" + *failed;
                    status = 1;
                }
            }
        }
        // Saved above, or nothing to save: the close writes nothing more.
        c.oKini = 0;
        if (c.loaded()) c.unload();
    }
    forms::setPlatform(nullptr);
    if (!said.empty()) std::fprintf(stderr, "velmora: %s\n", forms::toUtf8(said).c_str());
    return status;
}

// The contrast line: the ratio, then the four verdicts, tab-separated, e.g.
// "4.54:1	AA pass	AAA fail	AA large pass	AAA large pass".
std::string contrastLine(forms::Colour fore, forms::Colour back) {
    auto rgb = [](forms::Colour c) { return Rgb{c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; };
    const double ratio = ContrastRatio(rgb(fore), rgb(back));
    const ContrastVerdicts v = VerdictsOf(ratio);
    auto verdict = [](const char* level, bool pass) {
        return std::string("\t") + level + (pass ? " pass" : " fail");
    };
    return forms::toUtf8(ContrastText(ratio)) + verdict("AA", v.aaNormal) + verdict("AAA", v.aaaNormal) +
           verdict("AA large", v.aaLarge) + verdict("AAA large", v.aaaLarge) + "\n";
}

int contrast(std::string_view foreText, std::string_view backText, const View& view) {
    Converter conv(view.sysColour);
    std::optional<forms::Colour> colours[2];
    bool refused = false;
    const std::string_view texts[2] = {foreText, backText};
    for (int i = 0; i < 2; ++i) {
        colours[i] = conv.colourOf(forms::fromUtf8(texts[i]));
        if (!colours[i]) {
            std::string err = kRefused + '\t' + std::string(texts[i]) + '\n';
            put(err, stderr);
            refused = true;
        }
    }
    if (refused) return 1;
    std::string out = contrastLine(*colours[0], *colours[1]);
    put(out, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "velmora: cannot write the output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

int refuse(const char* what, std::string_view arg, const View& view) {
    std::fprintf(stderr, "velmora: %s: %.*s\n\n", what, static_cast<int>(arg.size()), arg.data());
    usage(stderr, view);
    return 2;
}

}  // namespace

struct Converter::Impl {
    explicit Impl(std::function<forms::Colour(int)> sysColour) : plat(std::move(sysColour)) {
        forms::setPlatform(&plat);
        program = std::make_unique<Program>();
        program->Color.readsFavorites = false;
        program->Color.load();
        // The channel bars are drawn on every change and seen by no one here: without
        // pixels, a conversion costs the texts alone (a sixth of the time). The swatch,
        // through which colours are resolved, keeps its size.
        for (forms::PictureBox& bar : program->Color.picCol) {
            forms::Rect r = bar.rect();
            r.width = r.height = 0;
            bar.setRect(r);
        }
    }
    ~Impl() {
        // The program's own shut-down; nothing was changed, so nothing is saved.
        if (program->Color.loaded()) program->Color.unload();
        program.reset();
        forms::setPlatform(nullptr);
    }
    QuietPlatform plat;
    std::unique_ptr<Program> program;
};

Converter::Converter(std::function<forms::Colour(int)> sysColour) : impl_(new Impl(std::move(sysColour))) {}

Converter::~Converter() { delete impl_; }

std::optional<std::vector<std::u16string>> Converter::convert(std::u16string_view text, bool all) {
    frmColor& c = impl_->program->Color;
    if (!c.PasteText(text)) return std::nullopt;
    std::vector<std::u16string> texts(c.CopyText.begin(), c.CopyText.end());
    if (all)
        for (size_t i = 0; i < c.mnuEditOtherList.size(); ++i)
            texts.push_back(c.OtherForm(static_cast<int>(i)));
    return texts;
}

std::optional<forms::Colour> Converter::colourOf(std::u16string_view text) {
    frmColor& c = impl_->program->Color;
    if (!c.PasteText(text)) return std::nullopt;
    return PackColor(c.Col[0], c.Col[1], c.Col[2]);
}

int Converter::favouritesHeld() const { return impl_->program->Color.Kaz; }

std::optional<int> run(int argc, char** argv, const View& view) {
    bool help = false, version = false, convertAsked = false, all = false;
    std::vector<std::string_view> texts;
    std::optional<std::pair<std::string_view, std::string_view>> contrastPair;
    std::optional<std::pair<bool, std::string>> palette;  // (export, file)
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h" || a == "-?") {
            help = true;
        } else if (a == "--version") {
            version = true;
        } else if (a == "--all") {
            all = true;
        } else if (a == "--export-gpl" || a == "--import-gpl") {
            if (palette) return refuse("one palette file at a time", a, view);
            if (i + 1 >= argc) return refuse("this option needs a file", a, view);
            palette.emplace(a == "--export-gpl", argv[++i]);
        } else if (a == "--convert") {
            convertAsked = true;
            ++i;
            if (i < argc && std::string_view(argv[i]) == "--all") {
                all = true;
                ++i;
            }
            for (; i < argc; ++i) texts.emplace_back(argv[i]);
            if (texts.empty()) return refuse("--convert needs a text, or - for standard input", a, view);
        } else if (a == "--contrast") {
            if (argc - i < 3)
                return refuse("--contrast needs two colours, the foreground and the background", a, view);
            contrastPair = {argv[i + 1], argv[i + 2]};
            i += 2;
        } else {
            const int n = view.ownOption ? view.ownOption(i, argc, argv) : 0;
            if (n < 0) return refuse("this option needs a value", a, view);
            if (n == 0)
                return refuse(a.size() > 1 && a[0] == '-' ? "unknown option" : "unexpected argument", a,
                              view);
            i += n - 1;
        }
    }
    if (help) {
        usage(stdout, view);
        return 0;
    }
    if (version) {
        std::puts("velmora " VELMORA_VERSION);
        return 0;
    }
    if (all && !convertAsked) return refuse("--all goes with --convert", "--all", view);
    if (contrastPair && convertAsked)
        return refuse("--contrast does not go with --convert", "--contrast", view);
    if (palette && convertAsked) return refuse("--convert goes without a palette file", "--convert", view);
    if (palette && contrastPair) return refuse("--contrast goes without a palette file", "--contrast", view);
    if (palette) return paletteFile(palette->first, palette->second, view);
    if (convertAsked) return convert(texts, all, view);
    if (contrastPair) return contrast(contrastPair->first, contrastPair->second, view);
    return std::nullopt;
}

}  // namespace commandline
