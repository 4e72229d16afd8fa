#include "forms/platform.h"

#include <array>
#include <cstdio>
#include <string>

#include "forms/text.h"

namespace forms {
namespace {

Platform* current = nullptr;
std::u16string title;
std::u16string noPickText;

// The classic desktop's standard scheme, by system colour index: scroll bar, desktop,
// active caption, inactive caption, menu, window, window frame, menu text, window
// text, caption text, active border, inactive border, application workspace,
// highlight, highlighted text, button face, button shadow, grey text, button text,
// inactive caption text, button highlight, 3-D dark shadow, 3-D light, tooltip text,
// tooltip background. Values are 0x00BBGGRR.
constexpr std::array<Colour, kSysColourCount> kClassic = {
    0x00C0C0C0, 0x00808000, 0x00800000, 0x00808080, 0x00C0C0C0, 0x00FFFFFF, 0x00000000,
    0x00000000, 0x00000000, 0x00FFFFFF, 0x00C0C0C0, 0x00C0C0C0, 0x00808080, 0x00800000,
    0x00FFFFFF, 0x00C0C0C0, 0x00808080, 0x00808080, 0x00000000, 0x00C0C0C0, 0x00FFFFFF,
    0x00000000, 0x00C0C0C0, 0x00000000, 0x00E1FFFF,
};

}  // namespace

Colour classicSysColour(int n) {
    return n >= 0 && n < kSysColourCount ? kClassic[static_cast<size_t>(n)] : 0;
}

Platform& platform() { return *current; }
void setPlatform(Platform* p) { current = p; }

void setAppTitle(std::u16string t) { title = std::move(t); }
std::u16string Platform::appTitle() const { return title; }

void Platform::writeReport(const std::u16string& text) {
    // One line: the message's line breaks as blanks.
    std::string line = toUtf8(title) + ": " + toUtf8(text);
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
}

void setNoScreenPickText(std::u16string t) { noPickText = std::move(t); }
// Never empty: empty would say that a pick can be made.
std::u16string Platform::screenPickUnavailable() { return noPickText.empty() ? u"-" : noPickText; }

Colour resolveColour(Colour c) {
    if (isSysColour(c)) {
        const int n = static_cast<int>(static_cast<uint32_t>(c) & 0xFFu);
        if (n >= kSysColourCount) return 0;
        return current ? current->sysColour(n) : classicSysColour(n);
    }
    return c & 0x00FFFFFF;
}

}  // namespace forms
