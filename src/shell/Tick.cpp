// The 120 Hz tick: reads the pointer, buttons and keys, keeps the trail, detects a shake, plays
// the click sounds, runs the zoom spring, switches the keystroke display and feeds every overlay.
// When none of that could change anything it sleeps until input, a layer or a setting changes.

#include "shell/AppDelegate.h"

#include "overlay/Magnifier.h"
#include "overlay/OverlayWindow.h"
#include "overlay/ZoomWindow.h"

#include <algorithm>
#include <cmath>

namespace brixol {

namespace {

constexpr double trailLife = 0.28;
constexpr double trailStep = 0.5;
constexpr double shakeStep = 5;
constexpr double reversalWindow = 0.65;
constexpr double locatePause = 1.2;
constexpr double springStep = 1.0 / 120.0;
// A program that warps the pointer moves it without any device event: while something follows the
// pointer, the sleeping tick still looks this often.
constexpr double warpCheck = 0.2;
constexpr double springStiffness = 150;
constexpr double springDamping = 24.49489742783178; // 2 * sqrt(150): critically damped

bool hasAnimations(const Layer& layer)
{
    if (layer.hasAnimations())
        return true;
    return std::ranges::any_of(layer.sublayers(), [](const auto& sub) { return hasAnimations(*sub); });
}

// Grown by 1 pt on every side, so a pointer on the edge shared by two screens is on both.
bool nearlyContains(const ScreenInfo& screen, Point p)
{
    return screen.rect().outset(1).contains(p);
}

} // namespace

void AppDelegate::tick()
{
    // 1. Input.
    const double now = platform.clock->now();
    const InputSnapshot input = platform.input->poll();
    const Point pointer = input.pointer;
    // A press the devices reported counts even when the button was up again by this poll.
    const bool leftPress = (input.left && !wasLeft) || input.leftPresses != seenLeftPresses;
    const bool rightPress = (input.right && !wasRight) || input.rightPresses != seenRightPresses;
    wasLeft = input.left;
    wasRight = input.right;
    seenLeftPresses = input.leftPresses;
    seenRightPresses = input.rightPresses;
    watchOutsideClick(input);

    // 2. Flags.
    const bool spotAllowed = s.enabled() && !s.drawing();
    const bool effects = spotAllowed && (s.pointer() || (s.autoMeeting() && s.meetingApp()));
    bool locateNow = false;

    // 3. Trail.
    if (effects && s.trail()) {
        if (trail.empty() || distance(trail.back().p, pointer) >= trailStep)
            trail.push_back({pointer, now});
        std::erase_if(trail, [now](const TrailSample& e) { return now - e.t > trailLife; });
    } else {
        trail.clear();
    }

    // 4. Shake: four reversals of a fast horizontal movement within 0.65 s.
    if (effects && s.shake()) {
        const double dx = pointer.x - lastX;
        if (std::abs(dx) > shakeStep) {
            const int dir = dx > 0 ? 1 : -1;
            if (lastDir != 0 && dir != lastDir)
                reversals.push_back(now);
            lastDir = dir;
        }
        std::erase_if(reversals, [now](double t) { return now - t > reversalWindow; });
        if (reversals.size() >= 4 && now - lastLocate > locatePause) {
            lastLocate = now;
            reversals.clear();
            locateNow = true;
        }
    }

    // 5.
    lastX = pointer.x;

    // 6. Click sounds, at most one a tick.
    if (effects && s.sounds() && platform.sounds) {
        if (leftPress)
            platform.sounds->play(Sounds::Sound::tink);
        else if (rightPress)
            platform.sounds->play(Sounds::Sound::pop);
    }

    // 7. Zoom spring, with a fixed step so its motion is tied to the tick, not to wall time.
    double target = 1;
    bool wanted = false;
    const QList<ScreenInfo> screens = platform.screens->screens();
    if (s.enabled() && s.zoomOn() && compositing_) {
        wanted = true;
        for (const ScreenInfo& screen : screens)
            if (nearlyContains(screen, pointer)) {
                if (magnifier)
                    magnifier->start(screen);
                break;
            }
        if (magnifier && magnifier->frame())
            target = s.zoom();
    }
    // A stored factor a hand could have broken must not stall the spring.
    if (!std::isfinite(target) || target < 1)
        target = 1;
    zoomVel += (springStiffness * (target - zoomCur) - springDamping * zoomVel) * springStep;
    zoomCur = std::max(1.0, zoomCur + zoomVel * springStep);
    if (std::abs(zoomVel) < 0.01 && !wanted && zoomCur < 1.003) {
        zoomCur = 1;
        zoomVel = 0;
        if (magnifier && magnifier->isRunning())
            magnifier->stop();
    }
    if (zoomCur == 1)
        zoomAt = pointer;
    else
        zoomAt = zoomAt + (pointer - zoomAt) * 0.35;

    // 8.
    runGestures(now, input);

    // 9. The keystroke display's monitor, every 0.25 s.
    ++tickCount;
    if (tickCount % 30 == 0 && keystrokes) {
        if (s.enabled() && s.keys()) {
            if (!keystrokes->isActive() && keystrokes->trusted())
                keystrokes->setActive(true);
        } else if (keystrokes->isActive()) {
            keystrokes->setActive(false);
        }
    }

    feedHeldDrag(input);

    // 10. Overlay feed.
    const bool pressed = input.left || input.right;
    const auto zoomDisplay = magnifier ? magnifier->displayID() : std::nullopt;
    Rect aim{0, 0, 1, 1};
    const OverlayPair* zooming = nullptr;
    for (const OverlayPair& pair : overlays) {
        OverlayView& view = *pair.view;
        const QRectF& frame = pair.screen.frame;
        const Point origin{frame.x(), frame.y()};
        const bool inside = nearlyContains(pair.screen, pointer);
        const Point local = pointer - origin;

        const auto display = magnifier ? magnifier->displayIDOf(pair.screen) : std::nullopt;
        const std::optional<double> factor =
            zoomCur > 1.001 && display == zoomDisplay ? std::optional<double>(zoomCur) : std::nullopt;
        if (factor) {
            aim = Magnifier::zoomContentsRect(*factor, zoomAt - origin, view.size());
            zooming = &pair;
        }
        view.updateZoom(factor, zoomAt - origin, magnifier ? magnifier->frame() : nullptr);
        view.applyStyle();
        view.moveHalo(effects && inside && s.ring() ? std::optional<Point>(local) : std::nullopt, pressed);
        view.updateSpot(spotAllowed && s.spotlight(), inside ? std::optional<Point>(local) : std::nullopt);
        if (inside) {
            std::vector<OverlayView::TrailPoint> points;
            points.reserve(trail.size());
            for (const TrailSample& e : trail)
                points.push_back({e.p - origin, 1 - (now - e.t) / trailLife});
            view.updateTrail(points);
            if (effects && s.clicks() && (leftPress || rightPress))
                view.ripple(local, rightPress);
            if (locateNow)
                view.locate(local);
        } else {
            view.updateTrail({});
        }
        if (pair.window)
            pair.window->renderFrame();
    }
    // The server crops and scales the next frames for what the zoom shows now.
    if (magnifier && magnifier->isRunning())
        magnifier->aim(aim);
    presentZoom(zooming);

    // 11. Sleep while nothing can change; whatever could change something wakes the tick.
    const bool idle = mayTickSleep(input, wanted);
    lastPointer = pointer;
    if (idle && platform.input->watchActivity([this] { wakeTick(); })) {
        Layer::onNextChange([this] { wakeTick(); });
        const bool followsPointer = (effects && s.ring()) || (spotAllowed && s.spotlight());
        platform.tick->sleep(followsPointer ? warpCheck : TickSource::untilWoken);
    } else {
        wakeTick(); // the slow beat saw what no event told (a warped pointer)
    }
}

// A press held on an overlay starts a drag of its view, its movements move it and its release
// ends it. The window must take the mouse, as for its own mouse events.
void AppDelegate::feedHeldDrag(const InputSnapshot& input)
{
    const auto live = [this] {
        const auto window = heldDrag->window.lock();
        return window && window->isVisible() ? heldDrag->view.lock() : nullptr;
    };
    const auto moveTo = [this](OverlayView& view, Point at) {
        if (at == heldDrag->last)
            return;
        heldDrag->last = at;
        view.mouseDragged(at - heldDrag->origin);
    };
    for (const InputSnapshot::HeldEvent& event : input.held) {
        if (event.kind == InputSnapshot::HeldEvent::down) {
            heldDrag.reset();
            const auto pair = std::find_if(overlays.begin(), overlays.end(), [&](const OverlayPair& p) {
                return p.window && p.window->winId() == event.window;
            });
            if (pair == overlays.end() || !pair->window->isVisible() || pair->window->isInputTransparent())
                continue;
            const Point origin{pair->screen.frame.x(), pair->screen.frame.y()};
            heldDrag = HeldDrag{pair->view, pair->window, origin, event.at};
            pair->view->mouseDown(event.at - origin);
            continue;
        }
        if (!heldDrag)
            continue;
        const auto view = live();
        if (view) {
            // The drag reaches the point of release, wherever the last movement left it.
            moveTo(*view, event.at);
            if (event.kind == InputSnapshot::HeldEvent::up)
                view->mouseUp(event.at - heldDrag->origin);
        }
        if (!view || event.kind == InputSnapshot::HeldEvent::up)
            heldDrag.reset();
    }
    // A warped pointer moves the drag too.
    if (heldDrag && input.left) {
        if (const auto view = live())
            moveTo(*view, input.pointer);
        else
            heldDrag.reset();
    }
}

bool AppDelegate::mayTickSleep(const InputSnapshot& input, bool zoomWanted) const
{
    if (input.pointer != lastPointer || input.left || input.right || input.modifiers != 0)
        return false;
    if (!trail.empty() || zoomWanted || zoomCur != 1 || zoomVel != 0)
        return false;
    if (keystrokes && keystrokes->isActive() != (s.enabled() && s.keys()))
        return false; // the next quarter-second switch is still to come
    for (const OverlayPair& pair : overlays) {
        if (hasAnimations(*pair.view->root()))
            return false;
        if (pair.window && !pair.window->upToDate())
            return false;
    }
    return true;
}

void AppDelegate::wakeTick()
{
    if (!platform.tick->asleep())
        return;
    Layer::onNextChange(nullptr);
    platform.input->watchActivity(nullptr);
    platform.tick->wake();
}

// While a screen is zoomed, the server draws the zoom straight into a window beneath that
// screen's overlay; the full-screen frames then never cross to the program.
void AppDelegate::presentZoom(const OverlayPair* zooming)
{
    if (!magnifier)
        return;
    if (!zooming || !zooming->window || !zooming->window->screen()) {
        if (zoomWindow && zoomWindow->isVisible()) {
            magnifier->presentInto(0);
            zoomWindow->hide();
        }
        return;
    }
    if (!magnifier->frame()) {
        // The stream of this screen (just moved here, or starting) has sent nothing: the window
        // would show the last screen's picture. It waits hidden, and the first frame comes to the
        // program; the stream draws into the window again once it shows.
        if (zoomWindow && zoomWindow->isVisible())
            zoomWindow->hide();
        magnifier->presentInto(0);
        return;
    }
    if (!zoomWindow) {
        zoomWindow = std::make_unique<ZoomWindow>();
        platform.windows->add(zoomWindow.get(), overlayLevel - 1);
    }
    const bool wasHidden = !zoomWindow->isVisible();
    zoomWindow->showOn(zooming->window->screen());
    if (wasHidden)
        platform.windows->raise(zoomWindow.get());
    magnifier->presentInto(zoomWindow->xid());
}

} // namespace brixol
