// The shell's ink registry and region selection over fakes, with real overlay views
// and windows on two screens side by side.

#include "overlay/OverlayWindow.h"
#include "platform/fake/Fakes.h"
#include "settings/Settings.h"
#include "shell/AppDelegate.h"
#include "ui/ViewEngine.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace brixol;

namespace {

struct Registry : ::testing::Test {
    Registry()
    {
        d.values.insert("welcomed", true);
        d.values.insert("hubIntroduced", true);
        // Both screens get a window: the offscreen platform has one screen, named like this one.
        const QString name = QGuiApplication::primaryScreen()->name();
        fake.screens->list = {{name, QRectF(0, 0, 1920, 1080), 1}, {name, QRectF(1920, 0, 1280, 1024), 1}};
        AppDelegate::Tools t;
        t.hideBox = [this] { calls.push_back("hideBox"); };
        delegate = std::make_unique<AppDelegate>(fake.platform, s, t);
        delegate->views = &views;
        delegate->applicationDidFinishLaunching();
        fake.scheduler->runPending();
        s.setDrawing(true);
        fake.scheduler->runPending();
        calls.clear();
    }

    OverlayView& view(int i) { return *delegate->overlays.at(std::size_t(i)).view; }
    OverlayWindow& window(int i) { return *delegate->overlays.at(std::size_t(i)).window; }

    std::shared_ptr<Layer> draw(int screen, Point from, Point to)
    {
        OverlayView& v = view(screen);
        v.mouseDown(from);
        const auto stroke = v.current;
        v.mouseDragged(to);
        v.mouseUp(to);
        return stroke;
    }
    std::shared_ptr<Layer> circle(int screen, Point c, double r)
    {
        OverlayView& v = view(screen);
        v.mouseDown({c.x + r, c.y});
        const auto stroke = v.current;
        for (int i = 1; i <= 40; ++i) {
            const double a = 2 * std::numbers::pi * i / 40;
            v.mouseDragged({c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
        v.mouseUp({c.x + r, c.y});
        return stroke;
    }

    FakePlatform fake;
    MemoryDefaults& d = *fake.defaults;
    Settings s{d, *fake.loginItem};
    ViewEngine views{s, *fake.appearance};
    std::unique_ptr<AppDelegate> delegate;
    std::vector<QString> calls;
};

using Strokes = std::vector<std::shared_ptr<Layer>>;

} // namespace

TEST_F(Registry, UndoRemovesTheNewestStrokeAcrossScreens)
{
    const auto a = draw(0, {10, 10}, {100, 100});
    const auto b = draw(1, {10, 10}, {100, 100});
    const auto c = draw(0, {200, 10}, {300, 100});
    EXPECT_EQ(delegate->strokes, (Strokes{a, b, c}));
    EXPECT_EQ(view(0).ink->sublayers().size(), 2u);

    delegate->undo();
    EXPECT_FALSE(c->hasSuperlayer());
    EXPECT_TRUE(b->hasSuperlayer());
    delegate->undo();
    EXPECT_FALSE(b->hasSuperlayer());
    EXPECT_TRUE(view(1).ink->sublayers().empty());
    EXPECT_TRUE(a->hasSuperlayer());
    delegate->undo();
    EXPECT_FALSE(a->hasSuperlayer());
    EXPECT_TRUE(delegate->strokes.empty());
    delegate->undo(); // nothing left: nothing happens
    delegate->clearInk();
}

TEST_F(Registry, StrokesFadeAfterTwoAndAHalfSecondsAndLeaveInZeroPointSix)
{
    s.setAutoFade(true);
    const auto a = draw(0, {10, 10}, {100, 100});
    fake.scheduler->advance(1.0);
    const auto b = draw(1, {10, 10}, {100, 100});
    fake.scheduler->advance(1.49);
    EXPECT_FALSE(a->animation("opacity"));
    fake.scheduler->advance(0.02);
    ASSERT_TRUE(a->animation("opacity")) << "the fade starts 2.5 s after the stroke ended";
    EXPECT_EQ(a->opacity(), 0);
    EXPECT_NEAR(a->animation("opacity")->duration(), 0.6, 1e-12);
    EXPECT_TRUE(a->hasSuperlayer());
    fake.scheduler->advance(0.6);
    EXPECT_FALSE(a->hasSuperlayer());
    EXPECT_EQ(delegate->strokes, (Strokes{b}));

    // Undo during a fade removes the stroke at once; the fade's end then changes nothing.
    const auto c = draw(0, {10, 10}, {100, 100});
    fake.scheduler->advance(2.6);
    EXPECT_FALSE(b->hasSuperlayer());
    ASSERT_TRUE(c->animation("opacity"));
    delegate->undo();
    EXPECT_FALSE(c->hasSuperlayer());
    EXPECT_TRUE(delegate->strokes.empty());
    const auto d2 = draw(0, {10, 10}, {100, 100});
    fake.scheduler->advance(0.6);
    EXPECT_EQ(delegate->strokes, (Strokes{d2}));
    EXPECT_TRUE(d2->hasSuperlayer());
}

TEST_F(Registry, ATidiedStrokeKeepsItsPlaceInTheUndoOrderAndFadesLater)
{
    s.setSmartInk(true);
    s.setTool(Tool::arrow);
    const auto a = draw(0, {10, 10}, {100, 100});
    s.setTool(Tool::pen);
    const auto b = circle(1, {400, 400}, 80);
    s.setTool(Tool::arrow);
    const auto c = draw(0, {10, 10}, {300, 100});
    s.setAutoFade(true);
    fake.scheduler->advance(0.13);
    ASSERT_EQ(delegate->strokes.size(), 3u);
    const auto tidy = delegate->strokes[1];
    EXPECT_NE(tidy, b);
    EXPECT_EQ(delegate->strokes, (Strokes{a, tidy, c}));

    // With auto-fade on the shape fades 2.5 s after the swap.
    fake.scheduler->advance(2.4);
    EXPECT_FALSE(tidy->animation("opacity"));
    fake.scheduler->advance(0.2);
    EXPECT_TRUE(tidy->animation("opacity"));

    s.setAutoFade(false);
    delegate->undo();
    EXPECT_FALSE(c->hasSuperlayer());
    delegate->undo();
    EXPECT_FALSE(tidy->hasSuperlayer());
    EXPECT_FALSE(b->hasSuperlayer());
    EXPECT_EQ(delegate->strokes, (Strokes{a}));

    // A replacement for a layer the list does not hold is appended.
    const auto stray = Layer::make();
    const auto other = Layer::make();
    delegate->swapStroke(stray, other);
    EXPECT_EQ(delegate->strokes, (Strokes{a, other}));
}

TEST_F(Registry, ClearRemovesEveryStrokeAlsoFadingOnes)
{
    s.setAutoFade(true);
    const auto a = draw(0, {10, 10}, {100, 100});
    fake.scheduler->advance(2.7);
    ASSERT_TRUE(a->animation("opacity"));
    const auto b = draw(1, {10, 10}, {100, 100});
    delegate->clearInk();
    EXPECT_FALSE(a->hasSuperlayer());
    EXPECT_FALSE(b->hasSuperlayer());
    EXPECT_TRUE(delegate->strokes.empty());
    fake.scheduler->advance(5);
    EXPECT_TRUE(delegate->strokes.empty());
}

TEST_F(Registry, SelectionOnTheSecondScreenReportsAGlobalRectangle)
{
    fake.activeWindow->active = 0x400007;
    fake.input->state.pointer = {2500, 500}; // on the second screen
    delegate->showPanel();
    ASSERT_TRUE(delegate->panelShown());
    draw(0, {10, 10}, {100, 100});
    std::vector<std::pair<Rect, QString>> got;
    ASSERT_TRUE(delegate->beginSelect(
        [&](Rect r, const ScreenInfo& screen) { got.emplace_back(r, screen.frame.x() > 0 ? "second" : "first"); }));
    EXPECT_TRUE(delegate->selectionPending());
    EXPECT_FALSE(delegate->panelShown()) << "the popover closes";
    EXPECT_EQ(calls, std::vector<QString>{"hideBox"});
    EXPECT_FALSE(s.drawing()) << "drawing mode ends";
    EXPECT_EQ(delegate->selectPrevApp, 0x400007u);
    for (int i : {0, 1}) {
        EXPECT_FALSE(window(i).isInputTransparent());
        EXPECT_TRUE(view(i).selecting);
    }
    fake.scheduler->runPending(); // drawing mode's end reaches the shell, and leaves the selection alone
    EXPECT_FALSE(delegate->beginSelect([&](Rect, const ScreenInfo&) { got.emplace_back(Rect{}, "second request"); }))
        << "one selection at a time";

    // Dragged past the right edge of the second screen: clipped to it.
    OverlayView& v = view(1);
    v.mouseDown({1000, 700});
    v.mouseDragged({1500, 200});
    v.mouseUp({1500, 200});
    EXPECT_FALSE(delegate->selectionPending());
    EXPECT_EQ(fake.activeWindow->activated, (std::vector<ActiveWindow::Id>{0x400007}));
    for (int i : {0, 1}) {
        EXPECT_TRUE(window(i).isInputTransparent());
        EXPECT_FALSE(view(i).selecting);
    }
    fake.scheduler->advance(0.049);
    EXPECT_TRUE(got.empty());
    fake.scheduler->advance(0.002);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, (Rect{1920 + 1000, 200, 280, 500}));
    EXPECT_EQ(got[0].second, "second");
}

TEST_F(Registry, EscCancelsAndReactivatesThePreviousWindow)
{
    fake.activeWindow->active = 0x500001;
    int completions = 0;
    ASSERT_TRUE(delegate->beginSelect([&](Rect, const ScreenInfo&) { ++completions; }));
    view(0).keyDown(OverlayView::Key::escape);
    EXPECT_FALSE(delegate->selectionPending());
    EXPECT_EQ(fake.activeWindow->activated, (std::vector<ActiveWindow::Id>{0x500001}));
    // A click is a cancelled selection too.
    ASSERT_TRUE(delegate->beginSelect([&](Rect, const ScreenInfo&) { ++completions; }));
    view(1).mouseDown({10, 10});
    view(1).mouseUp({13, 40});
    fake.scheduler->advance(1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(fake.activeWindow->activated.size(), 2u);
}

TEST_F(Registry, NoOverlayNoSelection)
{
    delegate->overlays.clear();
    s.setDrawing(true);
    bool called = false;
    EXPECT_FALSE(delegate->beginSelect([&](Rect, const ScreenInfo&) { called = true; }));
    EXPECT_FALSE(delegate->selectionPending());
    EXPECT_TRUE(s.drawing()) << "nothing was touched";
    EXPECT_FALSE(delegate->selectPrevApp);
    EXPECT_TRUE(calls.empty());
    fake.scheduler->advance(1);
    EXPECT_FALSE(called);
}

TEST_F(Registry, AScreenChangeCancelsAPendingSelectionAndClearsTheInk)
{
    fake.activeWindow->active = 0x600002;
    s.setDrawing(false);
    fake.scheduler->runPending();
    const auto a = draw(1, {10, 10}, {100, 100});
    int completions = 0;
    ASSERT_TRUE(delegate->beginSelect([&](Rect, const ScreenInfo&) { ++completions; }));
    OverlayView* old = &view(1);
    old->mouseDown({10, 10});
    fake.screens->list.pop_back();
    fake.screens->change();
    fake.scheduler->runPending();
    EXPECT_FALSE(delegate->selectionPending());
    EXPECT_EQ(fake.activeWindow->activated, (std::vector<ActiveWindow::Id>{0x600002}));
    EXPECT_TRUE(delegate->strokes.empty());
    EXPECT_FALSE(a->hasSuperlayer());
    ASSERT_EQ(delegate->overlays.size(), 1u);
    EXPECT_TRUE(window(0).isInputTransparent());
    EXPECT_FALSE(view(0).selecting);
    fake.scheduler->advance(1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(delegate->beginSelect([&](Rect, const ScreenInfo&) { ++completions; })) << "a later one starts";
}
