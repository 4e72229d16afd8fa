#include "qt/firstframe.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#ifdef VELMORA_HAVE_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#endif

namespace view {

#ifdef VELMORA_HAVE_XCB
namespace {

// Drops the background at the window's first exposure: from then on Qt paints the
// window, and an old picture must not come up at a later exposure.
class DropBackground : public QObject {
public:
    DropBackground(QWindow* w, xcb_connection_t* c) : QObject(w), c_(c) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Expose) {
            auto* w = static_cast<QWindow*>(o);
            const uint32_t none = XCB_BACK_PIXMAP_NONE;
            xcb_change_window_attributes(c_, static_cast<xcb_window_t>(w->winId()), XCB_CW_BACK_PIXMAP,
                                         &none);
            o->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    xcb_connection_t* c_;
};

// Whether pictures of this depth are 32-bit pixels 0xAARRGGBB in the client's byte order
// (what a QImage of Format_RGB32 holds): the usual TrueColor visual of depth 24 or 32.
bool plainPixels(xcb_connection_t* c, xcb_visualid_t visual, uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint16_t probe = 1;
    const bool lsbHost = *reinterpret_cast<const uint8_t*>(&probe) == 1;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != lsbHost) return false;
    bool bpp32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) bpp32 = f.data->bits_per_pixel == 32;
    if (!bpp32) return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != depth) continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
                           v.data->green_mask == 0xFF00u && v.data->blue_mask == 0xFFu;
        }
    return false;
}

}  // namespace
#endif

void paintBeforeMap(QWidget& top) {
#ifdef VELMORA_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    // The native window is made here if it is not yet; it is not mapped before show().
    const auto win = static_cast<xcb_window_t>(top.winId());
    QWindow* handle = top.windowHandle();
    if (!win || !handle) return;
    const xcb_get_geometry_cookie_t gc = xcb_get_geometry(c, win);
    const xcb_get_window_attributes_cookie_t ac = xcb_get_window_attributes(c, win);
    xcb_get_geometry_reply_t* geo = xcb_get_geometry_reply(c, gc, nullptr);
    xcb_get_window_attributes_reply_t* attr = xcb_get_window_attributes_reply(c, ac, nullptr);
    const bool known = geo && attr;
    const int width = known ? geo->width : 0, height = known ? geo->height : 0;
    const uint8_t depth = known ? geo->depth : 0;
    const xcb_visualid_t visual = known ? attr->visual : 0;
    std::free(geo);
    std::free(attr);
    if (!known || !plainPixels(c, visual, depth)) return;

    // The picture Qt would paint now, at the window's device pixels.
    const QImage picture = top.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (picture.width() != width || picture.height() != height) return;

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pixmap, win, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    const xcb_gcontext_t gcontext = xcb_generate_id(c);
    xcb_create_gc(c, gcontext, pixmap, 0, nullptr);
    // In bands of rows that each fit in one request.
    const auto stride = static_cast<size_t>(picture.bytesPerLine());
    const size_t room = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int band = std::max(1, static_cast<int>(room / stride));
    for (int y = 0; y < height; y += band) {
        const int rows = std::min(band, height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gcontext, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, depth,
                      static_cast<uint32_t>(stride * static_cast<size_t>(rows)), picture.constScanLine(y));
    }
    xcb_change_window_attributes(c, win, XCB_CW_BACK_PIXMAP, &pixmap);
    // The window holds the pixmap as long as it is its background.
    xcb_free_gc(c, gcontext);
    xcb_free_pixmap(c, pixmap);
    handle->installEventFilter(new DropBackground(handle, c));
#else
    (void)top;
#endif
}

}  // namespace view
