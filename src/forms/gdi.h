// Pixel surfaces and the few drawing calls the program makes on them, with the meaning
// of the classic GDI calls of the same names: handles are 32-bit numbers, a memory
// device context draws into the bitmap selected into it, a picture box's device
// context draws into its persistent image, and GetPixel outside a surface gives -1.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "forms/platform.h"

namespace forms {

// A rectangle of plain packed colours (0x00BBGGRR), row by row. A surface that is
// all one colour (new, resized or filled) holds no pixels: they are made at the first
// drawing that changes only some of them, or when its data is asked for, so that the
// surfaces of a window not yet drawn on (a hidden palette) take no memory.
class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Colour fill = 0);

    int width() const { return width_; }
    int height() const { return height_; }

    // -1 outside the surface.
    Colour pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
        if (pixels_.empty()) return fill_;
        return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    }
    // Ignored outside the surface.
    void setPixel(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        data()[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
    }
    void resize(int width, int height, Colour fill);
    void fill(Colour c);
    // Fills columns x0..x1-1 and rows y0..y1-1, cut at the surface's edges.
    void fillRect(int x0, int y0, int x1, int y1, Colour c);

    // Every pixel, row by row (made here if the surface holds none yet).
    const Colour* data() const { return made(); }
    Colour* data() { return made(); }

    // Told after every drawing call that reached the surface (the picture box uses it
    // to let its view know).
    std::function<void()> onChanged;
    void changed() {
        if (onChanged) onChanged();
    }

private:
    Colour* made() const {
        if (pixels_.empty() && width_ > 0 && height_ > 0) makePixels();
        return pixels_.data();
    }
    void makePixels() const;

    int width_ = 0;
    int height_ = 0;
    Colour fill_ = 0;                     // every pixel, while pixels_ is empty
    mutable std::vector<Colour> pixels_;  // made on demand, see above
};

namespace gdi {
// A device context that draws into `target` (a picture box's persistent image). The
// surface must outlive the handle; releaseSurfaceDC ends it.
int32_t surfaceDC(Surface& target);
void releaseSurfaceDC(int32_t hdc);
// The surface a device context draws into (for a memory device context, its selected
// bitmap), or nullptr when there is none. For renders that write a whole block of
// plain colours, as SetPixelV would one pixel at a time.
Surface* targetOf(int32_t hdc);
}  // namespace gdi

constexpr uint32_t SRCCOPY = 0x00CC0020;

// A bitmap of width x height pixels, black. 0 when hdc is not a device context or a
// size is not positive.
int32_t CreateCompatibleBitmap(int32_t hdc, int32_t width, int32_t height);
// A memory device context with nothing selected. 0 when hdc is neither 0 nor a
// device context.
int32_t CreateCompatibleDC(int32_t hdc);
// Selects a bitmap into a memory device context; the previous bitmap's handle, or 0.
int32_t SelectObject(int32_t hdc, int32_t object);
// Non-zero on success. A bitmap still selected into a live device context is not
// deleted.
int32_t DeleteDC(int32_t hdc);
int32_t DeleteObject(int32_t object);

// Writes one pixel; non-zero when the point lay on the surface.
int32_t SetPixelV(int32_t hdc, int32_t x, int32_t y, Colour colour);
// Copies a block (SRCCOPY only); non-zero on success.
int32_t BitBlt(int32_t hdcDest, int32_t x, int32_t y, int32_t width, int32_t height, int32_t hdcSrc,
               int32_t xSrc, int32_t ySrc, uint32_t rop);
// The pixel's colour, or -1 outside the surface or for a bad handle.
Colour GetPixel(int32_t hdc, int32_t x, int32_t y);

}  // namespace forms
