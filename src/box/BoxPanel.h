#pragma once

#include "box/BoxController.h"
#include "platform/InputRegion.h"
#include "ui/Panels.h"

#include <QPointer>
#include <QQuickImageProvider>

namespace brixol {

// "image://boxthumb/<id>": the cached thumbnail of an entry, for the cards and the toast.
class BoxThumbProvider final : public QQuickImageProvider {
public:
    explicit BoxThumbProvider(BoxStore& store);
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Adds the provider to `engine` once; later calls point it at `store` (tests make several).
    static void install(QQmlEngine& engine, BoxStore& store);

private:
    QPointer<BoxStore> store_;
};

// A window of the box: a key panel that the controller drives through its surface.
class BoxWindow : public KeyPanel, public BoxSurface {
    Q_OBJECT
public:
    using KeyPanel::KeyPanel;

    void setFrame(const Rect& frame) override { KeyPanel::setFrame(frame); }
    void setAlpha(double alpha) override { setOpacity(alpha); }
    void orderOut() override { KeyPanel::orderOut(); }
    bool isVisible() const override { return KeyPanel::isVisible(); }
};

// The box panel's window: qrc:/qml/box/BoxView.qml with the controller as `box`. Every key
// reaches the controller before the view, and none goes further: no control in the view ever
// acts on a key (Space on a focused button would empty the box). Only the card takes the mouse.
class BoxPanel final : public BoxWindow {
    Q_OBJECT
public:
    BoxPanel(WindowStack& stack, QQmlEngine* engine, InputRegion* input, BoxController& box);

    Size fittingSize() const override;
    void orderFront() override;
    bool makeKey() override;
    void resignKey() override;
    Rect card() const override;

protected:
    bool event(QEvent* event) override;

private:
    void fitInput();

    InputRegion* input_;
    BoxController& box_;
};

// The saved toast's window: qrc:/qml/box/SavedToast.qml with the toast model as `m`. It never
// takes the keyboard; only its thumbnail takes the mouse (to drag it out).
class ToastPanel final : public BoxWindow {
    Q_OBJECT
public:
    ToastPanel(WindowStack& stack, QQmlEngine* engine, InputRegion* input, BoxController& box);

    Size fittingSize() const override;
    void orderFront() override;
    bool makeKey() override { return false; }
    void resignKey() override {}
    Rect card() const override;

private:
    InputRegion* input_;
};

} // namespace brixol
