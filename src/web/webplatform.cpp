#include "web/webplatform.h"

#include <sys/stat.h>

#include <cstdio>

#include "forms/controls.h"
#include "forms/text.h"
#include "web/page.h"
#include "web/view.h"

namespace web {

namespace {

std::string settingsPath() { return std::string(WebPlatform::kFolder) + "/velmora.ini"; }

bool readWhole(const std::string& path, std::vector<unsigned char>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    unsigned char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

}  // namespace

WebPlatform::WebPlatform() {
    // The file as the page put it there at start is what the storage holds already.
    struct stat st {};
    if (::stat(settingsPath().c_str(), &st) == 0 && readWhole(settingsPath(), settings_.bytes)) {
        settings_.present = true;
        settings_.size = st.st_size;
        settings_.mtime = static_cast<long long>(st.st_mtime);
        settings_.inode = static_cast<long long>(st.st_ino);
    }
    Views::get().afterInput = [this] { syncSettings(); };
}

void WebPlatform::syncSettings() {
    if (!pendingDownload_.empty()) {
        std::vector<unsigned char> bytes;
        if (readWhole(pendingDownload_, bytes)) {
            const std::string name = pendingDownload_.substr(pendingDownload_.find_last_of('/') + 1);
            page::download(name, bytes.data(), static_cast<int>(bytes.size()));
            std::remove(pendingDownload_.c_str());
            pendingDownload_.clear();
        }
    }
    struct stat st {};
    const bool present = ::stat(settingsPath().c_str(), &st) == 0;
    if (!present) {
        if (settings_.present) {
            settings_ = {};
            page::storeSettings(nullptr, 0, false);
        }
        return;
    }
    // A large file is read again only when its size, time or node changed; a small one
    // is compared byte for byte (two saves within the same millisecond keep the time).
    const bool sameStat = settings_.present && settings_.size == st.st_size &&
                          settings_.mtime == static_cast<long long>(st.st_mtime) &&
                          settings_.inode == static_cast<long long>(st.st_ino);
    if (sameStat && st.st_size > 262144) return;
    std::vector<unsigned char> bytes;
    if (!readWhole(settingsPath(), bytes)) return;
    settings_.size = st.st_size;
    settings_.mtime = static_cast<long long>(st.st_mtime);
    settings_.inode = static_cast<long long>(st.st_ino);
    if (settings_.present && bytes == settings_.bytes) return;
    settings_.present = true;
    settings_.bytes = std::move(bytes);
    page::storeSettings(settings_.bytes.data(), static_cast<int>(settings_.bytes.size()), true);
}

// ---- the clipboard ----

void WebPlatform::clipboardClear() { page::clipboardWrite(u""); }

void WebPlatform::clipboardSetText(const std::u16string& text) { page::clipboardWrite(text); }

bool WebPlatform::readClipboard(std::u16string& text) {
    page::clipboardRead(text);
    return true;
}

bool WebPlatform::clipboardHasText() {
    std::u16string text;
    readClipboard(text);
    return !text.empty();
}

std::u16string WebPlatform::clipboardText() {
    std::u16string text;
    readClipboard(text);
    return text;
}

// ---- the message box, the beep, colours, the screen ----

void WebPlatform::messageBox(const std::u16string& text, const std::u16string& caption, Icon icon) {
    syncSettings();  // a file just written for saving goes before the message about it
    // The modal form on top, else the main window, owns the box.
    FormView* ov = Views::get().messageOwner();
    const int box = page::messageBoxOpen(text, caption.empty() ? appTitle() : caption, static_cast<int>(icon),
                                         ov ? ov->id() : -1);
    Views::get().flush();
    while (!page::messageBoxDone(box)) {
        page::waitForInput();
        Views::get().drain();
    }
}

void WebPlatform::beep() { page::beep(); }

forms::Colour WebPlatform::sysColour(int n) {
    if (n < 0 || n >= forms::kSysColourCount) return 0;
    const int32_t c = page::sysColour(n);
    return c < 0 ? forms::classicSysColour(n) : static_cast<forms::Colour>(c);
}

std::pair<int, int> WebPlatform::screenSizeTwips() {
    return {static_cast<int>(page::viewportWidth() * forms::kTwipsPerPixel),
            static_cast<int>(page::viewportHeight() * forms::kTwipsPerPixel)};
}

void WebPlatform::doEvents() {
    // The page shows what the program drew when the input's handling returns; nothing
    // else can run before then without sleeping in the middle of a handler.
    Views::get().flush();
}

void WebPlatform::writeReport(const std::u16string& text) {
    forms::Platform::writeReport(text);  // the browser's console (standard error)
}

// ---- windows ----

void WebPlatform::formLoaded(forms::Form& form) { Views::get().formLoaded(form); }

void WebPlatform::formUnloaded(forms::Form& form) {
    const bool main = &form == Views::get().mainForm();
    Views::get().formUnloaded(form);
    if (main) {
        // The program ends: the storage first, then the page is told.
        syncSettings();
        page::exitProgram(failedQuietly() ? 1 : 0);
    }
}

void WebPlatform::runModal(forms::Form& form) {
    Views::get().flush();
    while (form.loaded() && form.isVisible()) {
        page::waitForInput();
        Views::get().drain();
    }
}

// ---- files ----

namespace {

// A file name of the user's as one component of a path here.
std::string safeName(const std::u16string& name, const std::u16string& extension) {
    std::string n = forms::toUtf8(name);
    for (char& c : n)
        if (c == '/' || c == '\\' || c == 0) c = '_';
    if (n.empty() || n == "." || n == "..") n = "palette";
    const std::string ext = "." + forms::toUtf8(extension);
    if (!extension.empty() &&
        (n.size() < ext.size() || n.compare(n.size() - ext.size(), ext.size(), ext) != 0))
        n += ext;
    return n;
}

}  // namespace

std::optional<std::string> WebPlatform::askSaveFile(const FileDialog& dialog) {
    const std::string folder = std::string(kFolder) + "/downloads";
    ::mkdir(folder.c_str(), 0700);
    pendingDownload_ = folder + "/" + safeName(dialog.fileName, dialog.extension);
    std::remove(pendingDownload_.c_str());
    return pendingDownload_;
}

std::optional<std::string> WebPlatform::askOpenFile(const FileDialog& dialog) {
    const std::string folder = std::string(kFolder) + "/uploads";
    ::mkdir(folder.c_str(), 0700);
    std::string path;
    Views::get().flush();
    if (!page::chooseFile(dialog.extension, folder, path)) return std::nullopt;
    return path;
}

std::u16string WebPlatform::openFolderUnavailable() {
    return u"ブラウザーのページには開けるフォルダーがありません。\n設定ファイル velmora.ini "
           u"はブラウザーの中に"
           u"保存されていて、\nタスクバーの「velmora.ini を保存」でダウンロードできます。";
}

// ---- the eyedropper ----

std::u16string WebPlatform::screenPickUnavailable() {
    if (page::eyeDropperAvailable()) return {};
    return forms::Platform::screenPickUnavailable();
}

void WebPlatform::pickScreenColour(std::function<void(forms::Colour)> picked) {
    Views::get().picked = std::move(picked);
    pickUnder_ = true;
    page::eyeDropperOpen();
}

void WebPlatform::endScreenPick() {
    if (!pickUnder_) return;
    pickUnder_ = false;
    Views::get().picked = nullptr;
    page::eyeDropperEnd();
}

}  // namespace web
