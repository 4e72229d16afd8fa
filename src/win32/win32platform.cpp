#include "win32/formwin.h"
//
#include <commctrl.h>
#include <shellapi.h>

#include <cstring>

#include "favorites/ini.h"
#include "forms/failure.h"
#include "forms/text.h"
#include "win32/eyedropper.h"
#include "win32/win32platform.h"

namespace win32 {

namespace {

// The clipboard may be held by another program for a moment: a few tries.
bool openClipboard(HWND owner) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(10);
    }
    return false;
}

struct ClipboardLock {
    explicit ClipboardLock(HWND owner) {
        if (!openClipboard(owner))
            forms::fail(forms::Failure::Kind::InvalidCall, "the clipboard cannot be opened");
    }
    ~ClipboardLock() { CloseClipboard(); }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;
};

std::string utf8(const std::wstring& w) {
    return forms::toUtf8(std::u16string(reinterpret_cast<const char16_t*>(w.data()), w.size()));
}

}  // namespace

Win32Platform::Win32Platform() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
}

Win32Platform::Win32Platform(std::string programFolder) : Win32Platform() {
    folder_ = std::move(programFolder);
}

Win32Platform::~Win32Platform() {
    // Windows still open: the dependent ones first.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = windows_.begin(); it != windows_.end();) {
            if ((pass == 0) == (it->first == main_)) {
                ++it;
                continue;
            }
            it = windows_.erase(it);
        }
}

HWND Win32Platform::mainWindow() const {
    if (!main_) return nullptr;
    FormWin* w = window(*main_);
    return w ? w->hwnd() : nullptr;
}

void Win32Platform::clipboardClear() {
    ClipboardLock lock(mainWindow());
    EmptyClipboard();
}

void Win32Platform::clipboardSetText(const std::u16string& text) {
    ClipboardLock lock(mainWindow());
    // The text replaces whatever the clipboard held, in every format.
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!mem) forms::fail(forms::Failure::Kind::InvalidCall, "no memory for the clipboard");
    void* p = GlobalLock(mem);
    std::memcpy(p, text.c_str(), bytes);
    GlobalUnlock(mem);
    if (!SetClipboardData(CF_UNICODETEXT, mem)) {
        GlobalFree(mem);
        forms::fail(forms::Failure::Kind::InvalidCall, "the clipboard refused the text");
    }
}

bool Win32Platform::clipboardHasText() {
    ClipboardLock lock(mainWindow());
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0;
}

std::u16string Win32Platform::clipboardText() {
    ClipboardLock lock(mainWindow());
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    if (!h) return {};
    const auto* p = static_cast<const char16_t*>(GlobalLock(h));
    if (!p) return {};
    // At most the memory block holds, up to its first NUL.
    const size_t cap = GlobalSize(h) / sizeof(char16_t);
    size_t n = 0;
    while (n < cap && p[n] != 0) ++n;
    std::u16string text(p, n);
    GlobalUnlock(h);
    return text;
}

void Win32Platform::messageBox(const std::u16string& text, const std::u16string& caption, Icon icon) {
    UINT flags = MB_OK;
    switch (icon) {
        case Icon::Exclamation:
            flags |= MB_ICONEXCLAMATION;
            break;
        case Icon::Information:
            flags |= MB_ICONINFORMATION;
            break;
        case Icon::Critical:
            flags |= MB_ICONHAND;
            break;
        case Icon::None:
            break;
    }
    HWND owner = GetActiveWindow();
    if (!owner) owner = mainWindow();
    const std::u16string title = caption.empty() ? appTitle() : caption;
    MessageBoxW(owner, wstr(text), wstr(title), flags);
}

void Win32Platform::pickScreenColour(std::function<void(forms::Colour)> picked) {
    if (!pick_) pick_ = std::make_unique<ScreenPick>();
    pick_->start(std::move(picked));
}

void Win32Platform::beep() { MessageBeep(MB_OK); }

forms::Colour Win32Platform::sysColour(int n) {
    if (n < 0 || n >= forms::kSysColourCount) return 0;
    return static_cast<forms::Colour>(GetSysColor(n) & 0x00FFFFFF);
}

std::pair<int, int> Win32Platform::screenSizeTwips() {
    HDC dc = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return {MulDiv(GetSystemMetrics(SM_CXSCREEN), 1440, dpiX > 0 ? dpiX : 96),
            MulDiv(GetSystemMetrics(SM_CYSCREEN), 1440, dpiY > 0 ? dpiY : 96)};
}

void Win32Platform::writeReport(const std::u16string& text) {
    forms::Platform::writeReport(text);
    // The system's event log, under the program's title as its source.
    const std::u16string title = appTitle();
    if (HANDLE log = RegisterEventSourceW(nullptr, reinterpret_cast<LPCWSTR>(title.c_str()))) {
        LPCWSTR strings[] = {reinterpret_cast<LPCWSTR>(text.c_str())};
        ReportEventW(log, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr);
        DeregisterEventSource(log);
    }
}

std::string Win32Platform::rewriteCopyFolder() {
    // The user's own local application data, %LOCALAPPDATA%\velmora; a test's platform
    // has none.
    if (!folder_.empty()) return {};
    wchar_t buf[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return forms::toUtf8(std::u16string(reinterpret_cast<const char16_t*>(buf), n)) + "\\" +
           ini::kUserFolderName;
}

std::string Win32Platform::programFolder() {
    if (!folder_.empty()) return folder_;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return ".";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return ".";
    // A drive's root keeps its separator ("C:\").
    if (slash == 2 && path[1] == L':') return utf8(path.substr(0, 3));
    return utf8(path.substr(0, slash));
}

void Win32Platform::doEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32Platform::formLoaded(forms::Form& form) {
    HWND owner = nullptr;
    if (!main_) {
        main_ = &form;
    } else {
        FormWin* o = window(form.owner ? *form.owner : *main_);
        owner = o ? o->hwnd() : nullptr;
    }
    windows_[&form] = std::make_unique<FormWin>(form, owner, *this);
}

void Win32Platform::formUnloaded(forms::Form& form) {
    auto it = windows_.find(&form);
    if (it != windows_.end()) {
        // The unload may run inside one of the window's own messages: the window goes
        // now, the object once the outermost message has returned.
        std::unique_ptr<FormWin> w = std::move(it->second);
        windows_.erase(it);
        w->detach();
        graveyard_.push_back(std::move(w));
    }
    if (&form == main_) {
        main_ = nullptr;
        quit_ = true;
        PostQuitMessage(0);
    }
}

void Win32Platform::runModal(forms::Form& form) {
    FormWin* w = window(form);
    if (!w || !form.isVisible()) return;
    // The other windows take no input meanwhile.
    std::vector<HWND> disabled;
    for (auto& [f, other] : windows_)
        if (other.get() != w && other->hwnd() && IsWindowEnabled(other->hwnd())) {
            EnableWindow(other->hwnd(), FALSE);
            disabled.push_back(other->hwnd());
        }
    MSG msg;
    while (form.loaded() && form.isVisible()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(got == 0 ? static_cast<int>(msg.wParam) : 1);
            break;
        }
        if (preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    if (main_)
        if (FormWin* m = window(*main_)) SetActiveWindow(m->hwnd());
}

FormWin* Win32Platform::window(const forms::Form& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.get();
}

void Win32Platform::sysColoursChanged() {
    for (auto& [f, w] : windows_) w->repaintAll();
    // Every top-level window hears it; the layer acts once per real change.
    forms::Form::userSysColoursChanged();
}

bool Win32Platform::preTranslate(MSG& msg) {
    // Alt with a letter: a button's access key presses it (the dialog manager finds it);
    // any other goes on to the menu bar.
    if (msg.message == WM_SYSCHAR) {
        HWND top = GetAncestor(msg.hwnd, GA_ROOT);
        for (auto& [f, w] : windows_)
            if (w->hwnd() == top) return IsDialogMessageW(top, &msg) != 0;
        return false;
    }
    // Alt with a letter or digit comes first as WM_SYSKEYDOWN: the forms layer takes the
    // access keys its controls' captions mark (a label's gives the focus to its box), and
    // the message then goes no further (no WM_SYSCHAR, so no beep and no menu).
    if (msg.message == WM_SYSKEYDOWN &&
        ((msg.wParam >= 'A' && msg.wParam <= 'Z') || (msg.wParam >= '0' && msg.wParam <= '9'))) {
        HWND top = GetAncestor(msg.hwnd, GA_ROOT);
        for (auto& [f, w] : windows_)
            if (w->hwnd() == top) return w->routeKey(msg);
        return false;
    }
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) return false;
    // Every other key goes to the forms layer first, through the form whose window holds
    // the key's target: it decides what Tab, Enter, Esc, the arrows and the step keys do.
    HWND top = GetAncestor(msg.hwnd, GA_ROOT);
    for (auto& [f, w] : windows_)
        if (w->hwnd() == top) return w->routeKey(msg);
    return false;
}

int Win32Platform::run() {
    MSG msg;
    int status = 0;
    while (!quit_ || main_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            status = got == 0 ? static_cast<int>(msg.wParam) : 1;
            break;
        }
        if (preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        graveyard_.clear();
    }
    graveyard_.clear();
    return status;
}

bool Win32Platform::openFolder(const std::string& folder) {
    const std::u16string path = forms::fromUtf8(folder);
    const auto* w = reinterpret_cast<const wchar_t*>(path.c_str());
    const DWORD attributes = GetFileAttributesW(w);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const auto done =
        reinterpret_cast<INT_PTR>(ShellExecuteW(mainWindow(), L"open", w, nullptr, nullptr, SW_SHOWNORMAL));
    return done > 32;
}

}  // namespace win32
