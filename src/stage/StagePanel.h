#pragma once

#include "stage/Stage.h"
#include "ui/Panels.h"

namespace brixol {

// The stage's one full-screen window, reused for every showing: qrc:/qml/stage/StageView.qml
// with the model as `m` and the controller as `c`. It holds the keyboard while it is key; the
// audience sees it (it is not kept out of capture).
class StagePanel final : public KeyPanel, public StageSurface {
    Q_OBJECT
public:
    StagePanel(WindowStack& stack, QQmlEngine* engine, StageModel& model, Stage& controller);

    void setFrame(const Rect& frame) override { KeyPanel::setFrame(frame); }
    void orderFront() override { KeyPanel::orderFront(); }
    void orderOut() override { KeyPanel::orderOut(); }
    bool isVisible() const override { return KeyPanel::isVisible(); }
    void makeKey() override { KeyPanel::makeKey(); }
    void resignKey() override { KeyPanel::resignKey(); }
    bool isKey() const override { return KeyPanel::isKey(); }

protected:
    bool event(QEvent* event) override;

private:
    Stage& controller_;
};

} // namespace brixol
