#include "forms/gdi.h"

#include <algorithm>
#include <memory>

#include "forms/gdi_testing.h"

namespace forms {

Surface::Surface(int width, int height, Colour fill) { resize(width, height, fill); }

void Surface::resize(int width, int height, Colour fill) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    fill_ = fill;
    pixels_.clear();
}

void Surface::makePixels() const {
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill_);
}

void Surface::fill(Colour c) {
    fill_ = c;
    pixels_.clear();  // its capacity stays for the next drawing
}

void Surface::fillRect(int x0, int y0, int x1, int y1, Colour c) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    if (x0 >= x1 || y0 >= y1) return;
    if (x0 == 0 && y0 == 0 && x1 == width_ && y1 == height_) {
        fill(c);
        return;
    }
    Colour* pixels = made();
    for (int y = y0; y < y1; ++y) {
        Colour* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width_);
        std::fill(row + x0, row + x1, c);
    }
}

namespace {

// One slot per handle ever issued; handle h is slot h - 1. Slots are not reused, so a
// stale handle never reaches a newer object.
struct Slot {
    enum class Kind { Free, Bitmap, MemoryDC, SurfaceDC } kind = Kind::Free;
    std::unique_ptr<Surface> bitmap;  // Bitmap: its pixels
    Surface* target = nullptr;        // DCs: where drawing goes
    int32_t selected = 0;             // MemoryDC: the bitmap selected into it
};

// Constant-initialised, so the lookup on every pixel call needs no guard (where the
// library's vector can be: emscripten's older library cannot, and the web program makes
// no handle before main runs).
#if defined(__cpp_lib_constexpr_vector)
constinit std::vector<Slot> table;
#else
std::vector<Slot> table;
#endif

std::vector<Slot>& slots() { return table; }

Slot* slot(int32_t h) {
    auto& t = slots();
    if (h <= 0 || static_cast<size_t>(h) > t.size()) return nullptr;
    Slot& s = t[static_cast<size_t>(h) - 1];
    return s.kind == Slot::Kind::Free ? nullptr : &s;
}

bool isDC(const Slot* s) {
    return s && (s->kind == Slot::Kind::MemoryDC || s->kind == Slot::Kind::SurfaceDC);
}

int32_t issue(Slot s) {
    slots().push_back(std::move(s));
    return static_cast<int32_t>(slots().size());
}

}  // namespace

namespace gdi {
int32_t surfaceDC(Surface& target) {
    Slot s;
    s.kind = Slot::Kind::SurfaceDC;
    s.target = &target;
    return issue(std::move(s));
}

void releaseSurfaceDC(int32_t hdc) {
    Slot* s = slot(hdc);
    if (s && s->kind == Slot::Kind::SurfaceDC) *s = Slot{};
}

Surface* targetOf(int32_t hdc) {
    Slot* s = slot(hdc);
    return isDC(s) ? s->target : nullptr;
}

int liveHandles() {
    int n = 0;
    for (const Slot& s : slots()) n += s.kind != Slot::Kind::Free;
    return n;
}
}  // namespace gdi

int32_t CreateCompatibleBitmap(int32_t hdc, int32_t width, int32_t height) {
    if (!isDC(slot(hdc)) || width <= 0 || height <= 0) return 0;
    Slot s;
    s.kind = Slot::Kind::Bitmap;
    s.bitmap = std::make_unique<Surface>(width, height, 0);
    return issue(std::move(s));
}

int32_t CreateCompatibleDC(int32_t hdc) {
    if (hdc != 0 && !isDC(slot(hdc))) return 0;
    Slot s;
    s.kind = Slot::Kind::MemoryDC;
    return issue(std::move(s));
}

int32_t SelectObject(int32_t hdc, int32_t object) {
    Slot* dc = slot(hdc);
    Slot* bmp = slot(object);
    if (!dc || dc->kind != Slot::Kind::MemoryDC || !bmp || bmp->kind != Slot::Kind::Bitmap) return 0;
    const int32_t previous = dc->selected;
    dc->selected = object;
    dc->target = bmp->bitmap.get();
    return previous;
}

int32_t DeleteDC(int32_t hdc) {
    Slot* s = slot(hdc);
    if (!s || s->kind != Slot::Kind::MemoryDC) return 0;
    *s = Slot{};
    return 1;
}

int32_t DeleteObject(int32_t object) {
    Slot* s = slot(object);
    if (!s || s->kind != Slot::Kind::Bitmap) return 0;
    for (const Slot& other : slots())
        if (other.kind == Slot::Kind::MemoryDC && other.selected == object) return 0;
    *s = Slot{};
    return 1;
}

int32_t SetPixelV(int32_t hdc, int32_t x, int32_t y, Colour colour) {
    // Called once per pixel by whole-surface renders, so the checks are done once and
    // the platform is asked only for system codes.
    Slot* s = slot(hdc);
    if (!isDC(s) || !s->target) return 0;
    Surface& t = *s->target;
    if (x < 0 || y < 0 || x >= t.width() || y >= t.height()) return 0;
    t.data()[static_cast<size_t>(y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)] =
        isSysColour(colour) ? resolveColour(colour) : colour & 0x00FFFFFF;
    return 1;
}

int32_t BitBlt(int32_t hdcDest, int32_t x, int32_t y, int32_t width, int32_t height, int32_t hdcSrc,
               int32_t xSrc, int32_t ySrc, uint32_t rop) {
    Slot* d = slot(hdcDest);
    Slot* s = slot(hdcSrc);
    if (rop != SRCCOPY || !isDC(d) || !isDC(s) || !d->target || !s->target) return 0;
    Surface& dst = *d->target;
    const Surface& src = *s->target;
    // The columns that lie on both surfaces are the same for every row. Pixels go in
    // reading order, as one by one, also when source and target are the same surface.
    const int64_t col0 = std::max({int64_t{0}, -int64_t{x}, -int64_t{xSrc}});
    const int64_t col1 = std::min({int64_t{width}, dst.width() - int64_t{x}, src.width() - int64_t{xSrc}});
    for (int row = 0; row < height && col1 > col0; ++row) {
        const int64_t sy = int64_t{ySrc} + row, dy = int64_t{y} + row;
        if (sy < 0 || dy < 0 || sy >= src.height() || dy >= dst.height()) continue;
        const int64_t from = sy * src.width() + xSrc, to = dy * dst.width() + x;
        if (&dst != &src) {  // no overlap: one block copy per row
            std::copy(src.data() + from + col0, src.data() + from + col1, dst.data() + to + col0);
            continue;
        }
        for (int64_t col = col0; col < col1; ++col) dst.data()[to + col] = src.data()[from + col];
    }
    dst.changed();
    return 1;
}

Colour GetPixel(int32_t hdc, int32_t x, int32_t y) {
    Slot* s = slot(hdc);
    if (!isDC(s) || !s->target) return -1;
    return s->target->pixel(x, y);
}

}  // namespace forms
