#pragma once

#include "core/Geometry.h"
#include "platform/WindowStack.h"

#include <QQuickView>

namespace brixol {

// A borderless tool panel that floats above every application window and every overlay, on
// every workspace, out of the window list and the taskbar, and never activates the program: X
// gives the first click on it straight to the control under the pointer. The owner sizes and
// places it each time it shows it.
class ToolPanel : public QQuickView {
    Q_OBJECT
public:
    // Window levels: the overlays, and every tool panel one above them.
    static constexpr int overlayLevel = 1000;
    static constexpr int aboveLevel = 1001;

    ToolPanel(WindowStack& stack, int level, QQmlEngine* engine);
    ~ToolPanel() override;

    // Shows the panel and puts it on top of its level.
    void orderFront();
    void orderOut();

    virtual bool canBecomeKey() const = 0;

    // Places the panel at `frame`, in global points with y up.
    void setFrame(const Rect& frame);
    // The frame last set, in global points with y up.
    Rect frame() const { return frame_; }

    // Global points with y up to X's pixels with y down and back, measured from the primary
    // screen (its geometry in X's pixels).
    static QRect toX(const Rect& frame, const QRect& primaryGeometry);
    static Rect fromX(const QRect& rect, const QRect& primaryGeometry);

protected:
    WindowStack& stack_;

private:
    Rect frame_;
};

// Clicks reach its controls, but it never takes the keyboard (the drawing toolbar).
class FloatingPanel : public ToolPanel {
    Q_OBJECT
public:
    explicit FloatingPanel(WindowStack& stack, QQmlEngine* engine = nullptr);
    bool canBecomeKey() const override { return false; }
};

// Takes key events while it is key, although the program stays inactive: a window that the
// window manager does not manage gets no focus, so the panel holds the keyboard while it is
// shown and key (box, notices, teleprompter, stage, hub). It is one of the keyboard holders:
// when it resigns, the keyboard goes back to the holder opened before it that is still shown.
class KeyPanel : public ToolPanel {
    Q_OBJECT
public:
    explicit KeyPanel(WindowStack& stack, QQmlEngine* engine = nullptr);
    ~KeyPanel() override;
    bool canBecomeKey() const override { return true; }

    // False when the panel is hidden or X refused the grab (a window just shown may not be
    // viewable yet; another client may hold the keyboard).
    bool makeKey();
    // Lets the keyboard go at once, while the panel may stay on screen (fading out).
    void resignKey();
    bool isKey() const;

protected:
    void hideEvent(QHideEvent* event) override;
};

} // namespace brixol
