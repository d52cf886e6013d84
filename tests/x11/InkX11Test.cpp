// Ink and the region selection on the private X server (scripts/xsession): the shell with the
// Linux platform, its overlays and its 120 Hz tick, driven by xdotool as a user would.

#include "overlay/OverlayWindow.h"
#include "platform/fake/Fakes.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/XcbActiveWindow.h"
#include "shell/AppDelegate.h"
#include "ui/ViewEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace brixol;

namespace {

bool onXcb()
{
    return QGuiApplication::platformName() == "xcb";
}

void xdotool(const QStringList& args)
{
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}

// A drag through `points` (Qt's y-down screen pixels) with the left button, at about the pace of
// a hand: Qt keeps only the last of the motion events waiting together.
void dragThrough(const std::vector<QPoint>& points)
{
    QStringList args{"mousemove", QString::number(points[0].x()), QString::number(points[0].y()), "mousedown", "1"};
    for (std::size_t i = 1; i < points.size(); ++i)
        args << "sleep"
             << "0.02"
             << "mousemove" << QString::number(points[i].x()) << QString::number(points[i].y());
    args << "mouseup"
         << "1";
    // xdotool runs detached so that the events are taken as they come, not all at its end.
    QProcess drag;
    drag.start("xdotool", args);
    ASSERT_TRUE(drag.waitForStarted());
    while (drag.state() != QProcess::NotRunning)
        QTest::qWait(5);
    ASSERT_EQ(drag.exitCode(), 0);
}

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

QImage screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("BRIXOL_SHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(name);
    if (QProcess::execute("import", {"-window", "root", file}) != 0)
        return {};
    return QImage(file);
}

bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

class Solid final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(70, 90, 110)); }
};

// The shell as the program builds it, with the Linux platform, except what would reach outside
// the private X server (the login item, the tray icon, the settings file).
struct InkX11 : ::testing::Test {
    void SetUp() override
    {
        if (!onXcb())
            GTEST_SKIP() << "needs the private X server (scripts/xsession) and QT_QPA_PLATFORM=xcb";
        platform = makeLinuxPlatform();
        platform.loginItem = std::make_unique<FakeLoginItem>();
        platform.statusItem = std::make_unique<FakeStatusItem>();
        defaults.values.insert("welcomed", true);
        defaults.values.insert("hubIntroduced", true);
        settings = std::make_unique<Settings>(defaults, *platform.loginItem);
        views = std::make_unique<ViewEngine>(*settings, *platform.appearance);
        delegate = std::make_unique<AppDelegate>(platform, *settings);
        delegate->views = views.get();
        delegate->applicationDidFinishLaunching();
        ASSERT_FALSE(delegate->overlays.empty());
        ASSERT_TRUE(waitFor([&] { return delegate->overlays[0].window->isExposed(); }));
    }
    void TearDown() override
    {
        if (!delegate)
            return;
        settings->setDrawing(false);
        QTest::qWait(50);
        // The shell lives as long as the program; here its platform's callbacks must stop first.
        platform.tick->stop();
        platform.screens->setOnChanged({});
        platform.stackWatch->setOnForeignRestack({});
        delegate.reset();
    }

    OverlayView& view() { return *delegate->overlays[0].view; }
    OverlayWindow& window() { return *delegate->overlays[0].window; }
    double height() const { return delegate->overlays[0].screen.frame.height(); }

    MemoryDefaults defaults;
    Platform platform;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ViewEngine> views;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(InkX11, DrawingModeDragsDrawStrokesAndEscClearsThem)
{
    settings->setPenAccent(Accent::red);
    settings->setMarkAccent(Accent::yellow);
    settings->setSmartInk(true);
    settings->setAutoFade(false);
    settings->setDrawing(true);
    ASSERT_TRUE(waitFor([&] { return !window().isInputTransparent(); }));
    ASSERT_TRUE(window().isKey()) << "the overlay under the pointer holds the keyboard";
    EXPECT_EQ(window().cursor().shape(), Qt::CrossCursor);

    // A wavy pen stroke, which stays as drawn.
    std::vector<QPoint> wave;
    for (int i = 0; i <= 60; ++i)
        wave.emplace_back(200 + i * 10, 300 + int(std::lround(40 * std::sin(i / 6.0))));
    dragThrough(wave);
    ASSERT_TRUE(waitFor([&] { return delegate->strokes.size() == 1 && !view().current; }));
    const auto pen = std::static_pointer_cast<ShapeLayer>(delegate->strokes[0]);
    const QRectF bounds = pen->path().boundingRect();
    EXPECT_NEAR(bounds.left(), 200, 1);
    EXPECT_NEAR(bounds.right(), 800, 1);
    EXPECT_GT(bounds.top(), height() - 300 - 43) << "y up from the bottom of the screen";
    EXPECT_LT(bounds.bottom(), height() - 300 + 43);
    EXPECT_GT(bounds.height(), 60);

    // A rough circle, tidied into a clean one 0.12 s after release.
    std::vector<QPoint> loop;
    for (int i = 0; i <= 48; ++i) {
        const double a = 2 * std::numbers::pi * i / 48;
        const double r = 110 + 6 * std::sin(5 * a);
        loop.emplace_back(1200 + int(std::lround(r * std::cos(a))), 350 + int(std::lround(r * std::sin(a))));
    }
    dragThrough(loop);
    ASSERT_TRUE(waitFor([&] { return delegate->strokes.size() == 2 && !view().current; }));
    const auto freehand = delegate->strokes[1];
    ASSERT_TRUE(waitFor([&] { return delegate->strokes[1] != freehand && !freehand->hasSuperlayer(); }))
        << "the freehand circle is replaced by its tidy shape";
    const auto tidy = std::static_pointer_cast<ShapeLayer>(delegate->strokes[1]);
    EXPECT_NEAR(tidy->path().boundingRect().width(), tidy->path().boundingRect().height(), 1) << "a circle";

    // Key 2 (X key code 11, whatever the layout) takes the marker.
    xdotool({"key", "2"});
    ASSERT_TRUE(waitFor([&] { return settings->tool() == Tool::marker; }));
    dragThrough({{250, 700}, {400, 705}, {550, 700}, {700, 706}, {850, 700}});
    ASSERT_TRUE(waitFor([&] { return delegate->strokes.size() == 3 && !view().current; }));
    EXPECT_EQ(std::static_pointer_cast<ShapeLayer>(delegate->strokes[2])->lineWidth(), 20);

    const QColor red(0xFF, 0x3B, 0x30);
    // The stroke is smoothed through the motion events X delivered; on a busy machine it coalesces
    // more of them, so the curve may pass a few pixels off a sampled point.
    const auto waveHit = [&](const QImage& shot) {
        for (int i = 28; i <= 32; ++i)
            for (int dy = -6; dy <= 6; ++dy)
                if (near(shot.pixelColor(wave[i] + QPoint(0, dy)), red))
                    return true;
        return false;
    };
    const auto circleHit = [&](const QImage& shot) {
        return near(shot.pixelColor(1200 + 110, 350), red, 40) || near(shot.pixelColor(1200 + 111, 350), red, 40) ||
               near(shot.pixelColor(1200 + 109, 350), red, 40);
    };
    const auto markerHit = [](const QImage& shot) {
        return shot.pixelColor(550, 700).red() > shot.pixelColor(550, 700).blue() + 40;
    };
    // The tidy's spring and the compositor's frames: pictures are taken until they show all three.
    QImage shot;
    waitFor([&] {
        shot = screenshot("ink-drawing.png");
        return !shot.isNull() && waveHit(shot) && circleHit(shot) && markerHit(shot);
    });
    ASSERT_FALSE(shot.isNull()) << "no screenshot (ImageMagick's import)";
    EXPECT_TRUE(waveHit(shot)) << shot.pixelColor(wave[30]).name().toStdString();
    EXPECT_TRUE(circleHit(shot)) << "the tidy circle, radius about 110";
    EXPECT_TRUE(markerHit(shot)) << "yellow marker over the desktop";

    // Backspace (key code 22) undoes the marker; Esc (9) ends drawing mode, which clears the ink.
    xdotool({"key", "BackSpace"});
    ASSERT_TRUE(waitFor([&] { return delegate->strokes.size() == 2; }));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitFor([&] { return !settings->drawing() && delegate->strokes.empty(); }));
    EXPECT_TRUE(view().ink->sublayers().empty());
    ASSERT_TRUE(waitFor([&] { return window().isInputTransparent(); }));
    EXPECT_FALSE(window().isKey());
    EXPECT_NE(window().cursor().shape(), Qt::CrossCursor);
    QImage after;
    waitFor([&] {
        after = screenshot("ink-cleared.png");
        return !after.isNull() && !near(after.pixelColor(wave[30]), red);
    });
    EXPECT_FALSE(near(after.pixelColor(wave[30]), red));
}

TEST_F(InkX11, DragSelectionReportsTheRectangleAndReactivatesTheWindowBefore)
{
    // Another program's window is active when the selection begins.
    Solid other;
    other.setGeometry(1300, 700, 300, 200);
    other.show();
    XcbActiveWindow active;
    ASSERT_TRUE(waitFor([&] { return active.current() && QTest::qWaitForWindowExposed(&other, 10); }));
    active.activate(ActiveWindow::Id(other.winId()));
    // The window manager's record, not Qt's focus: the selection remembers what the manager reports.
    const auto before = std::optional<ActiveWindow::Id>(ActiveWindow::Id(other.winId()));
    ASSERT_TRUE(waitFor([&] { return active.current() == before; }));

    std::optional<std::pair<Rect, ScreenInfo>> got;
    xdotool({"mousemove", "100", "100"});
    ASSERT_TRUE(delegate->beginSelect([&](Rect r, const ScreenInfo& s) { got = {r, s}; }));
    ASSERT_TRUE(waitFor([&] { return !window().isInputTransparent(); }));
    EXPECT_TRUE(window().isKey()) << "Esc must reach the overlay";
    QTest::qWait(100);
    xdotool({"mousemove", "300", "200", "mousedown", "1", "mousemove", "500", "300", "mousemove", "700", "450",
             "mouseup", "1"});
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    // Qt's pixels (x 300 to 700, y 200 to 450 down from the top) in global points, y up.
    EXPECT_EQ(got->first, (Rect{300, height() - 450, 400, 250}));
    EXPECT_EQ(got->second.name, delegate->overlays[0].screen.name);
    EXPECT_TRUE(window().isInputTransparent());
    EXPECT_FALSE(window().isKey());
    EXPECT_TRUE(waitFor([&] { return active.current() == before; }, 5000))
        << "the window active before is again; active now: " << active.current().value_or(0);

    // Esc cancels: no rectangle.
    got.reset();
    ASSERT_TRUE(delegate->beginSelect([&](Rect r, const ScreenInfo& s) { got = {r, s}; }));
    QTest::qWait(100);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitFor([&] { return !delegate->selectionPending(); }));
    QTest::qWait(100);
    EXPECT_FALSE(got.has_value());
}

TEST(ActiveWindowX11, RemembersAndReactivatesAndAClosedWindowIsHarmless)
{
    if (!onXcb())
        GTEST_SKIP() << "needs the private X server (scripts/xsession) and QT_QPA_PLATFORM=xcb";
    XcbActiveWindow active;
    Solid first;
    first.setGeometry(100, 100, 200, 150);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    Solid second;
    second.setGeometry(400, 100, 200, 150);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    // The window manager's frame is what is active on some managers, the client on others: compare
    // through the window itself, which openbox reports.
    const auto firstId = ActiveWindow::Id(first.winId());
    const auto secondId = ActiveWindow::Id(second.winId());
    active.activate(secondId);
    ASSERT_TRUE(waitFor([&] { return active.current() == secondId; }));
    active.activate(firstId);
    EXPECT_TRUE(waitFor([&] { return active.current() == firstId; }));

    // A window closed meanwhile: the request is dropped, and the connection keeps working.
    std::optional<ActiveWindow::Id> gone;
    {
        Solid third;
        third.setGeometry(700, 100, 100, 100);
        third.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&third));
        third.create();
        gone = ActiveWindow::Id(third.winId());
    }
    QTest::qWait(100);
    active.activate(*gone);
    active.activate(0x7fffff0); // never existed
    QTest::qWait(100);
    active.activate(secondId);
    EXPECT_TRUE(waitFor([&] { return active.current() == secondId; }));
}
