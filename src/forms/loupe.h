// The magnifier of a screen pick, the same in every view that reads the screen itself:
// an 11 x 11 block of screen pixels around the pointer, each shown 8 times enlarged,
// the centre cell outlined in black or white (whichever stands out from it), the
// centre's #RRGGBB in a line under the block, and the whole standing beside the
// pointer, never over the pixels it shows. A view grabs the pixels and draws; these
// are the rules.
#pragma once

#include <vector>

#include "forms/platform.h"

namespace forms::loupe {

constexpr int kCells = 11;             // pixels across and down
constexpr int kZoom = 8;               // each shown this many times
constexpr int kSide = kCells * kZoom;  // the enlarged block, 88 pixels
constexpr int kTextHeight = 18;        // the #RRGGBB line under it
constexpr int kGap = 20;               // pointer to magnifier
constexpr int kCentre = kCells / 2;

// The outline of the centre cell: black on a light centre, white on a dark one
// (packed 0x00BBGGRR colours).
Colour outlineFor(Colour centre);

// The enlarged block of `cells` (kCells x kCells packed colours, row by row): pixel
// (x, y) of the result is cell (x / kZoom, y / kZoom), except the one-pixel outline of
// the centre cell's block, in outlineFor(the centre).
std::vector<Colour> magnify(const std::vector<Colour>& cells);

struct Point {
    int x = 0, y = 0;
};
struct Area {
    int left = 0, top = 0, width = 0, height = 0;
};

// Where a magnifier of width x height stands for a pointer at `p` on `screen`: below
// and right of the pointer, or on the other side where it would leave the screen.
Point placeFor(Point p, int width, int height, Area screen);

}  // namespace forms::loupe
