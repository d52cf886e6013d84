// The live zoom end to end on the private X server: the shell's tick drives the Magnifier, and the
// overlay shows the screen magnified about the pointer, with the pointer's spot left in place.

#include "overlay/Magnifier.h"
#include "platform/fake/Fakes.h"
#include "platform/linux/LinuxPlatform.h"
#include "shell/AppDelegate.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

// Four coloured quadrants meeting at the window's centre, with a black frame.
class Quadrants final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int w = width() / 2, h = height() / 2;
        p.fillRect(0, 0, w, h, QColor(220, 0, 0));
        p.fillRect(w, 0, w, h, QColor(0, 160, 0));
        p.fillRect(0, h, w, h, QColor(0, 0, 220));
        p.fillRect(w, h, w, h, QColor(230, 200, 0));
    }
};

QImage screenshot()
{
    QProcess import;
    import.start("import", {"-window", "root", "png:-"});
    import.waitForFinished(30000);
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

} // namespace

TEST(ZoomX11, TheScreenUnderThePointerIsMagnifiedAboutIt)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the private X server (scripts/xsession) and QT_QPA_PLATFORM=xcb";
    Quadrants target;
    target.setFlags(Qt::FramelessWindowHint);
    target.setGeometry(700, 300, 400, 400); // centre (900, 500)
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));

    Platform platform = makeLinuxPlatform();
    MemoryDefaults defaults;
    FakeLoginItem login;
    Settings s(defaults, login);
    s.setZoom(2);
    AppDelegate delegate(platform, s);
    Magnifier magnifier(*platform.capture);
    delegate.magnifier = &magnifier;
    delegate.applicationDidFinishLaunching();

    // The pointer 50 px right of and 50 px above the quadrants' centre: magnified about the
    // pointer, the centre moves to 100 px away from it.
    QProcess::execute("xdotool", {"mousemove", "950", "450"});
    s.setZoomOn(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return magnifier.isRunning() && delegate.zoomCur > 1.95; }, 20000));

    // The quadrants' centre, magnified about (950, 450), lands at (850, 550). Past the window's
    // own right edge (x 1100) its magnified picture goes on to x 1250, and the desktop's grey
    // after it. The compositor shows the zoom a few frames later: pictures are taken until then.
    QImage shot;
    auto colourAt = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
    const auto magnified = [&] {
        return colourAt(840, 540).red() > 180 && colourAt(860, 540).green() > 120 && colourAt(840, 560).blue() > 180 &&
               colourAt(860, 560).red() > 180 && colourAt(860, 560).green() > 150 &&
               colourAt(1200, 450).green() > 120 && colourAt(1270, 450).green() < 140;
    };
    (void)QTest::qWaitFor(
        [&] {
            shot = screenshot();
            return !shot.isNull() && magnified();
        },
        20000);
    ASSERT_FALSE(shot.isNull());
    shot.save(QDir::temp().filePath("brixol-zoom.png"));
    EXPECT_GT(colourAt(840, 540).red(), 180) << "top left: red";
    EXPECT_GT(colourAt(860, 540).green(), 120) << "top right: green";
    EXPECT_GT(colourAt(840, 560).blue(), 180) << "bottom left: blue";
    EXPECT_GT(colourAt(860, 560).red(), 180) << "bottom right: yellow";
    EXPECT_GT(colourAt(860, 560).green(), 150) << "bottom right: yellow";
    EXPECT_GT(colourAt(1200, 450).green(), 120);
    EXPECT_LT(colourAt(1270, 450).green(), 140) << "and the desktop's grey after it";

    s.setZoomOn(false);
    (void)QTest::qWaitFor([&] { return delegate.zoomCur == 1.0 && !magnifier.isRunning(); }, 20000);
    EXPECT_EQ(delegate.zoomCur, 1.0);
    EXPECT_FALSE(magnifier.isRunning()) << "the stream stops once the zoom is back at rest";
}
