// Small conversions between the forms layer's values and Qt's: texts, twips and
// pixels, packed colours, fonts and mouse buttons. Used only inside the Qt view.
#pragma once

#include <QColor>
#include <QFont>
#include <QMouseEvent>
#include <QRect>
#include <QString>
#include <cmath>
#include <string>
#include <string_view>

#include "forms/controls.h"

namespace view {

inline QString qstr(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::u16string u16str(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

// Twips to whole pixels, to the nearest (15 twips to a pixel).
inline int px(int twips) {
    return static_cast<int>(std::lround(twips / static_cast<double>(forms::kTwipsPerPixel)));
}
inline int twips(int pixels) { return pixels * forms::kTwipsPerPixel; }

inline QRect pxRect(const forms::Rect& r) { return {px(r.left), px(r.top), px(r.width), px(r.height)}; }

// A packed colour (0x00BBGGRR, or a system code, resolved to its value now).
inline QColor qcolour(forms::Colour c) {
    const forms::Colour v = forms::resolveColour(c);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

inline forms::Colour packed(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The design's font; the Japanese faces it names are mapped to installed ones by the
// substitutions QtPlatform registers.
inline QFont qfont(const forms::Font& f) {
    QFont q(qstr(f.name));
    q.setPointSizeF(f.points);
    return q;
}

// Mouse buttons as the program numbers them: 1 left, 2 right, 4 middle.
inline int16_t buttonCode(Qt::MouseButtons b) {
    int16_t code = 0;
    if (b & Qt::LeftButton) code |= static_cast<int16_t>(forms::Button::Left);
    if (b & Qt::RightButton) code |= static_cast<int16_t>(forms::Button::Right);
    if (b & Qt::MiddleButton) code |= static_cast<int16_t>(forms::Button::Middle);
    return code;
}

// A key as the forms layer numbers it (forms::key), 0 for one it has no number for.
inline int16_t keyCode(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<int16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<int16_t>(112 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Backspace:
            return forms::key::Backspace;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return forms::key::Tab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return forms::key::Enter;
        case Qt::Key_Escape:
            return forms::key::Esc;
        case Qt::Key_Space:
            return forms::key::Space;
        case Qt::Key_PageUp:
            return forms::key::PageUp;
        case Qt::Key_PageDown:
            return forms::key::PageDown;
        case Qt::Key_End:
            return forms::key::End;
        case Qt::Key_Home:
            return forms::key::Home;
        case Qt::Key_Left:
            return forms::key::Left;
        case Qt::Key_Up:
            return forms::key::Up;
        case Qt::Key_Right:
            return forms::key::Right;
        case Qt::Key_Down:
            return forms::key::Down;
        case Qt::Key_Insert:
            return forms::key::Insert;
        case Qt::Key_Delete:
            return forms::key::Delete;
        default:
            return 0;
    }
}

// Shift 1, Ctrl 2, Alt 4.
inline int16_t shiftCode(Qt::KeyboardModifiers m) {
    int16_t code = 0;
    if (m & Qt::ShiftModifier) code |= 1;
    if (m & Qt::ControlModifier) code |= 2;
    if (m & Qt::AltModifier) code |= 4;
    return code;
}

}  // namespace view
