/*
 * Works out a magnifier's picture and position as plain values, drawing nothing itself. magnify
 * enlarges a square of cells and frames the centre one in the black or white that outlineFor
 * picks. placeFor puts the window beside the point.
 */
#include "forms/loupe.h"

namespace forms::loupe {

Colour outlineFor(Colour centre) {
    const auto v = static_cast<uint32_t>(centre);
    const int r = static_cast<int>(v & 0xFF), g = static_cast<int>((v >> 8) & 0xFF),
              b = static_cast<int>((v >> 16) & 0xFF);
    // The grey of the colour, weighted as the eye sees the channels.
    const int grey = (r * 11 + g * 16 + b * 5) / 32;
    // The weights add up to 32, so pure green gives 255 * 16 / 32 = 127 and gets white.
    return grey >= 128 ? 0x000000 : 0xFFFFFF;
}

std::vector<Colour> magnify(const std::vector<Colour>& cells) {
    std::vector<Colour> out(static_cast<size_t>(kSide) * kSide, 0);
    // Too few cells give a black picture, still of full size.
    if (cells.size() < static_cast<size_t>(kCells) * kCells) return out;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            out[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)] =
                cells[static_cast<size_t>(y / kZoom) * kCells + static_cast<size_t>(x / kZoom)];
    const Colour pen = outlineFor(cells[static_cast<size_t>(kCentre) * kCells + kCentre]);
    // The centre cell's own first and last pixels, so the frame covers no neighbour.
    const int lo = kCentre * kZoom, hi = lo + kZoom - 1;
    for (int i = lo; i <= hi; ++i) {
        out[static_cast<size_t>(lo) * kSide + static_cast<size_t>(i)] = pen;
        out[static_cast<size_t>(hi) * kSide + static_cast<size_t>(i)] = pen;
        out[static_cast<size_t>(i) * kSide + static_cast<size_t>(lo)] = pen;
        out[static_cast<size_t>(i) * kSide + static_cast<size_t>(hi)] = pen;
    }
    return out;
}

Point placeFor(Point p, int width, int height, Area screen) {
    int x = p.x + kGap;
    int y = p.y + kGap;
    // Each axis flips by itself; a window that ends exactly at the edge stays.
    if (x + width > screen.left + screen.width) x = p.x - kGap - width;
    if (y + height > screen.top + screen.height) y = p.y - kGap - height;
    return {x, y};
}

}  // namespace forms::loupe
