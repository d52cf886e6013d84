#include "overlay/DrawToolbarModel.h"
#include "overlay/OverlayWindow.h"
#include "overlay/ZoomWindow.h"
#include "platform/fake/Fakes.h"
#include "shell/AppDelegate.h"
#include "support/ToolFakes.h"
#include "ui/ViewEngine.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace brixol;

namespace {

// The shell over fakes on two screens side by side; the left one is the offscreen platform's own,
// so its overlay has a real window.
struct Shell : ::testing::Test {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    ViewEngine views{s, *fake.appearance};
    std::unique_ptr<AppDelegate> delegate;
    // A stroke in the ink registry, as if drawn on the first overlay.
    void addStroke()
    {
        auto stroke = ShapeLayer::make();
        delegate->overlays.at(0).view->ink->addSublayer(stroke);
        delegate->pushStroke(stroke);
    }
    const QRect primary = QGuiApplication::primaryScreen()->geometry();

    Shell()
    {
        fake.defaults->values = {{"welcomed", true}, {"hubIntroduced", true}};
        fake.screens->list = {
            {QGuiApplication::primaryScreen()->name(), QRectF(0, 0, 1920, 1080), 1, QRectF(0, 0, 1920, 1056)},
            {"right", QRectF(1920, 0, 1280, 1024), 1}};
        delegate = std::make_unique<AppDelegate>(fake.platform, s);
        delegate->views = &views;
        delegate->applicationDidFinishLaunching();
        fake.scheduler->runPending();
    }
    ~Shell() override { delegate.reset(); }

    void pointAt(Point p) { fake.input->state.pointer = p; }
    void press(Point p)
    {
        pointAt(p);
        fake.input->state.left = true;
        fake.tick->tick();
        fake.input->state.left = false;
        fake.tick->tick();
    }
    void setDrawing(bool on)
    {
        s.setDrawing(on);
        fake.scheduler->runPending();
    }
    OverlayWindow& leftWindow() const { return *delegate->overlays.at(0).window; }
    // The tray icon at the top right of the primary screen, in X's pixels.
    void trayAtTopRight() { fake.statusItem->rect = QRect(primary.right() - 23, primary.top(), 24, 24); }
};

} // namespace

TEST(PopoverFrame, UnderTheIconOrAtTheTopRightOfThePointersScreen)
{
    const QList<ScreenInfo> screens{{"left", QRectF(0, 0, 1920, 1080), 1, QRectF(0, 0, 1920, 1056)},
                                    {"right", QRectF(1920, 0, 1280, 1024), 1}};
    const Size size{400, 660};
    struct Case {
        const char* name;
        std::optional<Rect> icon;
        Point pointer;
        Rect expected;
    };
    const Case cases[] = {
        {"hangs centred below an icon in the middle of the top", Rect{950, 1056, 24, 24}, {}, {762, 392, 400, 660}},
        {"kept 8 from the right edge", Rect{1896, 1056, 24, 24}, {}, {1512, 392, 400, 660}},
        {"above an icon at the bottom of the screen", Rect{1896, 0, 24, 24}, {}, {1512, 28, 400, 660}},
        {"on the icon's own screen", Rect{3000, 1000, 24, 24}, {}, {2792, 336, 400, 660}},
        {"no geometry: the pointer's screen, visible area", std::nullopt, {100, 100}, {1512, 388, 400, 660}},
        {"no geometry, second screen", std::nullopt, {2500, 10}, {2792, 356, 400, 660}},
        {"no geometry, pointer off every screen: the first", std::nullopt, {-50, -50}, {1512, 388, 400, 660}},
    };
    for (const Case& c : cases) {
        const Rect r = AppDelegate::popoverFrame(size, c.icon, screens, c.pointer);
        EXPECT_EQ(r.x, c.expected.x) << c.name;
        EXPECT_EQ(r.y, c.expected.y) << c.name;
        EXPECT_EQ(r.width, 400) << c.name;
    }
    EXPECT_EQ(AppDelegate::popoverFrame(size, std::nullopt, {}, {5, 5}).width, 400) << "no screen at all";
}

TEST_F(Shell, TheTrayOpensThePopoverUnderItsIconWithTheLoginStateReadAgain)
{
    trayAtTopRight();
    fake.loginItem->current = LoginItem::Status::NotRegistered; // switched off in another program
    ASSERT_TRUE(s.loginEnabled());
    fake.statusItem->click();
    ASSERT_TRUE(delegate->panelShown());
    EXPECT_FALSE(s.loginEnabled()) << "read again on opening";

    const Rect icon = ToolPanel::fromX(*fake.statusItem->rect, primary);
    const Rect frame = delegate->popover->frame();
    EXPECT_EQ(frame.width, 400);
    EXPECT_NEAR(frame.maxY(), icon.minY() - 4, 1e-9) << "hangs just below the icon";
    EXPECT_EQ(delegate->popover->geometry(), ToolPanel::toX(frame, primary));
    const auto order = fake.platform.windows->order();
    EXPECT_EQ(order.back(), delegate->popover.get()) << "above the overlays";

    fake.statusItem->click();
    EXPECT_FALSE(delegate->panelShown());
}

TEST_F(Shell, AnOpenPopoverIsPlacedAgainWhenTheScreensChange)
{
    const QList<ScreenInfo> screens = fake.screens->list;
    fake.screens->list = {}; // between two monitors, say
    pointAt({300, 300});
    delegate->showPanel();
    ASSERT_TRUE(delegate->panelShown());

    fake.screens->list = screens;
    fake.screens->change();
    fake.scheduler->runPending();
    const Rect frame = delegate->popover->frame();
    const Rect expected = AppDelegate::popoverFrame({frame.width, frame.height}, std::nullopt, screens, {300, 300});
    EXPECT_EQ(frame.x, expected.x);
    EXPECT_EQ(frame.y, expected.y);
    EXPECT_GE(frame.y, 0);
    EXPECT_LE(frame.maxY(), 1056) << "inside the visible area of the screen that came back";
}

TEST_F(Shell, APressOutsideClosesThePopoverAndTheClicksActivationDoesNotReopenIt)
{
    trayAtTopRight();
    const Point onIcon = ToolPanel::fromX(*fake.statusItem->rect, primary).center();

    // The click that opened it is still down when the tick first sees it.
    pointAt(onIcon);
    fake.input->state.left = true;
    delegate->showPanel();
    fake.tick->tick();
    EXPECT_TRUE(delegate->panelShown());
    fake.input->state.left = false;
    fake.tick->tick();

    press(delegate->popover->frame().center());
    EXPECT_TRUE(delegate->panelShown()) << "a press on the popover";
    fake.input->state.right = true; // a right press counts as well
    pointAt({200, 200});
    fake.tick->tick();
    EXPECT_FALSE(delegate->panelShown());
    fake.input->state.right = false;
    fake.tick->tick();

    // A press on the icon closes it, and the activation that follows belongs to the same click.
    delegate->showPanel();
    fake.tick->tick();
    press(onIcon);
    EXPECT_FALSE(delegate->panelShown());
    fake.clock->t += 0.1;
    delegate->togglePanel();
    EXPECT_FALSE(delegate->panelShown());
    delegate->togglePanel();
    EXPECT_TRUE(delegate->panelShown()) << "the next click opens it again, however soon";
    fake.tick->tick();
    press({100, 100});
    EXPECT_FALSE(delegate->panelShown());
    fake.clock->t += 0.3;
    delegate->togglePanel();
    EXPECT_TRUE(delegate->panelShown()) << "a click on the icon a while after a press elsewhere";
}

TEST_F(Shell, EscClosesThePopover)
{
    delegate->showPanel();
    ASSERT_TRUE(delegate->panelShown());
    QTest::keyClick(delegate->popover.get(), Qt::Key_A);
    EXPECT_TRUE(delegate->panelShown()) << "other keys stay with the popover";
    QTest::keyClick(delegate->popover.get(), Qt::Key_Escape);
    EXPECT_FALSE(delegate->panelShown());
    EXPECT_FALSE(fake.buttonWatch->watching());
    delegate->togglePanel();
    EXPECT_TRUE(delegate->panelShown()) << "and opens again on the next click";
}

TEST_F(Shell, AClickTooShortForTheTickStillClosesThePopover)
{
    EXPECT_FALSE(fake.buttonWatch->watching()) << "only while the popover is open";
    delegate->showPanel();
    ASSERT_TRUE(fake.buttonWatch->watching());
    pointAt(delegate->popover->frame().center());
    fake.buttonWatch->press();
    EXPECT_TRUE(delegate->panelShown());
    pointAt({100, 100});
    fake.buttonWatch->press(); // down and up between two ticks
    EXPECT_FALSE(delegate->panelShown());
    EXPECT_FALSE(fake.buttonWatch->watching());
}

TEST_F(Shell, DrawingModeShowsTheToolbarOnThePointersScreenAndTakesTheMouse)
{
    trayAtTopRight();
    delegate->showPanel();
    ASSERT_TRUE(leftWindow().isInputTransparent());

    pointAt({2500, 500});
    setDrawing(true);
    EXPECT_FALSE(delegate->panelShown()) << "the popover closes";
    EXPECT_FALSE(leftWindow().isInputTransparent());
    EXPECT_EQ(leftWindow().cursor().shape(), Qt::CrossCursor);
    ASSERT_TRUE(delegate->toolbar->isVisible());
    const Rect t = delegate->toolbar->frame();
    const QQuickItem* root = delegate->toolbar->rootObject();
    ASSERT_TRUE(root);
    EXPECT_EQ(t.width, root->implicitWidth());
    EXPECT_EQ(t.height, root->implicitHeight());
    EXPECT_DOUBLE_EQ(t.midX(), 1920 + 640) << "centred on the second screen";
    EXPECT_DOUBLE_EQ(t.maxY(), 1024) << "hanging from its top";
    EXPECT_EQ(delegate->toolbar->opacity(), 1);

    // On the first screen the visible area stops below the desktop's panel.
    setDrawing(false);
    pointAt({10, 10});
    setDrawing(true);
    EXPECT_DOUBLE_EQ(delegate->toolbar->frame().midX(), 960);
    EXPECT_DOUBLE_EQ(delegate->toolbar->frame().maxY(), 1056);
}

TEST_F(Shell, LeavingDrawingClearsAtOnceAndHidesTheToolbarUnlessDrawingCameBack)
{
    setDrawing(true);
    addStroke();
    setDrawing(false);
    EXPECT_TRUE(delegate->strokes.empty()) << "leaving erases the ink at once";
    EXPECT_TRUE(leftWindow().isInputTransparent());
    EXPECT_EQ(leftWindow().cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(delegate->toolbar->isVisible()) << "while its view fades out";
    fake.scheduler->advance(0.29);
    EXPECT_TRUE(delegate->toolbar->isVisible());
    fake.scheduler->advance(0.02);
    EXPECT_FALSE(delegate->toolbar->isVisible());

    // Off and on again within 0.3 s: the panel stays.
    setDrawing(true);
    setDrawing(false);
    fake.scheduler->advance(0.1);
    setDrawing(true);
    fake.scheduler->advance(1.0);
    EXPECT_TRUE(delegate->toolbar->isVisible());
    EXPECT_FALSE(leftWindow().isInputTransparent());
}

TEST_F(Shell, APendingSelectionKeepsTheOverlaysTakingTheMouse)
{
    setDrawing(true);
    addStroke();
    ASSERT_TRUE(delegate->beginSelect([](Rect, const ScreenInfo&) {}));
    fake.scheduler->runPending();
    EXPECT_FALSE(s.drawing()) << "a selection ends drawing mode";
    EXPECT_FALSE(leftWindow().isInputTransparent());
    EXPECT_TRUE(delegate->strokes.empty());
}

TEST_F(Shell, AScreenAddedWhileDrawingGetsAnOverlayThatTakesTheMouse)
{
    setDrawing(true);
    fake.screens->change();
    fake.scheduler->runPending();
    EXPECT_FALSE(leftWindow().isInputTransparent());
    EXPECT_EQ(leftWindow().cursor().shape(), Qt::CrossCursor) << "the rebuilt overlay shows the crosshair";
    setDrawing(false);
    EXPECT_EQ(leftWindow().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Shell, WithoutACompositorEveryFullScreenWindowGoesAtOnceAndComesBackWithIt)
{
    FakeZoomStream zoom;
    delegate->magnifier = &zoom;
    const auto zoomShown = [&] { return delegate->zoomWindow && delegate->zoomWindow->isVisible(); };
    const auto tickAt = [&](Point p) {
        pointAt(p);
        fake.clock->t += 1.0 / 120;
        fake.tick->tick();
    };
    s.setZoomOn(true);
    tickAt({500, 500});
    zoom.latest.presented = true; // the stream's first frame
    for (int i = 0; i < 30; ++i)
        tickAt({500, 500});
    ASSERT_TRUE(zoomShown());
    setDrawing(true);
    addStroke();
    ASSERT_TRUE(delegate->toolbar->isVisible());
    QPointer<OverlayWindow> left = &leftWindow();
    ASSERT_TRUE(left->isVisible());

    fake.compositor->set(false);
    EXPECT_TRUE(!left || !left->isVisible()) << "unmapped before any later turn of the event loop";
    EXPECT_FALSE(delegate->toolbar->isVisible());
    EXPECT_FALSE(zoomShown());
    EXPECT_TRUE(delegate->strokes.empty());
    EXPECT_TRUE(fake.alerts->shown.empty()) << "the alert's own event loop does not run inside the watch";
    // It goes and comes and goes again before the alert had its turn: one alert.
    fake.compositor->set(true);
    fake.compositor->set(false);
    fake.scheduler->runPending();
    ASSERT_EQ(fake.alerts->shown.size(), 1u);
    EXPECT_EQ(fake.alerts->shown[0].message, "توقّف مدير تركيب النوافذ");

    // Nothing shows again while it is away: not the zoom, not a screen's new overlay, not drawing.
    const int starts = zoom.starts;
    for (int i = 0; i < 30; ++i)
        tickAt({500, 500});
    fake.screens->change();
    fake.scheduler->runPending();
    setDrawing(false);
    setDrawing(true);
    fake.scheduler->advance(1.0);
    EXPECT_EQ(zoom.starts, starts);
    EXPECT_FALSE(zoomShown());
    EXPECT_TRUE(delegate->overlays.empty());
    EXPECT_FALSE(delegate->toolbar->isVisible());

    fake.compositor->set(true);
    ASSERT_EQ(delegate->overlays.size(), 2u);
    EXPECT_TRUE(leftWindow().isVisible());
    EXPECT_FALSE(leftWindow().isInputTransparent()) << "drawing mode goes on";
    EXPECT_TRUE(delegate->toolbar->isVisible());
    setDrawing(false);
    tickAt({500, 500});
    zoom.latest.presented = true;
    for (int i = 0; i < 30; ++i)
        tickAt({500, 500});
    EXPECT_TRUE(zoomShown());
    fake.scheduler->runPending();
    EXPECT_EQ(fake.alerts->shown.size(), 1u);
}

// Nothing the sleeping tick reads may change unseen: a screen rebuild and the compositor's going
// and coming wake it, though it sleeps with no beat at all.
TEST_F(Shell, TheTickSleepingWithNoBeatWakesWhenTheScreensOrTheCompositorChange)
{
    const auto sleeps = [&] {
        for (int i = 0; i < 240 && !fake.tick->asleep(); ++i) {
            fake.clock->t += 1.0 / 120;
            fake.tick->tick();
        }
        return fake.tick->asleep();
    };
    pointAt({500, 500});
    ASSERT_TRUE(sleeps());
    ASSERT_FALSE(std::isfinite(fake.tick->sleepCheck)) << "nothing follows the pointer";
    fake.screens->change();
    fake.scheduler->runPending();
    EXPECT_FALSE(fake.tick->asleep()) << "the screens changed";
    ASSERT_TRUE(sleeps());
    fake.compositor->set(false);
    EXPECT_FALSE(fake.tick->asleep()) << "the compositor went";
    ASSERT_TRUE(sleeps());
    fake.compositor->set(true);
    EXPECT_FALSE(fake.tick->asleep()) << "the compositor came back";
}

TEST_F(Shell, TheToolbarsButtonsReachTheShell)
{
    setDrawing(true);
    addStroke();
    addStroke();
    delegate->toolbarModel->undo();
    EXPECT_EQ(delegate->strokes.size(), 1u);
    delegate->toolbarModel->clear();
    EXPECT_TRUE(delegate->strokes.empty());
    addStroke();
    delegate->toolbarModel->close();
    EXPECT_FALSE(s.drawing());
    fake.scheduler->runPending();
    EXPECT_TRUE(delegate->strokes.empty()) << "the shell clears when the mode ends";
}

TEST_F(Shell, OnlyTheToolbarsCapsuleTakesClicks)
{
    setDrawing(true);
    ASSERT_TRUE(fake.inputRegion->regions.count(delegate->toolbar.get()));
    const QRegion input = fake.inputRegion->regions[delegate->toolbar.get()];
    const QRect panel(QPoint(0, 0), delegate->toolbar->size());
    EXPECT_TRUE(input.contains(panel.center())) << "the buttons take clicks";
    EXPECT_FALSE(input.contains(QPoint(2, 2))) << "the clear margin lets them through";
    EXPECT_FALSE(input.contains(QPoint(panel.width() - 3, panel.height() - 3)));
    EXPECT_TRUE(panel.contains(input.boundingRect()));
}
