#pragma once

#include "overlay/Keystrokes.h"
#include "ui/Panels.h"

namespace brixol {

// The keystroke capsule's window: a tool panel above the overlays that clicks pass through,
// showing qrc:/qml/overlay/KeyHUD.qml with the controller's model as `m`.
class KeyHudPanel final : public FloatingPanel, public KeySurface {
    Q_OBJECT
public:
    KeyHudPanel(WindowStack& stack, QQmlEngine* engine, KeyModel& model);

    void setFrame(const Rect& frame) override { FloatingPanel::setFrame(frame); }
    void orderFront() override { FloatingPanel::orderFront(); }
    void orderOut() override { FloatingPanel::orderOut(); }
    bool isVisible() const override { return FloatingPanel::isVisible(); }
    void setAlpha(double alpha) override { setOpacity(alpha); }
    double alpha() const override { return opacity(); }
};

} // namespace brixol
