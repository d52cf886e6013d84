#pragma once

#include "platform/InputRegion.h"
#include "prompter/Prompter.h"
#include "ui/Panels.h"

namespace brixol {

// The teleprompter's window: qrc:/qml/prompter/PrompterView.qml with the model as `m` and the
// controller as `c`. Unlike the other key panels it takes the real input focus and holds no
// keyboard grab, so input methods reach the editor and a click elsewhere takes the keys away.
// Only the card takes clicks; its transparent margin lets them through.
class PrompterPanel final : public KeyPanel, public PrompterSurface {
    Q_OBJECT
public:
    PrompterPanel(WindowStack& stack, QQmlEngine* engine, InputRegion& region, PrompterModel& model,
                  Prompter& controller);

    void setFrame(const Rect& frame) override { KeyPanel::setFrame(frame); }
    Rect frame() const override { return KeyPanel::frame(); }
    void orderFront() override;
    void orderOut() override { KeyPanel::orderOut(); }
    bool isVisible() const override { return KeyPanel::isVisible(); }
    void takeFocus() override;
    bool hasFocus() const override { return isActive(); }
    void edit(Edit command) override;
    void focusEditor() override;
    QWindow& window() override { return *this; }

protected:
    bool event(QEvent* event) override;

private:
    InputRegion& region_;
    Prompter& controller_;
};

} // namespace brixol
