// A screen reader's view of a running program, from another process: for every window
// inside the top-level window with the given title, what MSAA gives through
// AccessibleObjectFromWindow, one line each: name, value, role number and description,
// tab-separated, in UTF-8. Used by scripts/win-window-check against velmora.exe.
//   accessible_probe TITLE
#include <windows.h>
//
#include <ole2.h>
//
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* w) {
    if (!w || !*w) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

std::string text(BSTR b) {
    std::string s = utf8(b);
    if (b) SysFreeString(b);
    return s;
}

BOOL CALLBACK each(HWND h, LPARAM) {
    IAccessible* acc = nullptr;
    if (AccessibleObjectFromWindow(h, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&acc)) != S_OK ||
        !acc)
        return TRUE;
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr, value = nullptr, description = nullptr;
    acc->get_accName(self, &name);
    acc->get_accValue(self, &value);
    acc->get_accDescription(self, &description);
    VARIANT role;
    VariantInit(&role);
    acc->get_accRole(self, &role);
    std::printf("%s\t%s\t%ld\t%s\n", text(name).c_str(), text(value).c_str(),
                role.vt == VT_I4 ? role.lVal : -1L, text(description).c_str());
    acc->Release();
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: accessible_probe TITLE\n");
        return 2;
    }
    CoInitialize(nullptr);
    HWND top = FindWindowW(nullptr, argv[1]);
    if (!top) {
        std::fprintf(stderr, "accessible_probe: no window titled %s\n", utf8(argv[1]).c_str());
        return 1;
    }
    EnumChildWindows(top, &each, 0);
    std::fflush(stdout);
    CoUninitialize();
    return 0;
}
