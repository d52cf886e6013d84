// The zoom's stream over a capture whose starts, frames and stops the tests script, and the
// contents rectangle that shows the magnified screen.

#include "overlay/Magnifier.h"
#include "platform/fake/Fakes.h"

#include <gtest/gtest.h>

using namespace brixol;

namespace brixol {
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << '(' << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ')';
}
} // namespace brixol

namespace {

const ScreenInfo left{"DP-1", QRectF(0, 0, 1920, 1080), 1};
const ScreenInfo right{"DP-2", QRectF(1920, 0, 1920, 1080), 1};

struct MagnifierTest : ::testing::Test {
    MagnifierTest()
    {
        magnifier.onError = [this](const CaptureError& e) { errors.push_back(e); };
    }
    FakeScreenCapture capture;
    Magnifier magnifier{capture};
    std::vector<CaptureError> errors;
};

TEST_F(MagnifierTest, StartEveryTickStartsOneStream)
{
    for (int tick = 0; tick < 10; ++tick)
        magnifier.start(left);
    ASSERT_EQ(capture.starts.size(), 1u) << "a start under way is not repeated";
    EXPECT_TRUE(magnifier.isRunning());
    EXPECT_TRUE(magnifier.starting());
    EXPECT_EQ(magnifier.displayID(), "DP-1");

    capture.succeed(0);
    for (int tick = 0; tick < 10; ++tick)
        magnifier.start(left);
    EXPECT_EQ(capture.starts.size(), 1u) << "the display already streams";
    EXPECT_EQ(capture.running(), 1u);
    EXPECT_FALSE(magnifier.starting());
    EXPECT_TRUE(magnifier.isRunning());
    EXPECT_EQ(capture.starts[0].screen, left);
}

TEST_F(MagnifierTest, StopDuringStartLeavesNothingRunning)
{
    magnifier.start(left);
    magnifier.stop();
    EXPECT_EQ(magnifier.displayID(), std::nullopt);
    EXPECT_TRUE(magnifier.isRunning()) << "the start is not cancelled, only disowned";
    magnifier.start(right);
    EXPECT_EQ(capture.starts.size(), 1u) << "one start at a time";

    const auto id = capture.succeed(0);
    EXPECT_FALSE(capture.isRunning(id)) << "the stream that arrived after the stop was stopped";
    EXPECT_EQ(capture.running(), 0u);
    EXPECT_FALSE(magnifier.isRunning());
    EXPECT_EQ(magnifier.surface(), nullptr);
    capture.deliver(0);
    EXPECT_EQ(magnifier.surface(), nullptr);

    magnifier.start(right);
    ASSERT_EQ(capture.starts.size(), 2u) << "the next tick starts afresh";
    EXPECT_EQ(capture.starts[1].screen, right);
}

TEST_F(MagnifierTest, FramesOfAnOlderStreamAreDropped)
{
    magnifier.start(left);
    capture.deliver(0);
    EXPECT_EQ(magnifier.surface(), nullptr) << "a frame before the start completed";
    capture.succeed(0);
    const auto first = capture.deliver(0);
    EXPECT_EQ(magnifier.surface(), first);

    // The pointer moves to the other screen.
    magnifier.start(right);
    EXPECT_EQ(magnifier.surface(), nullptr) << "the old screen's picture goes at once";
    EXPECT_EQ(capture.running(), 0u) << "the old stream stops before the new one starts";
    capture.deliver(0);
    EXPECT_EQ(magnifier.surface(), nullptr);
    capture.succeed(1);
    capture.deliver(0);
    EXPECT_EQ(magnifier.surface(), nullptr) << "a late frame of the old stream";
    const auto newer = capture.deliver(1);
    EXPECT_EQ(magnifier.surface(), newer);
    EXPECT_EQ(magnifier.displayID(), "DP-2");
    EXPECT_EQ(capture.running(), 1u);
}

TEST_F(MagnifierTest, SystemStopGoesIdleSilentlyAndTheNextStartRestarts)
{
    magnifier.start(left);
    capture.succeed(0);
    capture.deliver(0);
    capture.systemStop(0);
    EXPECT_FALSE(magnifier.isRunning());
    EXPECT_EQ(magnifier.displayID(), std::nullopt);
    EXPECT_EQ(magnifier.surface(), nullptr);
    EXPECT_TRUE(errors.empty());

    magnifier.start(left);
    ASSERT_EQ(capture.starts.size(), 2u);
    capture.succeed(1);
    EXPECT_TRUE(magnifier.isRunning());

    // A late stop of the first stream leaves the new one alone.
    capture.systemStop(0);
    EXPECT_EQ(magnifier.displayID(), "DP-1");
    const auto frame = capture.deliver(1);
    EXPECT_EQ(magnifier.surface(), frame);
}

TEST_F(MagnifierTest, FailedStartGoesIdleAndReportsOnce)
{
    magnifier.start(left);
    capture.fail(0, {CaptureError::Kind::noCompositor, "no owner of _NET_WM_CM_S0"});
    EXPECT_FALSE(magnifier.isRunning());
    EXPECT_EQ(magnifier.displayID(), std::nullopt);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, CaptureError::Kind::noCompositor);

    magnifier.start(left);
    EXPECT_EQ(capture.starts.size(), 2u) << "a later start tries again";
}

TEST_F(MagnifierTest, ScreenWithoutADisplayStartsNothing)
{
    magnifier.start(ScreenInfo{"", QRectF(0, 0, 800, 600), 1});
    EXPECT_TRUE(capture.starts.empty());
    EXPECT_FALSE(magnifier.isRunning());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Magnifier::displayID(left), "DP-1");
    EXPECT_EQ(Magnifier::displayID(ScreenInfo{}), std::nullopt);
}

TEST_F(MagnifierTest, AimReachesTheRunningStreamAndEveryNewOne)
{
    const Rect half{0.25, 0.25, 0.5, 0.5};
    magnifier.aim(half);
    magnifier.start(left);
    const auto first = capture.succeed(0);
    EXPECT_EQ(capture.contents[first], half) << "a stream starts where the zoom looks";
    const Rect corner{0, 0, 0.5, 0.5};
    magnifier.aim(corner);
    EXPECT_EQ(capture.contents[first], corner);
}

TEST(MagnifierLifetime, DestroyedWhileStartingLeavesNothingRunning)
{
    FakeScreenCapture capture;
    {
        Magnifier magnifier(capture);
        magnifier.start(left);
    }
    capture.succeed(0);
    capture.deliver(0);
    EXPECT_EQ(capture.running(), 0u);
}

// The contents rectangle at factor 2 on a 1920 x 1080 view, with the centre in the middle and
// at each corner: in the program's unit coordinates (y upwards) and as pixels of the captured
// image (rows top to bottom).
TEST(ZoomContentsRect, CentreAndCornersInBothYConventions)
{
    const Size view{1920, 1080};
    const QSize image(1920, 1080);
    struct Case {
        const char* where;
        Point at;
        Rect unit;
        QRectF pixels;
    };
    const Case cases[] = {
        {"centre", {960, 540}, {0.25, 0.25, 0.5, 0.5}, QRectF(480, 270, 960, 540)},
        {"bottom-left", {0, 0}, {0, 0, 0.5, 0.5}, QRectF(0, 540, 960, 540)},
        {"bottom-right", {1920, 0}, {0.5, 0, 0.5, 0.5}, QRectF(960, 540, 960, 540)},
        {"top-left", {0, 1080}, {0, 0.5, 0.5, 0.5}, QRectF(0, 0, 960, 540)},
        {"top-right", {1920, 1080}, {0.5, 0.5, 0.5, 0.5}, QRectF(960, 0, 960, 540)},
    };
    for (const Case& c : cases) {
        const Rect r = Magnifier::zoomContentsRect(2, c.at, view);
        EXPECT_EQ(r, c.unit) << c.where;
        EXPECT_EQ(Magnifier::imagePixels(r, image), c.pixels) << c.where;
    }
}

TEST(ZoomContentsRect, ThePointUnderTheCentreStaysPut)
{
    const Size view{1600, 900};
    for (double factor : {1.5, 2.0, 4.0})
        for (Point at : {Point{123, 456}, Point{1599, 1}, Point{800, 450}}) {
            const Rect r = Magnifier::zoomContentsRect(factor, at, view);
            EXPECT_NEAR(r.width, 1 / factor, 1e-12);
            // The image point shown at the centre's unit position is the centre's own.
            EXPECT_NEAR(r.x + r.width * at.x / view.width, at.x / view.width, 1e-12);
            EXPECT_NEAR(r.y + r.height * at.y / view.height, at.y / view.height, 1e-12);
        }
}

TEST(ZoomContentsRect, ACentreOffTheViewKeepsTheRectangleInsideThePicture)
{
    const Size view{1920, 1080};
    EXPECT_EQ(Magnifier::zoomContentsRect(2, {-1, -1}, view), (Rect{0, 0, 0.5, 0.5}));
    EXPECT_EQ(Magnifier::zoomContentsRect(2, {2500, 1081}, view), (Rect{0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(Magnifier::zoomContentsRect(1, {300, 300}, view), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(Magnifier::zoomContentsRect(2, {300, 300}, Size{0, 0}), (Rect{0, 0, 1, 1}));
}

TEST(ZoomContentsRect, AFrameAlreadyCroppedIsShownWhole)
{
    ScreenFrame full;
    ScreenFrame aimed;
    aimed.contents = {0.25, 0.25, 0.5, 0.5};
    const Rect wanted{0.25, 0.25, 0.5, 0.5};
    EXPECT_EQ(Magnifier::frameContentsRect(wanted, full), wanted);
    EXPECT_EQ(Magnifier::frameContentsRect(wanted, aimed), (Rect{0, 0, 1, 1}));
    // The centre moved on after the frame was made: the frame is shifted, not rescaled.
    const Rect shifted = Magnifier::frameContentsRect(Rect{0.3, 0.2, 0.5, 0.5}, aimed);
    EXPECT_NEAR(shifted.x, 0.1, 1e-12);
    EXPECT_NEAR(shifted.y, -0.1, 1e-12);
    EXPECT_EQ(shifted.width, 1);
    EXPECT_EQ(shifted.height, 1);
}

} // namespace

TEST_F(MagnifierTest, TheWindowTheServerDrawsIntoFollowsTheStream)
{
    magnifier.presentInto(0x600001);
    magnifier.start(left);
    const std::uint64_t first = capture.succeed(0);
    EXPECT_EQ(capture.presentedInto[first], 0x600001u) << "a new stream draws where the last was told to";
    magnifier.presentInto(0);
    EXPECT_EQ(capture.presentedInto[first], 0u) << "and hands pictures to the program again when told";
}
