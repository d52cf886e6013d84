// Presses held by the input poll on a window of ours, against the private X server driven by
// xdotool (XTest): the poll reports where the button went down and up, and the window's own
// client hears nothing of the drag in between.

#include "platform/linux/XcbInputPoll.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

using namespace brixol;

namespace {

void xdotool(const QStringList& args)
{
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}

class Counting final : public QWindow {
public:
    int presses = 0, moves = 0, releases = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// Every XInput2 motion event that reaches Qt's connection, whether Qt makes a mouse event of it
// or drops it (a physical device's motion, which Qt reads only from tablets).
class MotionCount final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_GE_GENERIC &&
            reinterpret_cast<const xcb_ge_generic_event_t*>(event)->event_type == XCB_INPUT_MOTION)
            ++count;
        return false;
    }
    int count = 0;
};

struct HeldPressX11 : ::testing::Test {
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the private X server (scripts/xsession) and QT_QPA_PLATFORM=xcb";
        window.setFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Lets Qt read whatever the server sent it.
    static void settle() { QTest::qWait(150); }

    void TearDown() override { qApp->removeNativeEventFilter(&motions); }

    Counting window;
    MotionCount motions;
    XcbInputPoll input{[] { return QRect(0, 0, 1920, 1080); }};
};

} // namespace

TEST_F(HeldPressX11, ADragOnTheWindowGoesToThePollAndNoMotionToTheWindow)
{
    ASSERT_TRUE(input.holdPresses(window.winId()));
    xdotool({"mousemove", "150", "150"});
    settle();
    EXPECT_GT(window.moves, 0) << "the pointer moving over it with no button held still reaches the window";
    window.moves = 0;
    input.poll();
    qApp->installNativeEventFilter(&motions);

    xdotool({"mousedown", "1"});
    for (int x = 160; x <= 240; x += 20)
        xdotool({"mousemove", QString::number(x), "170"});
    const InputSnapshot during = input.poll();
    using Held = InputSnapshot::HeldEvent;
    std::vector<std::pair<Held::Kind, Point>> seen;
    for (const Held& e : during.held) {
        seen.emplace_back(e.kind, e.at);
        EXPECT_EQ(e.window, std::uint64_t(window.winId()));
    }
    const std::vector<std::pair<Held::Kind, Point>> expected{{Held::down, {150, 930}}, {Held::drag, {160, 910}},
                                                             {Held::drag, {180, 910}}, {Held::drag, {200, 910}},
                                                             {Held::drag, {220, 910}}, {Held::drag, {240, 910}}};
    EXPECT_EQ(seen, expected) << "the press and every movement, in order";
    EXPECT_TRUE(during.left);
    EXPECT_EQ(during.pointer, (Point{240, 910}));

    xdotool({"mouseup", "1"});
    const InputSnapshot after = input.poll();
    ASSERT_EQ(after.held.size(), 1u);
    EXPECT_EQ(after.held[0].kind, Held::up);
    EXPECT_EQ(after.held[0].at, (Point{240, 910}));
    EXPECT_TRUE(input.poll().held.empty()) << "each event is reported once";
    settle();
    EXPECT_EQ(window.presses + window.moves + window.releases, 0) << "the window heard nothing of the drag";
    EXPECT_EQ(motions.count, 0) << "nor did Qt wake for the drag's motion";

    // A press elsewhere is not held; the right button is never held.
    xdotool({"mousemove", "700", "700"});
    xdotool({"click", "1"});
    xdotool({"mousemove", "200", "200"});
    xdotool({"click", "3"});
    settle();
    EXPECT_TRUE(input.poll().held.empty());
    EXPECT_EQ(window.presses, 1) << "the right button reaches the window";
}

TEST_F(HeldPressX11, DuringADragThePollFollowsItAndStillSeesAModifierOrAnotherButton)
{
    ASSERT_TRUE(input.holdPresses(window.winId()));
    xdotool({"mousemove", "150", "150"});
    input.poll();
    xdotool({"mousedown", "1"});
    input.poll();
    xdotool({"mousemove", "170", "160"});
    xdotool({"mousemove", "190", "160"});
    InputSnapshot s = input.poll();
    EXPECT_EQ(s.pointer, (Point{190, 920}));
    EXPECT_TRUE(s.left);
    EXPECT_EQ(s.modifiers, 0);

    xdotool({"keydown", "shift"});
    xdotool({"mousemove", "210", "160"});
    s = input.poll();
    EXPECT_EQ(s.pointer, (Point{210, 920}));
    EXPECT_TRUE(s.has(InputSnapshot::Shift)) << "a modifier pressed during the drag";
    xdotool({"mousemove", "230", "160"});
    s = input.poll();
    EXPECT_TRUE(s.has(InputSnapshot::Shift)) << "and still held";
    xdotool({"keyup", "shift"});

    xdotool({"mousedown", "3"});
    xdotool({"mousemove", "250", "160"});
    s = input.poll();
    EXPECT_TRUE(s.right) << "another button during the drag";
    EXPECT_FALSE(s.has(InputSnapshot::Shift));
    xdotool({"mouseup", "3"});
    xdotool({"mouseup", "1"});
    s = input.poll();
    EXPECT_FALSE(s.left);
    EXPECT_FALSE(s.right);
    xdotool({"mousemove", "260", "170"});
    EXPECT_EQ(input.poll().pointer, (Point{260, 910})) << "after the drag the server is asked again";
}
