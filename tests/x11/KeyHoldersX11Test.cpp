// The keyboard-holder list against the X server's real grab: keys typed by key code (XTest)
// reach the newest panel that holds the keyboard, and the one beneath it once that one closes.

#include "platform/WindowStack.h"
#include "ui/KeyHolders.h"
#include "ui/Panels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

// Counts the key presses that reach a window.
struct Keys : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->nativeScanCode() == 9)
            ++presses;
        return false;
    }
};

struct KeyHoldersX11 : ::testing::Test {
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the private X server (scripts/xsession)";
    }
    static void panel(KeyPanel& p, int x)
    {
        p.setTitle(QString("panel at %1").arg(x));
        p.setSource(QUrl("data:text/plain,"));
        p.setGeometry(x, 100, 120, 80);
        p.orderFront();
    }
    // Waits until `condition` holds, for up to 10 s, handling events meanwhile.
    template <class F> static bool waitFor(F condition)
    {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
    // Esc by key code, through XTest.
    static void escape() { ASSERT_EQ(QProcess::execute(X11_KEYS, {"tap", "9"}), 0); }

    std::vector<QWindow*> raised;
    WindowStack stack{[this](QWindow* w) { raised.push_back(w); }};
};

} // namespace

TEST_F(KeyHoldersX11, TheKeyboardGoesBackToTheHubWhenTheBoxAboveItCloses)
{
    KeyPanel hub(stack);
    KeyPanel box(stack);
    Keys hubKeys;
    Keys boxKeys;
    hub.installEventFilter(&hubKeys);
    box.installEventFilter(&boxKeys);

    panel(hub, 100);
    ASSERT_TRUE(waitFor([&] { return hub.makeKey(); })) << "the hub takes the keyboard once it is viewable";
    escape();
    ASSERT_TRUE(waitFor([&] { return hubKeys.presses == 1; }));

    panel(box, 400);
    ASSERT_TRUE(waitFor([&] { return box.makeKey(); }));
    escape();
    ASSERT_TRUE(waitFor([&] { return boxKeys.presses == 1; }));
    EXPECT_EQ(hubKeys.presses, 1);

    box.orderOut();
    EXPECT_TRUE(hub.isKey());
    escape();
    EXPECT_TRUE(waitFor([&] { return hubKeys.presses == 2; })) << "Esc must still reach the hub";

    hub.resignKey();
    EXPECT_EQ(KeyHolders::shared().current(), nullptr);
    hub.orderOut();
}
