// The 25 system colours as this desktop paints them. On Windows they are the real
// system colours; elsewhere each index takes the desktop palette's colour that plays
// the same part, and the indices that have no counterpart in a Qt palette keep the
// classic scheme's value. The palette is read at each call, so a change of the
// desktop's scheme shows at the next resolution.
#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <optional>

#include "qt/convert.h"
#include "qt/qtplatform.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace view {
#ifndef Q_OS_WIN
namespace {

struct Counterpart {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Index: system colour n. nullopt: no counterpart, the classic value is used.
const std::array<std::optional<Counterpart>, forms::kSysColourCount> kCounterparts = {{
    std::nullopt,                                         // 0 scroll bar
    std::nullopt,                                         // 1 desktop
    std::nullopt,                                         // 2 active title bar
    std::nullopt,                                         // 3 inactive title bar
    Counterpart{QPalette::Active, QPalette::Window},      // 4 menu bar: menus are drawn on the window colour
    Counterpart{QPalette::Active, QPalette::Base},        // 5 window background: the base of text entry
    std::nullopt,                                         // 6 window frame
    Counterpart{QPalette::Active, QPalette::WindowText},  // 7 menu text
    Counterpart{QPalette::Active, QPalette::Text},        // 8 window text: text on the base
    std::nullopt,                                         // 9 active title bar text
    std::nullopt,                                         // 10 active border
    std::nullopt,                                         // 11 inactive border
    std::nullopt,                                         // 12 application workspace
    Counterpart{QPalette::Active, QPalette::Highlight},   // 13 highlight
    Counterpart{QPalette::Active, QPalette::HighlightedText},  // 14 highlighted text
    Counterpart{QPalette::Active, QPalette::Button},           // 15 button face
    Counterpart{QPalette::Active, QPalette::Dark},             // 16 button shadow
    Counterpart{QPalette::Disabled, QPalette::Text},           // 17 grey (disabled) text
    Counterpart{QPalette::Active, QPalette::ButtonText},       // 18 button text
    std::nullopt,                                              // 19 inactive title bar text
    Counterpart{QPalette::Active, QPalette::Light},            // 20 button highlight
    Counterpart{QPalette::Active, QPalette::Shadow},           // 21 3-D dark shadow
    Counterpart{QPalette::Active, QPalette::Midlight},         // 22 3-D light
    Counterpart{QPalette::Active, QPalette::ToolTipText},      // 23 tooltip text
    Counterpart{QPalette::Active, QPalette::ToolTipBase},      // 24 tooltip background
}};

}  // namespace
#endif

forms::Colour desktopSysColour(int n) {
    if (n < 0 || n >= forms::kSysColourCount) return 0;
#ifdef Q_OS_WIN
    return static_cast<forms::Colour>(GetSysColor(n) & 0x00FFFFFF);
#else
    const auto& c = kCounterparts[static_cast<size_t>(n)];
    if (!c) return forms::classicSysColour(n);
    return packed(QGuiApplication::palette().color(c->group, c->role));
#endif
}

}  // namespace view
