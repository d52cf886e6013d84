// The keystroke display fed by the real key monitor on the private X server, with keys typed by
// xdotool (XTest) into another program's window (xev).

#include "overlay/Keystrokes.h"
#include "platform/fake/Fakes.h"
#include "platform/linux/XiKeyMonitor.h"
#include "support/ToolFakes.h"

#include <QProcess>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

void xdotool(const QStringList& args)
{
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}

// Another client that takes the keyboard, as a lock screen does.
class KeyboardGrab {
public:
    KeyboardGrab()
    {
        c_ = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        auto* r = xcb_grab_keyboard_reply(
            c_, xcb_grab_keyboard(c_, 1, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        grabbed_ = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(r);
    }
    ~KeyboardGrab() { xcb_disconnect(c_); }
    bool grabbed() const { return grabbed_; }

private:
    xcb_connection_t* c_;
    bool grabbed_ = false;
};

struct KeyMonitorX11 : ::testing::Test {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    std::unique_ptr<Keystrokes> keys;
    QProcess xev;

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the private X server (scripts/xsession)";
        fake.platform.keyMonitor = std::make_unique<XiKeyMonitor>(*fake.platform.windows);
        keys = std::make_unique<Keystrokes>(fake.platform, s,
                                            [](KeyModel&) { return std::make_unique<FakeKeySurface>(); });
        ASSERT_TRUE(keys->trusted());
        keys->setActive(true);
        ASSERT_TRUE(keys->isActive());

        xev.start("xev", {"-geometry", "300x200+100+100", "-name", "brixol-key-target"});
        ASSERT_TRUE(xev.waitForStarted());
        QProcess search;
        search.start("xdotool", {"search", "--sync", "--name", "brixol-key-target"});
        ASSERT_TRUE(search.waitForFinished(30000));
        const QString window = QString(search.readAllStandardOutput()).split('\n').value(0);
        ASSERT_FALSE(window.isEmpty());
        focus(window);
    }
    void TearDown() override
    {
        keys.reset();
        if (xev.state() != QProcess::NotRunning) {
            xev.kill();
            xev.waitForFinished();
        }
    }
    void focus(const QString& window)
    {
        xdotool({"windowfocus", "--sync", window});
        xdotool({"mousemove", "--window", window, "50", "50"});
    }
    const std::optional<Combo>& combo() const { return keys->model.combo(); }
    bool waitForCombo(int ms = 20000)
    {
        return QTest::qWaitFor([&] { return combo().has_value(); }, ms);
    }
};

} // namespace

TEST_F(KeyMonitorX11, CtrlCTypedIntoAnotherWindowShowsTheCopyLabel)
{
    xdotool({"key", "ctrl+c"});
    ASSERT_TRUE(waitForCombo());
    EXPECT_EQ(combo()->keys, (QStringList{"Ctrl", "C"}));
    EXPECT_EQ(combo()->label, "نسخ");
}

TEST_F(KeyMonitorX11, KeysTypedDuringAnotherClientsGrabAreNeverSeen)
{
    xdotool({"keydown", "ctrl"});
    {
        KeyboardGrab grab;
        ASSERT_TRUE(grab.grabbed());
        xdotool({"key", "ctrl+v"});
        xdotool({"key", "Escape"});
        xdotool({"keyup", "ctrl"}); // released while grabbed: must not stay held here
        QTest::qWait(300);
        EXPECT_FALSE(combo()) << "a grabbed keyboard's keys reached the display";
    }
    xdotool({"key", "a"});
    QTest::qWait(300);
    EXPECT_FALSE(combo()) << "Ctrl was released during the grab, so A alone is no shortcut";

    xdotool({"key", "ctrl+x"});
    ASSERT_TRUE(waitForCombo()) << "the monitor works again once the grab ends";
    EXPECT_EQ(combo()->label, "قص");
}

TEST_F(KeyMonitorX11, AHeldKeyCountsRepeatsAtTheServersPaceUntilItsRelease)
{
    const std::optional<KeyRepeat> repeat = fake.platform.keyMonitor->repeatOf(52);
    ASSERT_TRUE(repeat) << "Z repeats on this server";
    EXPECT_GT(repeat->delay, 0);
    EXPECT_GT(repeat->interval, 0);
    EXPECT_FALSE(fake.platform.keyMonitor->repeatOf(37)) << "Control does not repeat";

    xdotool({"keydown", "ctrl"});
    xdotool({"keydown", "z"});
    ASSERT_TRUE(waitForCombo());
    fake.scheduler->advance(repeat->delay + 2.5 * repeat->interval);
    EXPECT_EQ(combo()->count, 4) << "the press, a repeat at the delay and one each interval after it";
    xdotool({"keyup", "z"});
    xdotool({"keyup", "ctrl"});
    fake.scheduler->advance(1.0);
    EXPECT_EQ(combo()->count, 4) << "the release ends the repeat";
}

TEST_F(KeyMonitorX11, KeysTypedIntoOurOwnWindowAreNotShown)
{
    QWindow own;
    own.setTitle("brixol own window");
    own.setGeometry(500, 300, 200, 120);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    fake.platform.windows->add(&own, 0);
    focus(QString::number(own.winId()));

    xdotool({"key", "ctrl+c"});
    QTest::qWait(300);
    EXPECT_FALSE(combo());

    fake.platform.windows->remove(&own);
    xdotool({"key", "ctrl+z"});
    ASSERT_TRUE(waitForCombo()) << "the same window counts once it is no longer ours";
    EXPECT_EQ(combo()->label, "تراجع");
}

TEST_F(KeyMonitorX11, RemovedMonitorSeesNothing)
{
    keys->setActive(false);
    xdotool({"key", "ctrl+c"});
    QTest::qWait(300);
    EXPECT_FALSE(combo());
    keys->setActive(true);
    xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(waitForCombo());
    EXPECT_EQ(combo()->label, "حفظ");
}
