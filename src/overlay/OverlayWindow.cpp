#include "overlay/OverlayWindow.h"

#include "overlay/OverlayView.h"
#include "ui/KeyHolders.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSurfaceFormat>

namespace brixol {

Q_LOGGING_CATEGORY(lcOverlayWindow, "brixol.overlay")

OverlayWindow* OverlayWindow::keyWindow_ = nullptr;

OverlayWindow::OverlayWindow(QScreen* screen, std::shared_ptr<OverlayView> view, const Clock& clock,
                             WindowSurfaces* surfaces)
    : view_(std::move(view)), clock_(clock), renderer_(clock), surfaces_(surfaces)
{
    setSurfaceType(QSurface::RasterSurface);
    QSurfaceFormat format;
    format.setAlphaBufferSize(8); // an ARGB visual: the compositor blends the overlay over the screen
    setFormat(format);
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
             Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint);
    setScreen(screen);
    setGeometry(screen->geometry());
    connect(view_.get(), &OverlayView::cursorChanged, this, &OverlayWindow::updateCursor);
}

Point OverlayWindow::toViewPoint(QPointF windowPosition, double windowHeight)
{
    return {windowPosition.x(), windowHeight - windowPosition.y()};
}

void OverlayWindow::updateCursor()
{
    if (view_->wantsCrosshair())
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

bool OverlayWindow::makeKey()
{
    if (!isVisible())
        return false;
    // A grab is the client's, not the window's: taking it here moves it from another overlay.
    if (!KeyHolders::shared().take(*this)) {
        qCWarning(lcOverlayWindow) << "could not grab the keyboard: drawing keys will not work";
        return false;
    }
    if (keyWindow_ && keyWindow_ != this)
        KeyHolders::shared().resign(*keyWindow_);
    keyWindow_ = this;
    return true;
}

void OverlayWindow::resignKey()
{
    if (keyWindow_ == this)
        keyWindow_ = nullptr;
    KeyHolders::shared().resign(*this);
}

bool OverlayWindow::isKey() const
{
    return KeyHolders::shared().holds(*this);
}

void OverlayWindow::hideEvent(QHideEvent* event)
{
    resignKey();
    dragging_ = false;
    QWindow::hideEvent(event);
}

// The left button's drags come here only where the input poll could not hold this window's
// presses; otherwise the tick hands them to the view.
void OverlayWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    view_->mouseDown(toViewPoint(event->position(), height()));
}

void OverlayWindow::mouseMoveEvent(QMouseEvent* event)
{
    // X keeps the events of a drag with the window it began in, also beyond its edges.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    view_->mouseDragged(toViewPoint(event->position(), height()));
}

void OverlayWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    view_->mouseUp(toViewPoint(event->position(), height()));
}

void OverlayWindow::keyPressEvent(QKeyEvent* event)
{
    // The physical key: the drawing keys must work with any layout (an Arabic one too).
    view_->keyDown(int(event->nativeScanCode()));
}

void OverlayWindow::setInputTransparent(bool transparent)
{
    // Qt turns this into an empty (or full) input shape on the mapped window: no remapping.
    setFlag(Qt::WindowTransparentForInput, transparent);
}

OverlayWindow::~OverlayWindow()
{
    resignKey();
}

void OverlayWindow::resizeEvent(QResizeEvent*)
{
    fitTarget();
}

// The renderer follows the window's size (the surface follows it at the next frame); a change
// repaints everything.
void OverlayWindow::fitTarget()
{
    const QSize pixels = size() * devicePixelRatio();
    if (renderer_.targetSize() == pixels && (!store_ || store_->size() == size()))
        return;
    if (store_)
        store_->resize(size());
    renderer_.setTarget(pixels, devicePixelRatio());
    renderer_.invalidate();
}

// The surface of the native window as it is now; Qt may have made a new one since the last frame.
WindowSurface* OverlayWindow::surface()
{
    if (!surfaces_ || store_)
        return nullptr;
    if (surface_ && surfaceWindow_ == winId())
        return surface_.get();
    surfaceWindow_ = winId();
    surface_ = surfaces_->create(*this);
    // A new surface starts out empty.
    renderer_.invalidate();
    return surface_.get();
}

void OverlayWindow::exposeEvent(QExposeEvent*)
{
    if (!isExposed())
        return;
    renderer_.invalidate();
    lastFrame_ = -1e9;
    renderFrame();
}

bool OverlayWindow::upToDate() const
{
    return !isExposed() || drawnEpoch_ == Layer::changeEpoch();
}

void OverlayWindow::renderFrame()
{
    lastRepainted_ = 0;
    if (!isExposed())
        return;
    const double refresh = screen() && screen()->refreshRate() > 1 ? screen()->refreshRate() : 60.0;
    const double now = clock_.now();
    // A little slack, so a 120 Hz tick lands every other frame on a 60 Hz screen.
    if (now - lastFrame_ < 1.0 / refresh - 0.002)
        return;
    lastFrame_ = now;
    fitTarget();
    WindowSurface* target = surface();
    QRegion dirty = renderer_.prepareFrame(*view_->root());
    drawnEpoch_ = Layer::changeEpoch();

    if (dirty.isEmpty())
        return;
    for (const QRect& r : dirty)
        lastRepainted_ += qint64(r.width()) * r.height();
    if (target) {
        QImage& image = target->begin(dirty, renderer_.targetSize());
        if (!image.isNull()) {
            {
                QPainter painter(&image);
                renderer_.paint(painter, *view_->root(), dirty);
            }
            target->present(dirty);
            return;
        }
        // The surface got no memory: Qt's backing store from now on, painted whole.
        qCWarning(lcOverlayWindow) << "the overlay paints through Qt from now on";
        surfaces_ = nullptr;
        surface_.reset();
        dirty = QRect(QPoint(), renderer_.targetSize());
    }
    if (!store_) {
        store_ = std::make_unique<QBackingStore>(this);
        store_->resize(size());
    }
    // The renderer speaks device pixels; the backing store takes logical ones.
    const double ratio = devicePixelRatio();
    QRegion logical;
    for (const QRect& r : dirty)
        logical += QRect(QPoint(int(r.left() / ratio), int(r.top() / ratio)),
                         QPoint(int((r.right() + 1) / ratio + 0.999) - 1, int((r.bottom() + 1) / ratio + 0.999) - 1));
    store_->beginPaint(logical);
    {
        QPainter painter(store_->paintDevice());
        painter.resetTransform();
        renderer_.paint(painter, *view_->root(), dirty);
    }
    store_->endPaint();
    store_->flush(logical);
}

} // namespace brixol
