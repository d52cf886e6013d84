#include "platform/linux/XShapeInputRegion.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <vector>

namespace brixol {

void XShapeInputRegion::set(QWindow& window, const QRegion& region)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* c = x11->connection();
    const double ratio = window.devicePixelRatio();
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& r : region) {
        const QRect px(
            QPoint(int(std::floor(r.left() * ratio)), int(std::floor(r.top() * ratio))),
            QPoint(int(std::ceil((r.right() + 1) * ratio)) - 1, int(std::ceil((r.bottom() + 1) * ratio)) - 1));
        rects.push_back(
            {std::int16_t(px.x()), std::int16_t(px.y()), std::uint16_t(px.width()), std::uint16_t(px.height())});
    }
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window.winId()), 0, 0, std::uint32_t(rects.size()), rects.data());
    xcb_flush(c);
}

} // namespace brixol
