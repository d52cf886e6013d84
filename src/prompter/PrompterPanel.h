#pragma once

#include "platform/InputRegion.h"
#include "prompter/Prompter.h"
#include "ui/Panels.h"

#include <QPointer>

#include <optional>

class QTextDocument;

namespace brixol {

// The teleprompter's window: qrc:/qml/prompter/PrompterView.qml with the model as `m` and the
// controller as `c`. Unlike the other key panels it takes the real input focus and holds no
// keyboard grab, so input methods reach the editor and a click elsewhere takes the keys away.
// Only the card takes clicks; its transparent margin lets them through.
//
// The editor never reads the clipboard itself (Qt's read waits on the main thread for the owner):
// its paste keys and the middle button go to the controller, which pastes what the clipboard
// gives when it comes. Its edits reach the controller as the stretch of text that changed.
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
    void insertText(const QString& text) override;
    qsizetype selectedLength() const override;
    void placeCaret(qsizetype position) override;
    QString editorContent() const override;
    void focusEditor() override;
    QWindow& window() override { return *this; }

protected:
    bool event(QEvent* event) override;

private:
    QQuickItem* editor() const;
    // The editor's text position under a point of the window, when the editor shows there.
    std::optional<qsizetype> editorPosition(QPointF point) const;
    void documentChanged(int position, int removed, int added);

    InputRegion& region_;
    Prompter& controller_;
    mutable QPointer<QQuickItem> editor_;
    QTextDocument* document_ = nullptr;
    qsizetype editorLength_ = 0; // the editor's text length after its last change
};

} // namespace brixol
