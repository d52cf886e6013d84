// The input poll against the private X server, driven by xdotool (XTest).

#include "platform/linux/XcbInputPoll.h"
#include "platform/linux/XiButtonWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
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

TEST_F(InputPollX11, TypingTellsNoActivityAModifierDoes)
{
    input.poll();
    int told = 0;
    ASSERT_TRUE(input.watchActivity([&] { ++told; }));
    xdotool({"key", "a", "b", "c"});
    const QDeadlineTimer typed(300);
    while (!typed.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(told, 0) << "letters change nothing a poll shows";

    xdotool({"key", "ctrl"});
    const QDeadlineTimer deadline(10000);
    while (told == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(told, 1) << "a modifier is activity";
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

TEST_F(InputPollX11, TheButtonWatchTellsEveryListenerWhichButtonWentDown)
{
    XiButtonWatch watch;
    std::vector<int> first;
    std::vector<int> second;
    Subscription a = watch.listen([&](int button) { first.push_back(button); });
    ASSERT_TRUE(a) << "XInput2 raw presses";
    Subscription b = watch.listen([&](int button) { second.push_back(button); });
    auto waitFor = [&](std::size_t n) {
        QElapsedTimer timer;
        timer.start();
        while (second.size() < n && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    xdotool({"click", "1"});
    xdotool({"click", "4"}); // a wheel step: no press
    xdotool({"click", "3"});
    xdotool({"click", "2"});
    waitFor(3);
    EXPECT_EQ(second, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(first, second);

    a.reset();
    xdotool({"click", "1"});
    waitFor(4);
    EXPECT_EQ(second, (std::vector<int>{1, 3, 2, 1}));
    EXPECT_EQ(first.size(), 3u) << "a stopped listener hears nothing more";
}

TEST(InputMask, RawMasksToGestureFlags)
{
    struct Case {
        const char* name;
        std::uint16_t mask;
        std::uint8_t flags;
        bool left, right, middle;
    };
    const Case cases[] = {
        {"Num Lock (Mod2) is no modifier", 0x0010, 0, false, false, false},
        {"Caps Lock is no modifier", 0x0002, 0, false, false, false},
        {"the Arabic group (second group bit) is no modifier", 0x2000, 0, false, false, false},
        {"Ctrl in the Arabic group with Num Lock is Ctrl alone", 0x0004 | 0x2000 | 0x0010, InputSnapshot::Control,
         false, false, false},
        {"AltGr (Mod5) is another modifier", 0x0080 | 0x0001, InputSnapshot::Shift | InputSnapshot::Other, false, false,
         false},
        {"Mod3 too", 0x0020, InputSnapshot::Other, false, false, false},
        {"Alt and Super", 0x0008 | 0x0040, InputSnapshot::Alt | InputSnapshot::Super, false, false, false},
        {"buttons 1 and 3 are no modifiers", 0x0100 | 0x0400 | 0x0004, InputSnapshot::Control, true, true, false},
        {"the middle button is neither left nor right", 0x0200, 0, false, false, true},
        {"the wheel's buttons 4 and 5 are held by nobody", 0x0800 | 0x1000, 0, false, false, false},
    };
    for (const Case& c : cases) {
        InputSnapshot s;
        XcbInputPoll::applyMask(c.mask, s);
        EXPECT_EQ(s.modifiers, c.flags) << c.name;
        EXPECT_EQ(s.left, c.left) << c.name;
        EXPECT_EQ(s.right, c.right) << c.name;
        EXPECT_EQ(s.middle, c.middle) << c.name;
    }
}

TEST_F(InputPollX11, ShiftAndControlKeyCodesFollowTheMapping)
{
    InputPoll::ModifierKeys codes = input.modifierKeys();
    EXPECT_TRUE(codes.shift[50] && codes.shift[62]) << "Shift_L and Shift_R";
    EXPECT_TRUE(codes.control[37] && codes.control[105]);
    EXPECT_FALSE(codes.shift[38]);

    // A spare key code bound to Shift_L, as a layout or xmodmap may do; put back afterwards.
    QProcess table;
    table.start("xmodmap", {"-pke"});
    ASSERT_TRUE(table.waitForFinished(10000));
    QString original = "keycode 200 =";
    for (const QString& line : QString::fromLatin1(table.readAllStandardOutput()).split('\n'))
        if (line.simplified().startsWith("keycode 200 ="))
            original = line.simplified();
    ASSERT_EQ(QProcess::execute("xmodmap", {"-e", "keycode 200 = Shift_L"}), 0);
    QElapsedTimer timer;
    timer.start();
    while (!input.modifierKeys().shift[200] && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    codes = input.modifierKeys();
    QProcess::execute("xmodmap", {"-e", original});
    EXPECT_TRUE(codes.shift[200]) << "read again after the mapping changed";
    EXPECT_TRUE(codes.shift[50]);

    xdotool({"keydown", "ctrl"});
    const std::bitset<256> down = input.keyMap();
    xdotool({"keyup", "ctrl"});
    EXPECT_TRUE(down[37]);
}
