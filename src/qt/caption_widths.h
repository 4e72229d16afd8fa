// Text widths as a QMenu measures its items (the "&" access-key marks are not drawn),
// for tens of thousands of captions at once. Qt adds up the glyphs' advances (in 1/64
// pixel); for a font without kerning and ligatures that sum is taken here directly from
// the font's advances, for printable ASCII, Latin-1 letters and signs, and Japanese
// kana, kanji and full-width forms the font has (text that Qt shapes glyph by glyph).
// Any other text is measured by Qt itself and remembered.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <cstdint>
#include <string_view>

namespace view {

class CaptionWidths {
public:
    explicit CaptionWidths(const QFont& f);
    const QFont& font() const { return font_; }

    // An item's text, as drawn with its access keys shown.
    int text(std::u16string_view s);
    // A shortcut text after a tab: plain text, rounded as Qt rounds an advance.
    int plain(std::u16string_view s);

private:
    // A glyph's advance and how far it stands out past it on the right, in 1/64 pixel;
    // none for a character the font does not have.
    struct Glyph {
        int64_t advance = -1, overhang = 0;
    };
    Glyph glyph(char16_t c) const;
    bool add(char16_t c, int64_t& sum, int64_t* overhang);
    int measured(std::u16string_view s, bool mnemonic);

    QFont font_;
    QFontMetrics fm_;
    QFontMetricsF fmf_;
    QRawFont raw_;
    bool simple_ = false;
    Glyph ascii_[0x5F];
    QHash<char16_t, Glyph> others_;
    QHash<QString, int> texts_, plains_;
};

}  // namespace view
