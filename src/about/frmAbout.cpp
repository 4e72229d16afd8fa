// frmAbout: the layout of the window "バージョン情報" and its handlers, and the main
// window's help menu command that shows it.
#include "about/frmAbout.h"

#include <filesystem>
#include <system_error>

#include "app/design.h"
#include "app/frmColor.h"
#include "app/texts.h"
#include "favorites/ini.h"
#include "forms/text.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

namespace {

#ifdef _WIN32
bool isSeparator(char c) { return c == '\\' || c == '/'; }
#else
bool isSeparator(char c) { return c == '/'; }
#endif

constexpr char16_t kFolderTip[] = u"設定ファイルのあるフォルダーをファイルマネージャーで開く";

// What the fixed-pitch face of the path fits on one line of its label.
constexpr int kPathColumns = 52;

bool exists(const std::string& utf8, bool folder) {
    std::error_code error;
    const std::filesystem::path p(std::u8string(utf8.begin(), utf8.end()));
    return folder ? std::filesystem::is_directory(p, error) : std::filesystem::exists(p, error);
}

}  // namespace

std::u16string VersionText() { return forms::u16(VELMORA_VERSION); }

std::u16string BrokenPath(std::u16string_view path, int columns) {
    std::u16string out, line;
    int width = 0;
    size_t lastBreak = std::u16string::npos;  // in `line`, just after a separator
    auto wide = [](char16_t c) { return c < 0x20 || c > 0x7E ? 2 : 1; };
    for (const char16_t c : path) {
        const int w = wide(c);
        if (width + w > columns && !line.empty()) {
            // End the line after its last separator, else where it is full.
            const size_t cut = lastBreak != std::u16string::npos && lastBreak > 0 ? lastBreak : line.size();
            out += line.substr(0, cut);
            out += u'\n';
            line.erase(0, cut);
            width = 0;
            for (const char16_t d : line) width += wide(d);
            lastBreak = std::u16string::npos;
        }
        line += c;
        width += w;
        if (c == u'/' || c == u'\\') lastBreak = line.size();
    }
    return out + line;
}

frmAbout::frmAbout(frmColor& main) : Main(main) {
    setName("frmAbout");
    setCaption(u"バージョン情報");
    clientWidth = 5400;
    clientHeight = 2520;
    border = Border::FixedDialog;
    showInTaskbar = false;
    centerOnOwner = true;
    owner = &Main;
    font = design::kPGothic975;

    auto label = [this](forms::Label& l, const char* name, forms::Rect r, std::u16string caption) {
        l.create(*this, nullptr, name, r);
        l.setCaption(std::move(caption));
        l.setForeColor(static_cast<forms::Colour>(0x80000012));
        l.mnemonic = false;
        l.transparent = true;
    };
    label(lblName, "lblName", {240, 165, 4920, 285}, std::u16string(kAppTitle) + u" " + VersionText());
    lblName.setFont(design::kPGothic1125);
    std::u16string credit(kCreditLine);
    credit.erase(0, credit.find_first_not_of(u' '));
    label(lblCredit, "lblCredit", {240, 495, 4920, 195}, u"Copyright " + credit);
    label(lblLicence, "lblLicence", {240, 735, 4920, 195}, u"MIT ライセンス (同梱の LICENSE をご覧ください)");
    label(lblFileCaption, "lblFileCaption", {240, 1065, 4920, 195}, u"設定ファイル:");
    label(lblFile, "lblFile", {240, 1290, 4920, 600}, u"");
    lblFile.setFont(design::kGothic9);
    lblFile.border = true;
    lblFile.transparent = false;
    lblFile.setBackColor(static_cast<forms::Colour>(0x80000005));
    lblFile.setForeColor(static_cast<forms::Colour>(0x80000008));
    // What a screen reader says: the path whole, as one line.
    lblFile.accessibleName = u"設定ファイル";
    lblFile.accessibleValue = [this] { return forms::fromUtf8(FilePath()); };

    cmdFolder.create(*this, nullptr, "cmdFolder", {240, 2055, 2055, 315});
    cmdFolder.setCaption(u"フォルダーを開く(&O)");
    cmdFolder.setToolTip(kFolderTip);
    cmdClose.create(*this, nullptr, "cmdClose", {3600, 2055, 1560, 315});
    cmdClose.setCaption(u"閉じる(&C)");
    cmdClose.isDefault = true;
    cmdClose.isCancel = true;

    onActivate = [this] { Form_Activate(); };
    onQueryUnload = [this](int16_t& cancel, int16_t reason) { Form_QueryUnload(cancel, reason); };
    cmdFolder.onClick = [this] { cmdFolder_Click(); };
    cmdClose.onClick = [this] { cmdClose_Click(); };
}

std::string frmAbout::FilePath() const { return Main.favPath.empty() ? ini::IniPathBytes() : Main.favPath; }

std::string frmAbout::FileFolder() const {
    std::string path = FilePath();
    size_t end = path.size();
    while (end > 0 && !isSeparator(path[end - 1])) --end;
    // The separator stays only where the folder is a root ("/", "C:\").
    if (end > 1 && !(end == 3 && path[1] == ':')) --end;
    path.resize(end);
    return path;
}

void frmAbout::ShowAbout() {
    const std::string path = FilePath();
    const bool there = exists(path, false);
    lblFileCaption.setCaption(there ? u"設定ファイル:" : u"設定ファイル (お気に入りを保存すると作られます):");
    lblFile.setCaption(BrokenPath(forms::fromUtf8(path), kPathColumns));
    lblFile.accessibleValueChanged();
    // A folder that is not there yet cannot be shown. Where there are no folders at all,
    // the button stays within reach, saying why and what to do instead.
    const std::u16string why = forms::platform().openFolderUnavailable();
    cmdFolder.setToolTip(why.empty() ? kFolderTip : why);
    cmdFolder.setEnabled(!why.empty() || exists(FileFolder(), true));
    showModal();
}

// Enter or Esc right after the window opens closes it.
void frmAbout::Form_Activate() { cmdClose.setFocus(); }

void frmAbout::Form_QueryUnload(int16_t& cancel, int16_t reason) {
    // The user's close only hides the window; the program's unload at shut-down goes
    // through.
    if (reason == forms::Form::kByUser) {
        cancel = 1;
        hide();
    }
}

void frmAbout::cmdFolder_Click() {
    if (const std::u16string why = forms::platform().openFolderUnavailable(); !why.empty()) {
        forms::platform().messageBox(why, forms::platform().appTitle(), forms::Platform::Icon::Information);
        return;
    }
    const std::string folder = FileFolder();
    if (!forms::platform().openFolder(folder))
        forms::platform().messageBox(u"フォルダーを開けませんでした。\n" + forms::fromUtf8(folder),
                                     forms::platform().appTitle(), forms::Platform::Icon::Exclamation);
}

void frmAbout::cmdClose_Click() { hide(); }

void frmColor::mnuHelpAbout_Click() { About->ShowAbout(); }

void frmColor::UnloadAbout() {
    if (About && About->loaded()) About->unload();
}
