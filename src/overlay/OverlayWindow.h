#pragma once

#include "overlay/LayerRenderer.h"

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
    OverlayWindow(QScreen* screen, std::shared_ptr<OverlayView> view, const Clock& clock);

    OverlayView& view() const { return *view_; }

    // Switchable while the window is shown.
    void setInputTransparent(bool transparent);
    bool isInputTransparent() const { return flags().testFlag(Qt::WindowTransparentForInput); }

    // Paints what changed in the view since the last frame; called once a tick. Frames come no
    // faster than the screen refreshes: a tick between two refreshes paints nothing, and the next
    // frame shows its changes.
    void renderFrame();
    // How many pixels the last frame repainted.
    qint64 lastRepaintedPixels() const { return lastRepainted_; }

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTarget();

    std::shared_ptr<OverlayView> view_;
    const Clock& clock_;
    double lastFrame_ = -1e9;
    LayerRenderer renderer_;
    QBackingStore store_;
    qint64 lastRepainted_ = 0;
};

} // namespace brixol
