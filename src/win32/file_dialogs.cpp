// The Win32 view's file dialogs: the common dialogs GetSaveFileNameW / GetOpenFileNameW
// with the program's filter, modal over the active window (else the main window). The
// save dialog asks before an existing file is replaced and adds the extension to a
// name typed without one; the open dialog takes existing files only.
#include "win32/formwin.h"
//
#include <commdlg.h>

#include <string>
#include <vector>

#include "forms/text.h"
#include "win32/win32platform.h"

namespace win32 {

namespace {

std::optional<std::string> askFile(HWND owner, bool save, const forms::Platform::FileDialog& d) {
    // Pairs of a shown name and a pattern, each ended by a NUL, and a NUL after the last.
    std::u16string filter = d.filterName;
    filter += u'\0';
    filter += u"*." + d.extension;
    filter += u'\0';
    filter += u"すべてのファイル (*.*)";
    filter += u'\0';
    filter += u"*.*";
    filter += u'\0';
    // Room for the longest path the system takes.
    std::vector<wchar_t> file(32768, L'\0');
    if (save)
        for (size_t i = 0; i < d.fileName.size() && i + 1 < file.size(); ++i)
            file[i] = static_cast<wchar_t>(d.fileName[i]);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = wstr(filter);
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = wstr(d.title);
    ofn.lpstrDefExt = d.extension.empty() ? nullptr : wstr(d.extension);
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    // Cancelled, or the dialog could not be shown (CommDlgExtendedError): no file.
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return std::nullopt;
    const std::u16string chosen(reinterpret_cast<const char16_t*>(file.data()));
    if (chosen.empty()) return std::nullopt;
    return forms::toUtf8(chosen);
}

}  // namespace

std::optional<std::string> Win32Platform::askSaveFile(const FileDialog& dialog) {
    HWND owner = GetActiveWindow();
    return askFile(owner ? owner : mainWindow(), true, dialog);
}

std::optional<std::string> Win32Platform::askOpenFile(const FileDialog& dialog) {
    HWND owner = GetActiveWindow();
    return askFile(owner ? owner : mainWindow(), false, dialog);
}

}  // namespace win32
