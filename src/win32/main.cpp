// Velmora's entry point on Windows: the command line (--help, --version, --convert,
// answered on the console it was started from, without a window), else the Win32
// platform and the main window, whose Load is the program's start-up. The program ends
// when the main window has closed.
#include "program/command_line.h"
#include "program/program.h"
//
#include <fcntl.h>
#include <io.h>
#include <windows.h>
//
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "forms/text.h"
#include "win32/win32platform.h"

namespace {

bool given(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE;
}

UINT g_consoleCp = 0;

// A windowed program has no console of its own: its answers go to the console it was
// started from, unless its standard handles were redirected (a pipe, a file), which
// stay as they are. Bytes pass unchanged (UTF-8, LF), as on Linux; the console shows
// them as UTF-8 while the program runs.
void useParentConsole() {
    const bool in = given(STD_INPUT_HANDLE), out = given(STD_OUTPUT_HANDLE), err = given(STD_ERROR_HANDLE);
    if ((!in || !out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out) (void)std::freopen("CONOUT$", "w", stdout);
        if (!err) (void)std::freopen("CONOUT$", "w", stderr);
        if (!in) (void)std::freopen("CONIN$", "r", stdin);
        g_consoleCp = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}

// The command line as UTF-8 arguments, as the shared command line reads them.
std::vector<std::string> arguments() {
    std::vector<std::string> args;
    int n = 0;
    LPWSTR* w = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!w) return args;
    for (int i = 0; i < n; ++i) {
        const std::wstring a(w[i]);
        args.push_back(forms::toUtf8(std::u16string(a.begin(), a.end())));
    }
    LocalFree(w);
    return args;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    std::vector<std::string> args = arguments();
    if (args.size() > 1) {
        useParentConsole();
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        commandline::View view;
        view.ownOption = [](int, int, char**) { return 0; };
        view.sysColour = [](int n) { return static_cast<forms::Colour>(GetSysColor(n) & 0x00FFFFFF); };
        // The settings file of the palette-file commands: where the window keeps it.
        win32::Win32Platform where;
        view.settingsFolder = [&where] { return where.settingsFolder(); };
        view.rewriteCopyFolder = [&where] { return where.rewriteCopyFolder(); };
        const std::optional<int> answered =
            commandline::run(static_cast<int>(args.size()), argv.data(), view);
        std::fflush(stdout);
        std::fflush(stderr);
        if (g_consoleCp) SetConsoleOutputCP(g_consoleCp);
        if (answered) return *answered;
    }

    win32::Win32Platform platform;
    forms::setPlatform(&platform);
    int status = 0;
    {
        Program program;
        frmColor& frm = program.Color;
        frm.load();
        if (frm.loaded()) status = platform.run();
    }
    forms::setPlatform(nullptr);
    // A save that failed at an end of session (reported, nobody to tell) ends it with 1.
    return platform.failedQuietly() ? 1 : status;
}
