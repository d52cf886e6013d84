#pragma once

#include "overlay/LayerRenderer.h"

#include "core/Geometry.h"
#include "platform/WindowSurface.h"

#include <QBackingStore>
#include <QWindow>

#include <memory>

namespace brixol {

class OverlayView;

// The window of one screen's overlay: transparent, borderless, above every other window and on
// every workspace, out of the window manager's hands (override-redirect) and so out of every
// window list. It lets the mouse through except while the user draws or selects. It paints its
// view's layer tree itself, only where something changed.
class OverlayWindow : public QWindow {
    Q_OBJECT
public:
    // Frames go through a surface from `surfaces` where it makes one, else through Qt's backing store.
    OverlayWindow(QScreen* screen, std::shared_ptr<OverlayView> view, const Clock& clock,
                  WindowSurfaces* surfaces = nullptr);
    ~OverlayWindow() override;

    OverlayView& view() const { return *view_; }

    // Switchable while the window is shown. The shell switches it: off while drawing or selecting.
    void setInputTransparent(bool transparent);
    bool isInputTransparent() const { return flags().testFlag(Qt::WindowTransparentForInput); }

    // The crosshair while the view draws or selects, else the cursor of whatever lies below.
    void updateCursor();

    // Key events reach the view while the window is key. X gives an override-redirect window no
    // focus, so the window grabs the keyboard instead, as one of the program's keyboard holders;
    // the window that had the focus keeps it and gets the keys back when the last holder resigns
    // (or hides). One overlay is key at a time.
    bool makeKey();
    void resignKey();
    bool isKey() const;

    // A position in the window (Qt: pixels of the logical size, y down from the top edge) as a
    // point of the view (y up from the bottom edge).
    static Point toViewPoint(QPointF windowPosition, double windowHeight);

    // Paints what changed in the view since the last frame; called once a tick. Frames come no
    // faster than the screen refreshes: a tick between two refreshes paints nothing, and the next
    // frame shows its changes.
    void renderFrame();
    // No change of any layer is waiting for a frame: the last frame came after the last change,
    // or the window is not on screen (its exposure paints everything).
    bool upToDate() const;
    // How many pixels the last frame repainted.
    qint64 lastRepaintedPixels() const { return lastRepainted_; }

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fitTarget();
    WindowSurface* surface();

    std::shared_ptr<OverlayView> view_;
    const Clock& clock_;
    double lastFrame_ = -1e9;
    std::uint64_t drawnEpoch_ = ~std::uint64_t(0); // the layers' change count the last frame saw
    LayerRenderer renderer_;
    WindowSurfaces* surfaces_;
    std::unique_ptr<WindowSurface> surface_;
    WId surfaceWindow_ = 0; // the native window the surface was made for
    std::unique_ptr<QBackingStore> store_; // made only when no surface can be
    qint64 lastRepainted_ = 0;
    bool dragging_ = false; // the left button went down in this window and is still down
    static OverlayWindow* keyWindow_;
};

} // namespace brixol
