// The design's data that the main window and the palette share: the fonts at their
// point sizes, each channel's bar colours, the channel bars' width, and which channel
// the palette's options fix. Each lives here once, so the two windows cannot drift.
#pragma once

#include <array>
#include <cstddef>

#include "forms/controls.h"

namespace design {

inline const forms::Font kPGothic9{u"ＭＳ Ｐゴシック", 9, 128};
inline const forms::Font kPGothic975{u"ＭＳ Ｐゴシック", 9.75, 128};
inline const forms::Font kPGothic1125{u"ＭＳ Ｐゴシック", 11.25, 128};
inline const forms::Font kGothic9{u"ＭＳ ゴシック", 9, 128};
inline const forms::Font kGothic975{u"ＭＳ ゴシック", 9.75, 128};

// A channel bar is 255 units of 15 twips.
inline constexpr int kBarWidth = 3825;

// Each channel's bar: its caption, the pale back, the drawn fore colour, the fill of an
// outlined box, and the caption's text colour.
struct BarColours {
    const char16_t* caption;
    forms::Colour back, fore, fill, text;
};
inline constexpr std::array<BarColours, 3> kBars = {{
    {u"Red", 0x00C0C0FF, 0x008080FF, 0x000000FF, 0x00000080},
    {u"Green", 0x00C0FFC0, 0x0000FF00, 0x0000FF00, 0x00008000},
    {u"Blue", 0x00FFC0C0, 0x00FF8080, 0x00FF0000, 0x00800000},
}};

// The box that shows a bar's value, the same for the three channel bars and the palette
// bar: from the left edge to `twips`, over the bar's full height, filled with the bar's
// fore colour. (Of the two boxes the design allows, only this one keeps each caption
// readable at every value: the outline's fill would put "Red" and "Blue" on their
// saturated colours.)
inline void drawBarBox(forms::PictureBox& bar, double twips) { bar.drawBox(0, 0, twips, 255, true); }

// The channel the selected one of three options fixes (0 red, 1 green, 2 blue); the
// last when none of the first two is selected.
template <class Options>
std::size_t selectedChannel(const Options& options) {
    return options[0].value() ? 0 : options[1].value() ? 1 : 2;
}

}  // namespace design
