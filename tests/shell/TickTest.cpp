#include "overlay/Magnifier.h"
#include "overlay/OverlayWindow.h"
#include "overlay/ZoomWindow.h"
#include "platform/fake/Fakes.h"
#include "shell/AppDelegate.h"
#include "support/ToolFakes.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>

using namespace brixol;

namespace {

// The shell's tick over two screens side by side, with scripted input and time.
struct Tick : ::testing::Test {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    AppDelegate delegate{fake.platform, s};
    FakeZoomStream zoom;
    FakeKeyDisplay keys;

    Tick()
    {
        fake.screens->list = {{"screen-0", QRectF(0, 0, 1920, 1080), 1}, {"screen-1", QRectF(1920, 0, 1280, 1024), 1}};
        for (const ScreenInfo& screen : fake.screens->list)
            delegate.overlays.push_back(
                {screen, nullptr,
                 std::make_shared<OverlayView>(Size{screen.frame.width(), screen.frame.height()}, s, *fake.clock,
                                               *fake.scheduler)});
        delegate.magnifier = &zoom;
        delegate.keystrokes = &keys;
        s.setPointer(true);
        // Every step goes through the tick's source, which skips the beats the tick sleeps
        // through: each timing below holds with the sleep as well.
        fake.tick->start(1.0 / 120, [this] {
            delegate.tick();
            // What each overlay window's frame does: animations that have ended are retired.
            for (const OverlayPair& pair : delegate.overlays)
                settleAnimations(*pair.view->root(), fake.clock->now());
        });
    }

    OverlayView& view(int i) { return *delegate.overlays[std::size_t(i)].view; }
    std::size_t bursts(int i) { return view(i).root()->sublayers().size() - 6; }

    // One beat 1/120 s after the previous one, with the pointer at p.
    void step(Point p, bool left = false, bool right = false)
    {
        fake.clock->t += 1.0 / 120;
        fake.input->state.pointer = p;
        fake.input->state.left = left;
        fake.input->state.right = right;
        fake.tick->tick();
    }
    void stepFor(double seconds, Point p)
    {
        for (int i = 0; i < int(std::lround(seconds * 120)); ++i)
            step(p);
    }
};

} // namespace

TEST_F(Tick, WithoutPointerEffectsOnlyTheSpotlightShows)
{
    s.setPointer(false);
    s.setSpotlight(true);
    s.setTrail(true);
    s.setSounds(true);
    step({100, 100});
    step({120, 100}, true);
    EXPECT_TRUE(view(0).halo->isHidden());
    EXPECT_EQ(bursts(0), 0u);
    EXPECT_TRUE(delegate.trail.empty());
    EXPECT_TRUE(fake.sounds->played.empty());
    EXPECT_FALSE(view(0).spot->isHidden());
    EXPECT_FALSE(view(0).spot->path().contains(QPointF(120, 100))) << "the clear circle is at the pointer";
    EXPECT_FALSE(view(1).spot->isHidden()) << "the other screen is dimmed evenly";
    EXPECT_TRUE(view(1).spot->path().contains(QPointF(10, 10)));

    // A meeting program switches the effects on by itself.
    s.setMeetingApp(QString("Zoom"));
    step({130, 100});
    EXPECT_FALSE(view(0).halo->isHidden());
    s.setAutoMeeting(false);
    step({140, 100});
    EXPECT_TRUE(view(0).halo->isHidden());

    // Drawing mode: no spotlight either.
    s.setPointer(true);
    s.setDrawing(true);
    step({150, 100});
    EXPECT_TRUE(view(0).halo->isHidden());
    EXPECT_TRUE(view(0).spot->isHidden());
}

TEST_F(Tick, APressMakesOneSoundAndOneWaveInItsTick)
{
    s.setSounds(true);
    step({100, 100});
    step({100, 100}, true);
    step({100, 100}, true);
    step({100, 100}, true);
    EXPECT_EQ(fake.sounds->played, std::vector{Sounds::Sound::tink});
    EXPECT_EQ(bursts(0), 1u);
    EXPECT_EQ(view(0).halo->scaleX(), 0.78) << "the halo shrinks while held";

    step({100, 100});
    step({100, 100}, true, true); // both in one tick: "Tink", and a right-press wave
    EXPECT_EQ(fake.sounds->played, (std::vector{Sounds::Sound::tink, Sounds::Sound::tink}));
    EXPECT_EQ(bursts(0), 3u);
    step({100, 100});
    step({100, 100}, false, true);
    EXPECT_EQ(fake.sounds->played.back(), Sounds::Sound::pop);
    EXPECT_EQ(bursts(1), 0u) << "the other screen gets nothing";
}

TEST_F(Tick, TrailSamplesMovementAndEmptiesWhenStill)
{
    s.setTrail(true);
    step({100, 100});
    step({100.3, 100});
    EXPECT_EQ(delegate.trail.size(), 1u) << "less than 0.5 pt is no new sample";
    step({101, 100});
    step({110, 100});
    EXPECT_EQ(delegate.trail.size(), 3u);
    EXPECT_FALSE(view(0).trailPool[0]->isHidden());
    for (int i = 0; i < 34; ++i)
        step({110, 100});
    EXPECT_TRUE(delegate.trail.empty()) << "a still pointer lets the trail age out within 0.28 s";
    EXPECT_TRUE(view(0).trailPool[0]->isHidden());
}

TEST_F(Tick, FourReversalsLocateThePointerOnce)
{
    auto haloPops = [&] { return view(0).halo->animation("transform.scale")->springParameters().stiffness == 260; };
    double x = 500;
    step({x, 500});
    auto swing = [&](int dir) {
        x += dir * 40;
        step({x, 500});
    };
    swing(+1);
    swing(-1);
    swing(+1);
    swing(-1); // three reversals
    EXPECT_EQ(bursts(0), 0u);
    swing(+1); // the fourth
    EXPECT_EQ(bursts(0), 2u);
    EXPECT_TRUE(haloPops());
    for (int i = 0; i < 6; ++i)
        swing(i % 2 ? +1 : -1);
    EXPECT_EQ(bursts(0), 2u) << "the next burst needs 1.2 s";

    // Slow movement of 5 pt a tick is no shake at all.
    fake.clock->t += 2;
    fake.scheduler->runPending();
    for (int i = 0; i < 12; ++i) {
        x += (i % 2 ? 5 : -5);
        step({x, 500});
    }
    EXPECT_EQ(bursts(0), 0u);
}

TEST_F(Tick, ZoomGrowsOnlyWithFramesAndGlidesBackBeforeStopping)
{
    s.setZoomOn(true);
    for (int i = 0; i < 10; ++i)
        step({2000, 500});
    EXPECT_EQ(zoom.startedOn, "screen-1");
    EXPECT_EQ(zoom.starts, 10) << "asked every tick; the stream itself ignores repeats";
    EXPECT_EQ(delegate.zoomCur, 1.0) << "no frame yet: the spring holds at 1";
    EXPECT_EQ(zoom.stops, 0);

    zoom.latest.image = QImage(64, 64, QImage::Format_RGB32);
    for (int i = 0; i < 120; ++i)
        step({2000, 500});
    EXPECT_NEAR(delegate.zoomCur, 2.0, 0.01);
    EXPECT_FALSE(view(1).zoomLayer->isHidden());
    EXPECT_TRUE(view(0).zoomLayer->isHidden()) << "only the captured display shows the zoom";
    const Rect aimed = Magnifier::zoomContentsRect(delegate.zoomCur, delegate.zoomAt - Point{1920, 0}, {1280, 1024});
    EXPECT_NEAR(zoom.aimed.x, aimed.x, 1e-3);
    EXPECT_NEAR(zoom.aimed.width, 0.5, 0.01) << "the server is asked for what the zoom shows";

    s.setZoomOn(false);
    int ticks = 0;
    while (zoom.stops == 0 && ticks < 600) {
        step({2000, 500});
        ++ticks;
        if (zoom.stops == 0) {
            EXPECT_TRUE(delegate.zoomCur >= 1.003 || std::abs(delegate.zoomVel) >= 0.01);
        }
    }
    EXPECT_EQ(zoom.stops, 1);
    EXPECT_EQ(delegate.zoomCur, 1.0);
    EXPECT_EQ(delegate.zoomVel, 0.0);
    EXPECT_GT(ticks, 30) << "glides back rather than jumping";
    EXPECT_TRUE(view(1).zoomLayer->isHidden());
}

TEST_F(Tick, TheZoomWindowWaitsHiddenForTheFirstFrameOfTheNewScreensStream)
{
    // The left screen gets a real overlay window (the offscreen platform's own screen).
    OverlayPair& left = delegate.overlays[0];
    left.window = std::make_shared<OverlayWindow>(QGuiApplication::primaryScreen(), left.view, *fake.clock);
    auto zoomWindowShown = [&] { return delegate.zoomWindow && delegate.zoomWindow->isVisible(); };
    s.setZoomOn(true);
    step({2000, 500});
    zoom.latest.presented = true;
    for (int i = 0; i < 60; ++i)
        step({2000, 500});
    ASSERT_GT(delegate.zoomCur, 1.5);
    EXPECT_FALSE(zoomWindowShown()) << "the right screen has no window here";

    // Over to the left screen: a new stream, which has sent nothing yet.
    for (int i = 0; i < 5; ++i) {
        step({500, 500});
        EXPECT_EQ(zoom.startedOn, "screen-0");
        EXPECT_FALSE(zoomWindowShown()) << "tick " << i << ": it would show the other screen's picture";
        EXPECT_EQ(zoom.presentedInto, 0u) << "the first frame comes to the program";
    }
    zoom.latest.presented = true;
    step({500, 500});
    ASSERT_TRUE(zoomWindowShown());
    EXPECT_EQ(delegate.zoomWindow->screen(), QGuiApplication::primaryScreen());
    EXPECT_EQ(zoom.presentedInto, delegate.zoomWindow->xid());
}

TEST_F(Tick, AStoredZoomFactorThatIsNotANumberDoesNotStallTheSpring)
{
    s.setZoom(std::nan(""));
    s.setZoomOn(true);
    zoom.latest.image = QImage(8, 8, QImage::Format_RGB32);
    for (int i = 0; i < 20; ++i)
        step({100, 100});
    EXPECT_EQ(delegate.zoomCur, 1.0);
    s.setZoomOn(false);
    step({100, 100});
    EXPECT_EQ(zoom.stops, 1);
}

TEST_F(Tick, KeystrokeMonitorFollowsTheSettingEveryQuarterSecond)
{
    s.setKeys(true);
    keys.isTrusted = false;
    for (int i = 0; i < 60; ++i)
        step({1, 1});
    EXPECT_FALSE(keys.active);
    keys.isTrusted = true;
    for (int i = 0; i < 29; ++i)
        step({1, 1});
    EXPECT_FALSE(keys.active) << "switched only on every 30th tick";
    step({1, 1});
    EXPECT_TRUE(keys.active);
    s.setEnabled(false);
    for (int i = 0; i < 30; ++i)
        step({1, 1});
    EXPECT_FALSE(keys.active);
}

TEST_F(Tick, ThePointerOnASharedEdgeIsOnBothScreens)
{
    step({1920, 500});
    EXPECT_FALSE(view(0).halo->isHidden());
    EXPECT_FALSE(view(1).halo->isHidden());
    EXPECT_EQ(view(1).halo->position(), (Point{0, 500}));
    step({1000, 500});
    EXPECT_TRUE(view(1).halo->isHidden());
}

TEST_F(Tick, SleepsWhileNothingCanChangeAndAnyInputWakesIt)
{
    s.setSpotlight(true);
    step({100, 100});
    stepFor(1.5, {100, 100});
    EXPECT_TRUE(fake.tick->asleep()) << "the halo has settled and the pointer is still";
    const int before = delegate.tickCount;
    stepFor(1, {100, 100});
    EXPECT_EQ(delegate.tickCount, before) << "no beat runs the tick while it sleeps";

    step({140, 100});
    EXPECT_EQ(delegate.tickCount, before + 1) << "a movement wakes it in the same beat";
    EXPECT_EQ(view(0).halo->position(), (Point{140, 100}));
    EXPECT_FALSE(view(0).spot->path().contains(QPointF(140, 100))) << "the clear circle follows at once";
    EXPECT_FALSE(fake.tick->asleep());

    // A held modifier keeps it awake (the key gestures time it); its release lets it sleep again.
    stepFor(1.5, {140, 100});
    ASSERT_TRUE(fake.tick->asleep());
    fake.input->state.modifiers = InputSnapshot::Control;
    stepFor(1, {140, 100});
    EXPECT_FALSE(fake.tick->asleep());
    fake.input->state.modifiers = 0;
    stepFor(1.5, {140, 100});
    EXPECT_TRUE(fake.tick->asleep());

    // Not without a way to be woken.
    fake.input->canWatch = false;
    step({150, 100});
    stepFor(1, {150, 100});
    EXPECT_FALSE(fake.tick->asleep());
}

// Only a warped pointer goes untold, so the sleeping tick keeps a slow beat only while something
// follows the pointer; otherwise it sleeps with no beat at all, and input still wakes it at once.
TEST_F(Tick, SleepsWithNoBeatUnlessSomethingFollowsThePointer)
{
    const struct {
        const char* what;
        bool pointer, ring, spotlight;
        bool beats;
    } cases[] = {
        {"nothing on", false, true, false, false},
        {"pointer effects without the halo", true, false, false, false},
        {"the halo", true, true, false, true},
        {"the spotlight", false, false, true, true},
    };
    double x = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.setPointer(c.pointer);
        s.setRing(c.ring);
        s.setSpotlight(c.spotlight);
        stepFor(1.5, {x, 100});
        ASSERT_TRUE(fake.tick->asleep());
        EXPECT_EQ(std::isfinite(fake.tick->sleepCheck), c.beats);
        if (c.beats) {
            EXPECT_LE(fake.tick->sleepCheck, 0.5) << "a warp is seen soon";
        }
        const int before = delegate.tickCount;
        x += 40;
        step({x, 100});
        EXPECT_EQ(delegate.tickCount, before + 1) << "a movement wakes it in the same beat";
        EXPECT_FALSE(fake.tick->asleep());
    }
}

TEST_F(Tick, ALayerOrASettingThatChangesWakesTheSleepingTick)
{
    stepFor(1.5, {100, 100});
    ASSERT_TRUE(fake.tick->asleep());
    s.setSpotlight(true);
    EXPECT_FALSE(fake.tick->asleep()) << "a setting";
    step({100, 100});
    EXPECT_FALSE(view(0).spot->isHidden());

    stepFor(1.5, {100, 100});
    ASSERT_TRUE(fake.tick->asleep());
    view(0).ink->addSublayer(ShapeLayer::make());
    EXPECT_FALSE(fake.tick->asleep()) << "a layer (ink, a fade started by a timer)";

    // The keystroke display's switch is still due: awake until it has come.
    stepFor(1.5, {100, 100});
    ASSERT_TRUE(fake.tick->asleep());
    s.setKeys(true);
    stepFor(0.3, {100, 100});
    EXPECT_TRUE(keys.active);
}

TEST_F(Tick, APressAndReleaseBetweenTwoPollsStillMakesAWave)
{
    stepFor(1.5, {100, 100});
    ASSERT_TRUE(fake.tick->asleep());
    fake.input->state.leftPresses = 1; // down and up again before the tick could look
    step({100, 100});
    EXPECT_EQ(bursts(0), 1u);
    fake.input->state.rightPresses = 1;
    step({100, 100});
    EXPECT_EQ(bursts(0), 3u) << "a right press makes a double wave";
    fake.input->state.leftPresses = 2; // counted in the poll that first sees the button down
    step({100, 100}, true);
    step({100, 100}, true);
    EXPECT_EQ(bursts(0), 4u) << "the same press seen both ways is one wave";
}

TEST_F(Tick, AHeldDragDrawsEveryMovementOnTheOverlayItBeganOn)
{
    OverlayPair& left = delegate.overlays[0];
    left.window = std::make_shared<OverlayWindow>(QGuiApplication::primaryScreen(), left.view, *fake.clock);
    left.window->setInputTransparent(false);
    left.window->show();
    const auto id = std::uint64_t(left.window->winId());
    using Held = InputSnapshot::HeldEvent;
    // One poll: what the devices did since the last one, and where the pointer is now.
    const auto poll = [&](std::vector<Held> held, Point pointer, bool down) {
        fake.input->state.held = std::move(held);
        step(pointer, down);
        fake.input->state.held.clear();
    };
    const auto points = [&] { return view(0).points; };

    poll({{Held::down, {100, 200}, id}, {Held::drag, {104, 204}, id}, {Held::drag, {110, 200}, id}}, {110, 200}, true);
    EXPECT_EQ(points(), (std::vector<Point>{{100, 200}, {104, 204}, {110, 200}}))
        << "every movement between two polls, not only where the pointer is at the poll";
    poll({}, {110, 200}, true);
    poll({{Held::drag, {130, 220}, id}}, {150, 240}, true);
    EXPECT_EQ(points().size(), 5u) << "a still pointer adds no point; a warp, which no event told, does";
    ASSERT_NE(view(0).current, nullptr);

    poll({{Held::up, {180, 260}, id}}, {190, 260}, false);
    EXPECT_EQ(points().back(), (Point{180, 260})) << "the stroke reaches the release";
    EXPECT_EQ(view(0).current, nullptr);
    EXPECT_EQ(view(0).ink->sublayers().size(), 1u);
    poll({}, {300, 300}, false);
    EXPECT_EQ(points().back(), (Point{180, 260})) << "no drag after the release";

    poll({{Held::down, {400, 400}, id}, {Held::up, {420, 400}, id}}, {420, 400}, false);
    EXPECT_EQ(points(), (std::vector<Point>{{400, 400}, {420, 400}})) << "down and up within one poll";
    EXPECT_EQ(view(0).current, nullptr);

    // No drag on a window that lets the mouse through, on a window that is not an overlay, or once
    // the window is hidden.
    const struct {
        const char* what;
        std::uint64_t window;
        bool transparent;
        bool hideDuring;
    } cases[] = {{"lets the mouse through", id, true, false},
                 {"not an overlay", id + 1, false, false},
                 {"hidden during the drag", id, false, true}};
    for (const auto& c : cases) {
        left.window->setInputTransparent(c.transparent);
        const std::size_t strokes = view(0).ink->sublayers().size();
        poll({{Held::down, {500, 500}, c.window}}, {500, 500}, true);
        if (c.hideDuring)
            left.window->hide();
        poll({{Held::drag, {520, 520}, c.window}}, {520, 520}, true);
        poll({{Held::up, {540, 540}, c.window}}, {540, 540}, false);
        EXPECT_NE(points().back(), (Point{540, 540})) << c.what;
        if (!c.hideDuring) {
            EXPECT_EQ(view(0).ink->sublayers().size(), strokes) << c.what;
        }
        left.window->show();
    }
}

TEST(TickEnd, AShellThatEndsWithItsTickAsleepLeavesNoWakeUpBehind)
{
    {
        FakePlatform fake;
        Settings s{*fake.defaults, *fake.loginItem};
        AppDelegate delegate{fake.platform, s};
        fake.tick->start(1.0 / 120, [&] { delegate.tick(); });
        for (int i = 0; i < 240 && !fake.tick->asleep(); ++i) {
            fake.clock->t += 1.0 / 120;
            fake.tick->tick();
        }
        ASSERT_TRUE(fake.tick->asleep());
    }
    // A layer that changes after the shell has gone must not call into it.
    Layer::make()->setOpacity(0.5);
}
