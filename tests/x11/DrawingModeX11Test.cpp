// Drawing mode on the private X server (scripts/xsession), with the program's own shell and
// platform: the toolbar hangs at the top centre, a real click on its close button ends the mode,
// and the keyboard focus stays where it was.

#include "overlay/OverlayWindow.h"
#include "platform/linux/LinuxPlatform.h"
#include "settings/Font_.h"
#include "shell/AppDelegate.h"
#include "support/QuickRest.h"
#include "ui/ViewEngine.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(DrawingModeX11, ToolbarAtTheTopCentreAndItsCloseButtonEndsTheMode)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the private X server";
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    Font_::registerBundled();

    Platform platform = makeLinuxPlatform();
    platform.defaults->setValue("welcomed", true);
    platform.defaults->setValue("hubIntroduced", true);
    platform.defaults->setValue("loginOff", true);
    Settings s(*platform.defaults, *platform.loginItem);
    ViewEngine views(s, *platform.appearance);
    AppDelegate delegate(platform, s);
    delegate.views = &views;
    delegate.applicationDidFinishLaunching();
    QTest::qWait(300);

    const QString focusBefore = run("xdotool", {"getwindowfocus"});
    run("xdotool", {"mousemove", "700", "600"});
    s.setDrawing(true);
    QTRY_VERIFY_WITH_TIMEOUT(delegate.toolbar->isVisible(), 20000);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The toolbar drops into place.
    (void)QTest::qWaitFor(
        [&] {
            return brixol::test::atRest(delegate.toolbar->rootObject()) &&
                   delegate.toolbar->geometry().top() == screen.top();
        },
        20000);
    const QRect bar = delegate.toolbar->geometry();
    EXPECT_EQ(bar.top(), screen.top());
    EXPECT_NEAR(bar.center().x(), screen.center().x(), 1);
    EXPECT_FALSE(delegate.overlays.at(0).window->isInputTransparent());
    const QString shot = qEnvironmentVariable("BRIXOL_SHOT", QDir::temp().filePath("brixol-drawing-mode.png"));
    run("import", {"-window", "root", shot});

    // A real click on the close button, on a panel that never takes the focus.
    const QQuickItem* root = delegate.toolbar->rootObject();
    ASSERT_TRUE(root);
    QQuickItem* close = nullptr;
    std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == "close")
                close = child;
            find(child);
        }
    };
    find(const_cast<QQuickItem*>(root));
    ASSERT_TRUE(close);
    const QPoint at = delegate.toolbar->mapToGlobal(close->mapToScene(QPointF(17, 17)).toPoint());
    run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(!s.drawing(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!delegate.toolbar->isVisible(), 2000);
    EXPECT_TRUE(delegate.overlays.at(0).window->isInputTransparent());
    EXPECT_EQ(run("xdotool", {"getwindowfocus"}), focusBefore) << "the focus never left its window";
}
