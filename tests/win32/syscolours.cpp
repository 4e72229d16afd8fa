// A desktop's colour settings from another process, for the conformance suite's scheme
// scenario: sets system colours with SetSysColors, which tells every top-level window
// with WM_SYSCOLORCHANGE, and prints what they were before, so that the same call with
// that line puts them back.
//   syscolours N=RRGGBB ...   colour N (0..30) in HTML order; prints "N=RRGGBB ..."
// Exit status 2 for an argument it cannot read, 1 when SetSysColors fails.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    std::vector<int> indexes;
    std::vector<COLORREF> values;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long n = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '=' || n < 0 || n > 30) return 2;
        const char* hex = end + 1;
        const unsigned long rgb = std::strtoul(hex, &end, 16);
        if (end - hex != 6 || *end) return 2;
        indexes.push_back(static_cast<int>(n));
        values.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    for (size_t i = 0; i < indexes.size(); ++i) {
        const COLORREF c = GetSysColor(indexes[i]);
        std::printf("%s%d=%02X%02X%02X", i ? " " : "", indexes[i], GetRValue(c), GetGValue(c), GetBValue(c));
    }
    std::printf("\n");
    if (indexes.empty()) return 0;
    return SetSysColors(static_cast<int>(indexes.size()), indexes.data(), values.data()) ? 0 : 1;
}
