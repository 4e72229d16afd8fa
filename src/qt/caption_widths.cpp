/*
 * Measures captions in pixels, adding up cached character widths where the font allows it and
 * asking Qt's text layout where it does not. The constructor decides which fonts allow it and
 * fills the ASCII table. text() and plain() then pass characters to add(), and one refusal sends
 * the whole string to measured(), which remembers its results. Sums are kept in 64ths of a pixel
 * and rounded once at the end, so rounding errors do not pile up.
 */
#include "qt/caption_widths.h"

#include <QByteArray>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace view {

namespace {

// Whether an OpenType substitution table turns on, for horizontal text, a feature that
// can join characters into one glyph of another width.
bool joinsCharacters(const QByteArray& gsub) {
    const auto* d = reinterpret_cast<const unsigned char*>(gsub.constData());
    const auto n = static_cast<size_t>(gsub.size());
    // Reads a big-endian number; past the end it gives 0, so a table cut short before its feature
    // count lists no features.
    auto u16 = [&](size_t at) -> size_t {
        return at + 2 <= n ? static_cast<size_t>(d[at] << 8 | d[at + 1]) : 0;
    };
    if (n < 10) return false;
    const size_t list = u16(6);
    const size_t count = u16(list);
    for (size_t i = 0; i < count; ++i) {
        // Records of six bytes, a four-letter tag and an offset, follow the two-byte count: with
        // the list at 30, record 2 starts at 44.
        const size_t at = list + 2 + 6 * i;
        if (at + 4 > n) return true;  // damaged: assume the worst
        const std::string_view tag(reinterpret_cast<const char*>(d + at), 4);
        if (tag == "liga" || tag == "clig" || tag == "rlig" || tag == "calt" || tag == "rclt") return true;
    }
    return false;
}

}  // namespace

CaptionWidths::CaptionWidths(const QFont& f) : font_(f), fm_(f), fmf_(f), raw_(QRawFont::fromFont(f)) {
    // Kerning and positioning tables can move neighbouring characters closer or apart, which a
    // plain sum of advances would miss.
    simple_ = raw_.isValid() && raw_.fontTable("kern").isEmpty() && raw_.fontTable("GPOS").isEmpty() &&
              !joinsCharacters(raw_.fontTable("GSUB"));
    if (simple_)
        for (char16_t c = 0x20; c < 0x7F; ++c) ascii_[c - 0x20] = glyph(c);
}

// Rounds up, where plain() rounds to the nearest: 1290 plus an overhang of 10 is 20.3 pixels, so
// 21 here, while 1300 in plain() gives 20. An empty caption or a lone "&" draws nothing and goes
// to measured().
int CaptionWidths::text(std::u16string_view s) {
    if (simple_) {
        int64_t sum = 0, overhang = 0;
        bool known = true, drawn = false;
        for (size_t i = 0; i < s.size() && known; ++i) {
            if (s[i] == u'&' && ++i == s.size()) break;  // a last lone "&" is not drawn
            known = add(s[i], sum, &overhang);
            drawn = true;
        }
        // Laid-out text reaches past its advances by the part of its last glyph that
        // stands out to the right, up to the next whole pixel.
        if (known && drawn) return static_cast<int>((sum + overhang + 63) / 64);
    }
    return measured(s, true);
}

int CaptionWidths::plain(std::u16string_view s) {
    int64_t sum = 0;
    if (simple_ && std::all_of(s.begin(), s.end(), [&](char16_t c) { return add(c, sum, nullptr); }))
        return static_cast<int>((sum + 32) / 64);
    return measured(s, false);
}

CaptionWidths::Glyph CaptionWidths::glyph(char16_t c) const {
    if (!raw_.supportsCharacter(QChar(c))) return {};
    return {std::llround(fmf_.horizontalAdvance(QChar(c)) * 64),
            std::max<int64_t>(0, -std::llround(fmf_.rightBearing(QChar(c)) * 64))};
}

bool CaptionWidths::add(char16_t c, int64_t& sum, int64_t* overhang) {
    const Glyph* g = nullptr;
    if (c >= 0x20 && c < 0x7F) {
        g = &ascii_[c - 0x20];
    } else {
        // The soft hyphen and the two combining kana marks are left out of these ranges because
        // their width depends on the text around them.
        const bool glyphByGlyph = (c >= 0xA1 && c <= 0xFF && c != 0xAD) ||
                                  (c >= 0x3000 && c <= 0x30FF && c != 0x3099 && c != 0x309A) ||
                                  (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
                                  (c >= 0xFF01 && c <= 0xFFEF);
        if (!glyphByGlyph) return false;
        auto it = others_.constFind(c);
        if (it == others_.constEnd()) it = others_.insert(c, glyph(c));
        g = &*it;
    }
    if (g->advance < 0) return false;  // drawn from another font
    sum += g->advance;
    // Overwritten by each character, so the last one's overhang is what remains.
    if (overhang) *overhang = g->overhang;
    return true;
}

int CaptionWidths::measured(std::u16string_view s, bool mnemonic) {
    const QString q = QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
    // Two caches, since "&File" is narrower when its "&" is read as a mark than when it is drawn.
    QHash<QString, int>& cache = mnemonic ? texts_ : plains_;
    if (auto it = cache.constFind(q); it != cache.constEnd()) return *it;
    if (cache.size() > 100000) cache.clear();
    const int w = mnemonic ? fm_.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, q).width()
                           : fm_.horizontalAdvance(q);
    cache.insert(q, w);
    return w;
}

}  // namespace view
