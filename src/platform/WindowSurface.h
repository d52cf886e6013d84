#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <memory>

class QWindow;

namespace brixol {

// The pixels of a window, painted by the program and handed to the display server a region at a
// time, without the round trip a toolkit's backing store makes for every frame.
class WindowSurface {
public:
    virtual ~WindowSurface() = default;

    // The image to paint, `pixels` large (device pixels; a new size starts out transparent), or
    // a null image when there is no memory for it. Outside `region` it holds what was presented
    // last. Returns once the server has read the pixels of `region` that an earlier frame handed
    // over.
    virtual QImage& begin(const QRegion& region, QSize pixels) = 0;
    // Shows `region` of the image in the window.
    virtual void present(const QRegion& region) = 0;
};

class WindowSurfaces {
public:
    virtual ~WindowSurfaces() = default;

    // A surface for the shown `window`, or none where the server cannot take one: the window
    // then paints through the toolkit's backing store.
    virtual std::unique_ptr<WindowSurface> create(QWindow& window) = 0;
};

} // namespace brixol
