// The input poll against the private X server, driven by xdotool (XTest).

#include "platform/linux/XcbInputPoll.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

void xdotool(const QStringList& args)
{
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}

struct InputPollX11 : ::testing::Test {
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the private X server (scripts/xsession)";
    }
    XcbInputPoll input{[] { return QRect(0, 0, 1920, 1080); }};
};

} // namespace

TEST_F(InputPollX11, PointerIsReadInGlobalPointsWithYUp)
{
    xdotool({"mousemove", "300", "200"});
    const InputSnapshot s = input.poll();
    EXPECT_EQ(s.pointer, (Point{300, 880}));
    EXPECT_FALSE(s.left);
    EXPECT_FALSE(s.right);
}

TEST_F(InputPollX11, ButtonsModifiersAndKeys)
{
    xdotool({"mousedown", "3"});
    xdotool({"keydown", "shift"});
    xdotool({"keydown", "a"});
    EXPECT_FALSE(input.poll().keys[38]) << "the key map only when asked for";
    InputSnapshot s = input.poll(true);
    xdotool({"keyup", "a"});
    xdotool({"keyup", "shift"});
    xdotool({"mouseup", "3"});
    EXPECT_TRUE(s.right) << "X button 3 is the right button";
    EXPECT_FALSE(s.left);
    EXPECT_EQ(s.modifiers, InputSnapshot::Shift);
    EXPECT_TRUE(s.keys[38]) << "A is key code 38 (evdev 30 + 8)";

    s = input.poll(true);
    EXPECT_FALSE(s.right);
    EXPECT_EQ(s.modifiers, 0);
    EXPECT_FALSE(s.keys[38]);
}

TEST_F(InputPollX11, CapsLockAndNumLockAreNotModifiers)
{
    // Pressed as raw key codes: xdotool adds Shift to keysyms it types while Caps Lock is on.
    xdotool({"key", "66"});
    xdotool({"key", "77"});
    const InputSnapshot s = input.poll();
    xdotool({"key", "66"});
    xdotool({"key", "77"});
    EXPECT_EQ(s.modifiers, 0);
}

TEST_F(InputPollX11, AClickBetweenTwoPollsIsCountedAndActivityIsTold)
{
    const InputSnapshot before = input.poll();
    xdotool({"click", "1"});
    xdotool({"click", "3"});
    xdotool({"click", "3"});
    const InputSnapshot after = input.poll();
    EXPECT_FALSE(after.left);
    EXPECT_EQ(after.leftPresses - before.leftPresses, 1u);
    EXPECT_EQ(after.rightPresses - before.rightPresses, 2u);
    EXPECT_EQ(input.poll().leftPresses, after.leftPresses) << "each press counts once";

    // A watcher hears of the next movement, once.
    int told = 0;
    ASSERT_TRUE(input.watchActivity([&] { ++told; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0) << "nothing moved yet";
    // A relative move goes through the device (XTest); an absolute one is a warp, which no
    // device reports.
    xdotool({"mousemove_relative", "--", "10", "0"});
    const QDeadlineTimer deadline(10000);
    while (told == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(told, 1);
    xdotool({"mousemove_relative", "--", "10", "0"});
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(told, 1) << "told once";

    // A key, too, and what another poll read before the watcher's turn is not lost.
    ASSERT_TRUE(input.watchActivity([&] { ++told; }));
    xdotool({"key", "66"});
    xdotool({"key", "66"});
    input.poll();
    const QDeadlineTimer again(10000);
    while (told == 1 && !again.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(told, 2);
}

TEST(InputMask, XMasksBecomeModifiersAndButtons)
{
    InputSnapshot s;
    XcbInputPoll::applyMask(0x0001 | 0x0002 | 0x0010 | 0x2000 | 0x0100, s); // Shift, Lock, Mod2, group, button 1
    EXPECT_EQ(s.modifiers, InputSnapshot::Shift);
    EXPECT_TRUE(s.left);
    XcbInputPoll::applyMask(0x0004 | 0x0008 | 0x0040 | 0x0400, s); // Control, Mod1, Mod4, button 3
    EXPECT_EQ(s.modifiers, InputSnapshot::Control | InputSnapshot::Alt | InputSnapshot::Super);
    EXPECT_FALSE(s.left);
    EXPECT_TRUE(s.right);
}
