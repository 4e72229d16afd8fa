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

#include "forms/controls.h"

namespace view {

inline QString qstr(const std::u16string& s) {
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
    if (b & Qt::LeftButton) code |= 1;
    if (b & Qt::RightButton) code |= 2;
    if (b & Qt::MiddleButton) code |= 4;
    return code;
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
