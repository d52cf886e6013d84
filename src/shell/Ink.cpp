// The ink registry and the region selection: one ordered list of the strokes of every
// screen, their fading, undo and clear; the selection that turns the overlays into a surface to
// drag a rectangle on and hands it back in global points.

#include "shell/AppDelegate.h"

#include "overlay/OverlayWindow.h"

#include <QLoggingCategory>

#include <algorithm>

namespace brixol {

Q_LOGGING_CATEGORY(lcInk, "brixol.ink")

namespace {

constexpr double fadeDelay = 2.5;
constexpr double fadeDuration = 0.6;
constexpr double selectDoneDelay = 0.05;

} // namespace

void AppDelegate::pushStroke(const std::shared_ptr<Layer>& stroke)
{
    if (stroke)
        strokes.push_back(stroke);
}

void AppDelegate::swapStroke(const std::shared_ptr<Layer>& old, const std::shared_ptr<Layer>& replacement)
{
    if (!replacement)
        return;
    const auto at = std::find(strokes.begin(), strokes.end(), old);
    if (at != strokes.end())
        *at = replacement;
    else
        strokes.push_back(replacement);
    if (s.autoFade())
        fadeLater(replacement);
}

void AppDelegate::fadeLater(const std::shared_ptr<Layer>& stroke)
{
    if (!stroke)
        return;
    platform.scheduler->after(fadeDelay, this, [this, stroke] {
        if (!stroke->hasSuperlayer())
            return; // undone, cleared or replaced meanwhile
        const Clock& clock = *platform.clock;
        const double from = stroke->presentationValue(AnimatedProperty::opacity, clock.now());
        stroke->addAnimation(
            Animation::basic(AnimatedProperty::opacity, from, 0, fadeDuration).setTiming(TimingCurve::ease()),
            "opacity", clock);
        stroke->setOpacity(0);
        platform.scheduler->after(fadeDuration, this, [this, stroke] {
            stroke->removeFromSuperlayer();
            std::erase(strokes, stroke);
        });
    });
}

void AppDelegate::undo()
{
    if (strokes.empty())
        return;
    const std::shared_ptr<Layer> newest = strokes.back();
    strokes.pop_back();
    newest->removeFromSuperlayer();
}

void AppDelegate::clearInk()
{
    for (const auto& stroke : strokes)
        stroke->removeFromSuperlayer();
    strokes.clear();
}

void AppDelegate::smartMark(const std::shared_ptr<ShapeLayer>& stroke, const std::vector<Point>& points,
                            OverlayView& view)
{
    if (tools.smartMark)
        tools.smartMark(stroke, points, view);
}

OverlayPair* AppDelegate::overlayUnderPointer()
{
    if (overlays.empty())
        return nullptr;
    const Point pointer = platform.input->poll().pointer;
    for (OverlayPair& pair : overlays)
        if (pair.screen.rect().contains(pointer))
            return &pair;
    return &overlays.front();
}

bool AppDelegate::beginSelect(SelectDone done)
{
    if (selectDone)
        return false; // one at a time; this request is dropped
    // Without an overlay nothing could end the selection, and every later one would be refused.
    const bool anyWindow =
        std::any_of(overlays.begin(), overlays.end(), [](const OverlayPair& p) { return bool(p.window); });
    if (!anyWindow) {
        qCWarning(lcInk) << "no overlay to select a region on";
        return false;
    }
    if (panelShown())
        hidePanel();
    if (tools.hideBox)
        tools.hideBox();
    if (s.drawing())
        s.setDrawing(false);
    selectDone = done ? std::move(done) : [](Rect, const ScreenInfo&) {};
    selectPrevApp = platform.activeWindow ? platform.activeWindow->current() : std::nullopt;
    for (const OverlayPair& pair : overlays) {
        if (pair.window)
            pair.window->setInputTransparent(false);
        pair.view->beginSelect();
    }
    // X gives an override-redirect window no focus: the chosen overlay takes the keyboard, so
    // that Esc reaches it.
    if (OverlayPair* chosen = overlayUnderPointer(); chosen && chosen->window) {
        chosen->window->makeKey();
        platform.windows->raise(chosen->window.get());
    }
    return true;
}

void AppDelegate::endSelect(std::optional<Rect> rect, OverlayView& view)
{
    finishSelect(rect, &view);
}

void AppDelegate::finishSelect(std::optional<Rect> rect, const OverlayView* view)
{
    const SelectDone done = std::exchange(selectDone, {});
    for (const OverlayPair& pair : overlays) {
        pair.view->endSelect();
        if (!pair.window)
            continue;
        pair.window->setInputTransparent(!s.drawing());
        if (!s.drawing())
            pair.window->resignKey();
    }
    if (selectPrevApp && platform.activeWindow)
        platform.activeWindow->activate(*selectPrevApp);
    if (!rect || !done || !view)
        return; // cancelled
    const auto pair =
        std::find_if(overlays.begin(), overlays.end(), [view](const OverlayPair& p) { return p.view.get() == view; });
    if (pair == overlays.end() || !pair->window)
        return;
    const QRectF& frame = pair->screen.frame;
    const Rect global{rect->x + frame.x(), rect->y + frame.y(), rect->width, rect->height};
    const ScreenInfo screen = pair->screen;
    platform.scheduler->after(selectDoneDelay, this, [done, global, screen] { done(global, screen); });
}

void AppDelegate::inkBeforeScreenRebuild()
{
    // The new overlays know nothing of a selection: end it as cancelled, or it would stay pending
    // and refuse every later one.
    if (selectDone)
        finishSelect(std::nullopt, nullptr);
    clearInk();
}

} // namespace brixol
