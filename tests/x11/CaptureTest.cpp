// The screen capture against the private X server: what the compositing manager shows, magnified
// on the server, without the program's own windows and without the cursor.

#include "overlay/Magnifier.h"
#include "platform/WindowStack.h"
#include "platform/linux/XCompositeCapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

const QColor green(0, 200, 0);
const QColor marker(255, 0, 255);

class Solid final : public QRasterWindow {
public:
    explicit Solid(QColor color) : color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), color_); }

private:
    QColor color_;
};

bool near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 8 && std::abs(qGreen(a) - b.green()) < 8 && std::abs(qBlue(a) - b.blue()) < 8;
}

int count(const QImage& image, QColor c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixel(x, y), c);
    return n;
}

struct CaptureX11 : ::testing::Test {
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the private X server (scripts/xsession) and QT_QPA_PLATFORM=xcb";
        // A window of another program (as far as the capture knows) ...
        other.setGeometry(600, 400, 200, 100);
        other.setFlags(Qt::FramelessWindowHint);
        other.show();
        // ... and two of ours: an overlay above everything, and a managed panel in a frame.
        overlay.setFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        overlay.setGeometry(650, 420, 300, 300);
        overlay.show();
        panel.setGeometry(100, 700, 300, 200);
        panel.show();
        for (QWindow* w :
             {static_cast<QWindow*>(&other), static_cast<QWindow*>(&overlay), static_cast<QWindow*>(&panel)})
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        stack.add(&overlay, 1000);
        stack.add(&panel, 1001);
        // Painted and composited: the screen shows each of the three.
        const auto shows = [](QPoint at, QColor c) {
            return near(QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0), c);
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return shows({610, 405}, green) && shows({900, 600}, marker) && shows({200, 800}, marker);
            },
            20000));
        screen = ScreenInfo{QGuiApplication::primaryScreen()->name(), QRectF(0, 0, 1920, 1080), 1};
        QProcess::execute("xdotool", {"mousemove", "700", "450"}); // over the window: no cursor may show
    }

    // The first frame of `magnifier` that shows `contents`.
    std::shared_ptr<const ScreenFrame> frameShowing(Magnifier& magnifier, const Rect& contents)
    {
        magnifier.aim(contents);
        std::shared_ptr<const ScreenFrame> frame;
        for (int i = 0; i < 300 && !(frame && frame->contents == contents); ++i) {
            magnifier.start(screen);
            QTest::qWait(10);
            frame = magnifier.surface();
        }
        return frame && frame->contents == contents ? frame : nullptr;
    }

    Solid other{green};
    Solid overlay{marker};
    Solid panel{marker};
    WindowStack stack{[](QWindow* w) { w->raise(); }};
    XCompositeCapture capture{[this] { return stack.ownWindowIds(); }};
    ScreenInfo screen;
};

TEST_F(CaptureX11, TheWholeScreenWithoutOurWindowsOrTheCursor)
{
    Magnifier magnifier(capture);
    std::vector<CaptureError> errors;
    magnifier.onError = [&](const CaptureError& e) { errors.push_back(e); };
    const auto frame = frameShowing(magnifier, {0, 0, 1, 1});
    ASSERT_TRUE(errors.empty()) << errors[0].describe().toStdString();
    ASSERT_NE(frame, nullptr);
    const QImage& image = frame->image;
    ASSERT_EQ(image.size(), QSize(1920, 1080));

    // The other window is there, whole: the overlay above it and the cursor on it are not.
    EXPECT_EQ(count(image.copy(600, 400, 200, 100), green), 200 * 100);
    EXPECT_EQ(count(image, marker), 0) << "a window of ours reached the capture";
    EXPECT_FALSE(near(image.pixel(900, 600), marker));
}

TEST_F(CaptureX11, TheZoomIsMagnifiedOnTheServer)
{
    Magnifier magnifier(capture);
    // Factor 2 about the middle of the screen: the screen's (480, 270)-(1440, 810) fills the frame.
    const Rect contents = Magnifier::zoomContentsRect(2, {960, 540}, {1920, 1080});
    const auto frame = frameShowing(magnifier, contents);
    ASSERT_NE(frame, nullptr);
    const QImage& image = frame->image;
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_EQ(Magnifier::frameContentsRect(contents, *frame), (Rect{0, 0, 1, 1}));

    // The 200 x 100 window at (600, 400) now covers (240, 260) to (640, 460).
    const QRect magnified(240, 260, 400, 200);
    EXPECT_EQ(count(image.copy(magnified.adjusted(2, 2, -2, -2)), green), 396 * 196);
    EXPECT_LE(count(image, green), 402 * 202) << "nothing else is green, and the window is not larger";
    EXPECT_GE(count(image, green), 398 * 198);
    EXPECT_FALSE(near(image.pixel(236, 360), green));
    EXPECT_FALSE(near(image.pixel(644, 360), green));
    EXPECT_EQ(count(image, marker), 0);
}

TEST_F(CaptureX11, GrabOfARegion)
{
    std::optional<QImage> got;
    std::optional<CaptureError> failure;
    QObject owner;
    // Global points, y upwards: the other window's top-left quarter and the desktop left of it.
    capture.grab(screen, Rect{550, 1080 - 450, 150, 50}, &owner, [&](QImage image, std::optional<CaptureError> e) {
        got = image;
        failure = e;
    });
    for (int i = 0; i < 200 && !got; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(got.has_value());
    ASSERT_FALSE(failure.has_value()) << failure->describe().toStdString();
    ASSERT_EQ(got->size(), QSize(150, 50));
    EXPECT_EQ(count(got->copy(50, 0, 100, 50), green), 100 * 50);
    EXPECT_EQ(count(got->copy(0, 0, 50, 50), green), 0);
}

} // namespace
