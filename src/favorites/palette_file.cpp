// frmColor's palette files: the favourites written to a .gpl file that paint programs
// read, and the colours of such a file added to the favourites, from the favourites menu
// (through the desktop's file dialogs) and from the command line. The format is
// favorites/gpl; the files are written with the settings file's safe replacement.
#include <string>
#include <string_view>
#include <vector>

#include "app/frmColor.h"
#include "color/colortext.h"
#include "favorites/favlist.h"
#include "favorites/gpl.h"
#include "favorites/ini.h"
#include "forms/profile.h"
#include "forms/profile_io.h"
#include "forms/text.h"

namespace {

constexpr char16_t kFilterName[] = u"GIMP パレット (*.gpl)";
constexpr char16_t kExtension[] = u"gpl";
constexpr char16_t kExportTitle[] = u"パレットファイルに書き出す";
constexpr char16_t kImportTitle[] = u"パレットファイルから読み込む";
constexpr char16_t kOfferedName[] = u"velmora.gpl";

std::u16string Number(size_t n) { return DecText(static_cast<int64_t>(n)); }

// The palette's name in the file: the file's name without its extension (a name that
// only starts with a dot keeps it, as do "." and "..").
std::u16string PaletteName(const std::string& path) {
    std::string stem = forms::profile::io::baseName(path);
    if (stem != "." && stem != "..")
        if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    std::u16string name = forms::fromUtf8(stem);
    return name.empty() ? u"Velmora" : name;
}

// Whether `path` is the settings file itself (the same file by any name): a palette
// written there would put the favourites out of the program's reach.
bool IsSettingsFile(const std::string& path, const std::string& settings) {
    return forms::profile::SameFile(path, settings);
}

enum class ReadState { Read, Unreadable, TooLarge };

// The file's bytes, read up to one byte past the palette's limit.
ReadState ReadPaletteBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    bool over = false;
    long err = 0;
    const auto r = forms::profile::io::readStream(
        path,
        [&](std::string_view piece) {
            if (over) return;
            if (bytes.size() + piece.size() > gpl::kMaxFileBytes) {
                over = true;
                bytes.clear();
                return;
            }
            bytes.append(piece);
        },
        err);
    if (r != forms::profile::io::ReadResult::Ok) {
        bytes.clear();
        return ReadState::Unreadable;
    }
    return over ? ReadState::TooLarge : ReadState::Read;
}

std::u16string ImportRefusal(const std::string& path, const std::u16string& why) {
    return u"パレットファイルを読み込めませんでした。\n" + forms::fromUtf8(path) + u"\n" + why +
           u"\nお気に入りは変わっていません。";
}

std::u16string LineFault(const gpl::Parsed& p) {
    const std::u16string at = Number(p.line) + u" 行目: ";
    switch (p.fault) {
        case gpl::Fault::NotAPalette:
            return at + u"パレットファイルは「GIMP Palette」の行で始まります。";
        case gpl::Fault::BadColour:
            return at + u"色の行は 0 から 255 の三つの数 (R G B) と、空白に続く名前です。";
        case gpl::Fault::OutOfRange:
            return at + u"色の値は 0 から 255 までです。";
        case gpl::Fault::TooLarge:
        case gpl::Fault::None:
            break;
    }
    return at;
}

void Tell(const frmColor::PaletteOutcome& o) {
    if (o.message.empty()) return;
    forms::platform().messageBox(
        o.message, forms::platform().appTitle(),
        o.done ? forms::Platform::Icon::Information : forms::Platform::Icon::Exclamation);
}

}  // namespace

frmColor::PaletteOutcome frmColor::ExportPalette(const std::string& path) {
    const std::u16string shown = forms::fromUtf8(path);
    const std::u16string failed = u"パレットファイルに書き出せませんでした。\n" + shown;
    if (IsSettingsFile(path, favPath.empty() ? ini::IniPathBytes() : favPath))
        return {false, failed + u"\nこれはお気に入りの設定ファイルです。"};
    std::vector<gpl::Line> lines;
    lines.reserve(static_cast<size_t>(Kaz));
    size_t comments = 0;
    for (int n = 1; n <= Kaz; ++n) {  // int: Kaz may be 32767
        std::u16string text(mnuFavSelList.caption(n));
        const auto rgb = gpl::FavoriteColour(text);
        if (!rgb) ++comments;
        lines.push_back({rgb, std::move(text)});
    }
    try {
        // No copy folder: a folder that refuses new files refuses the palette too, rather
        // than leave a copy that only the settings file's next read would clear.
        forms::profile::WriteWholeFile(path, gpl::Write(PaletteName(path), lines), {});
    } catch (const std::exception&) {
        return {false, failed};
    }
    if (comments == 0) return {true, {}};
    return {
        true,
        Number(comments) +
            u" 件のお気に入りは色として読めないため、その文字列を「#」のコメント行として書き出しました。\n" +
            shown};
}

frmColor::PaletteOutcome frmColor::ImportPalette(const std::string& path) {
    std::string bytes;
    switch (ReadPaletteBytes(path, bytes)) {
        case ReadState::Unreadable:
            return {false, ImportRefusal(path, u"ファイルを読めません。")};
        case ReadState::TooLarge:
            return {false, ImportRefusal(path, u"ファイルが大きすぎます (16 MiB まで)。")};
        case ReadState::Read:
            break;
    }
    // The whole file is judged before one favourite is added.
    const gpl::Parsed p = gpl::Parse(bytes);
    bytes = std::string();
    if (p.fault == gpl::Fault::TooLarge)
        return {false, ImportRefusal(path, u"ファイルが大きすぎます (16 MiB まで)。")};
    if (p.fault != gpl::Fault::None) return {false, ImportRefusal(path, LineFault(p))};
    if (p.colours.empty()) return {true, u"パレットファイルに色がありません。\n" + forms::fromUtf8(path)};
    const size_t room = static_cast<size_t>(favlist::kMaxFavorites - Kaz);
    if (p.colours.size() > room)
        return {false, ImportRefusal(path, u"このファイルの " + Number(p.colours.size()) +
                                               u" 色は、お気に入りの上限 " +
                                               Number(static_cast<size_t>(favlist::kMaxFavorites)) +
                                               u" 件に入りきりません (あと " + Number(room) + u" 件まで)。")};
    // As the load and the add make them: items taken over hidden while item 0 is, so each
    // new one is shown, and the placeholders hidden.
    const bool hidden = Kaz > 0;
    for (const gpl::Colour& c : p.colours) {
        const std::u16string text = RgbForm(c.rgb[0], c.rgb[1], c.rgb[2]);
        ++Kaz;
        mnuFavSelList.load(Kaz, text);
        mnuFavDelList.load(Kaz, text);
        if (hidden) {
            mnuFavSelList.setVisible(Kaz, true);
            mnuFavDelList.setVisible(Kaz, true);
        }
    }
    mnuFavSelList[0].setVisible(false);
    mnuFavDelList[0].setVisible(false);
    oKini = 1;
    return {true, {}};
}

void frmColor::mnuFavExport_Click() {
    const auto path = forms::platform().askSaveFile({kExportTitle, kFilterName, kExtension, kOfferedName});
    if (path) Tell(ExportPalette(*path));
}

void frmColor::mnuFavImport_Click() {
    const auto path = forms::platform().askOpenFile({kImportTitle, kFilterName, kExtension, {}});
    if (path) Tell(ImportPalette(*path));
}
