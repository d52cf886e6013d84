// The overlay window turns Qt's mouse and key events (y down, window pixels) into the view's
// calls (y up, view points), and shows the crosshair while the view draws or selects.

#include "overlay/OverlayWindow.h"
#include "overlay/OverlayView.h"
#include "platform/fake/Fakes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

struct Counting final : InkHost {
    void pushStroke(const std::shared_ptr<Layer>&) override { ++pushes; }
    void swapStroke(const std::shared_ptr<Layer>&, const std::shared_ptr<Layer>&) override {}
    void fadeLater(const std::shared_ptr<Layer>&) override {}
    void undo() override { ++undos; }
    void clearInk() override { ++clears; }
    void endSelect(std::optional<Rect> r, OverlayView& v) override
    {
        ended = r;
        v.endSelect();
    }
    void smartMark(const std::shared_ptr<ShapeLayer>&, const std::vector<Point>&, OverlayView&) override {}
    int pushes = 0, undos = 0, clears = 0;
    std::optional<Rect> ended;
};

struct Window : ::testing::Test {
    Window()
    {
        view->setHost(&host);
        s.setDrawing(true);
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, window.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &e);
    }
    void key(quint32 code)
    {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, code, 0, 0);
        QCoreApplication::sendEvent(&window, &e);
    }

    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    QScreen* screen = QGuiApplication::primaryScreen();
    std::shared_ptr<OverlayView> view = std::make_shared<OverlayView>(
        Size{double(screen->geometry().width()), double(screen->geometry().height())}, s, *fake.clock, *fake.scheduler);
    OverlayWindow window{screen, view, *fake.clock};
    Counting host;
};

} // namespace

TEST(OverlayWindowPoints, WindowPixelsYDownBecomeViewPointsYUp)
{
    struct Case {
        QPointF window;
        double height;
        Point view;
    };
    const Case cases[] = {
        {{0, 0}, 1080, {0, 1080}},            // the top-left corner is the view's top edge
        {{0, 1080}, 1080, {0, 0}},            // the bottom edge is y = 0
        {{1919, 540}, 1080, {1919, 540}},     // the middle row stays
        {{10.5, 20.25}, 800, {10.5, 779.75}}, // fractions pass through
        {{-30, 1200}, 1080, {-30, -120}},     // a drag beyond the edges keeps going
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverlayWindow::toViewPoint(c.window, c.height), c.view);
}

TEST_F(Window, LeftDragDrawsAStrokeInViewPoints)
{
    const double h = window.height();
    mouse(QEvent::MouseButtonPress, {100, 50});
    EXPECT_EQ(view->start, (Point{100, h - 50}));
    ASSERT_TRUE(view->current);
    EXPECT_EQ(host.pushes, 1);
    mouse(QEvent::MouseMove, {150, 60}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {200, 70}, Qt::LeftButton);
    EXPECT_EQ(view->points.back(), (Point{200, h - 70}));
    const auto stroke = view->current;
    mouse(QEvent::MouseButtonRelease, {200, 70});
    EXPECT_FALSE(view->current);
    EXPECT_EQ(stroke->path().elementAt(0), QPointF(100, h - 50));

    // Moves without a press of ours and other buttons draw nothing.
    mouse(QEvent::MouseMove, {300, 70}, Qt::LeftButton);
    EXPECT_EQ(view->points.size(), 3u);
    mouse(QEvent::MouseButtonPress, {300, 300}, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {300, 300}, Qt::RightButton);
    EXPECT_EQ(host.pushes, 1);
}

TEST_F(Window, KeysGoToTheViewByTheirXKeyCode)
{
    key(54);
    EXPECT_EQ(host.clears, 1);
    key(12);
    EXPECT_EQ(s.tool(), Tool::arrow);
    key(22);
    EXPECT_EQ(host.undos, 1);
    key(9);
    EXPECT_FALSE(s.drawing());
}

TEST_F(Window, CrosshairWhileDrawingOrSelecting)
{
    window.updateCursor();
    EXPECT_EQ(window.cursor().shape(), Qt::CrossCursor);
    s.setDrawing(false);
    window.updateCursor();
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    view->beginSelect(); // the view tells the window itself
    EXPECT_EQ(window.cursor().shape(), Qt::CrossCursor);
    view->endSelect();
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Window, InputTransparencyIsSwitchable)
{
    EXPECT_TRUE(window.isInputTransparent());
    window.setInputTransparent(false);
    EXPECT_FALSE(window.isInputTransparent());
    window.setInputTransparent(true);
    EXPECT_TRUE(window.isInputTransparent());
    EXPECT_FALSE(window.makeKey()) << "a hidden window cannot take the keyboard";
    EXPECT_FALSE(window.isKey());
}
