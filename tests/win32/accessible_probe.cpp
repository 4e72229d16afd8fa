// A screen reader's view of a running program, from another process: for every shown
// top-level window of the process that owns the window with the given title, a line
// "window", its title, role number and state, then one line for every window inside it:
// what MSAA gives through AccessibleObjectFromWindow, name, value, role number,
// description and state (hexadecimal), tab-separated, in UTF-8. Used by
// scripts/win-window-check against velmora.exe.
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

IAccessible* clientOf(HWND h) {
    IAccessible* acc = nullptr;
    if (AccessibleObjectFromWindow(h, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&acc)) != S_OK)
        return nullptr;
    return acc;
}

VARIANT self() {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

long number(IAccessible* acc, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) {
    VARIANT v;
    VariantInit(&v);
    (acc->*get)(self(), &v);
    return v.vt == VT_I4 ? v.lVal : -1L;
}

BOOL CALLBACK each(HWND h, LPARAM) {
    IAccessible* acc = clientOf(h);
    if (!acc) return TRUE;
    BSTR name = nullptr, value = nullptr, description = nullptr;
    acc->get_accName(self(), &name);
    acc->get_accValue(self(), &value);
    acc->get_accDescription(self(), &description);
    std::printf("%s\t%s\t%ld\t%s\t%lx\n", text(name).c_str(), text(value).c_str(),
                number(acc, &IAccessible::get_accRole), text(description).c_str(),
                static_cast<unsigned long>(number(acc, &IAccessible::get_accState)));
    acc->Release();
    return TRUE;
}

BOOL CALLBACK top(HWND h, LPARAM process) {
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner != static_cast<DWORD>(process) || !IsWindowVisible(h)) return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(h, title, 256);
    if (IAccessible* acc = clientOf(h)) {
        std::printf("window\t%s\t%ld\t%lx\n", utf8(title).c_str(), number(acc, &IAccessible::get_accRole),
                    static_cast<unsigned long>(number(acc, &IAccessible::get_accState)));
        acc->Release();
    }
    EnumChildWindows(h, &each, 0);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: accessible_probe TITLE\n");
        return 2;
    }
    CoInitialize(nullptr);
    HWND main = FindWindowW(nullptr, argv[1]);
    if (!main) {
        std::fprintf(stderr, "accessible_probe: no window titled %s\n", utf8(argv[1]).c_str());
        return 1;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(main, &process);
    EnumWindows(&top, static_cast<LPARAM>(process));
    std::fflush(stdout);
    CoUninitialize();
    return 0;
}
