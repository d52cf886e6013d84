#include "overlay/OverlayView.h"
#include "platform/fake/Fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brixol;

namespace {

struct View : ::testing::Test {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    OverlayView view{{1920, 1080}, s, *fake.clock, *fake.scheduler};

    std::vector<const Layer*> transient() const
    {
        std::vector<const Layer*> out;
        const auto& subs = view.root()->sublayers();
        for (std::size_t i = 6; i < subs.size(); ++i)
            out.push_back(subs[i].get());
        return out;
    }
};

const ShapeLayer& shape(const std::shared_ptr<Layer>& l)
{
    return static_cast<const ShapeLayer&>(*l);
}

} // namespace

TEST_F(View, AFreshViewShowsNothing)
{
    const auto& subs = view.root()->sublayers();
    ASSERT_EQ(subs.size(), 6u);
    EXPECT_EQ(subs[0], view.zoomLayer);
    EXPECT_EQ(subs[1], view.spot);
    EXPECT_EQ(subs[2], view.spotEdge);
    EXPECT_EQ(subs[3], view.ink);
    EXPECT_EQ(subs[4], view.trailBox);
    EXPECT_EQ(subs[5], view.halo);
    for (const auto& l :
         {view.zoomLayer, std::shared_ptr<Layer>(view.spot), std::shared_ptr<Layer>(view.spotEdge), view.halo})
        EXPECT_TRUE(l->isHidden());
    EXPECT_TRUE(view.ink->sublayers().empty());
    ASSERT_EQ(view.trailBox->sublayers().size(), 44u);
    for (const auto& t : view.trailPool) {
        EXPECT_TRUE(t->isHidden());
        EXPECT_EQ(t->lineCap(), LineCap::round);
    }
    EXPECT_EQ(view.ink->bounds(), (Rect{0, 0, 1920, 1080}));
    view.resize({1280, 800});
    EXPECT_EQ(view.trailBox->bounds(), (Rect{0, 0, 1280, 800}));
}

TEST_F(View, HaloStyleIsRebuiltOnlyWhenItsSettingsChange)
{
    view.applyStyle();
    ASSERT_EQ(view.halo->sublayers().size(), 2u);
    EXPECT_EQ(view.halo->bounds(), (Rect{0, 0, 60, 60}));
    const auto under = view.halo->sublayers()[0];
    EXPECT_EQ(shape(under).lineWidth(), 7);
    EXPECT_EQ(shape(under).strokeColor(), QColor(Qt::white));
    EXPECT_EQ(shape(view.halo->sublayers()[1]).lineWidth(), 3.5);
    EXPECT_EQ(shape(view.halo->sublayers()[1]).strokeColor().rgb(), 0xFF111111);
    view.applyStyle();
    EXPECT_EQ(view.halo->sublayers()[0], under) << "an unchanged style leaves the layers alone";

    s.setRingStyle(RingStyle::disc);
    s.setAccent(Accent::yellow);
    s.setSize(2);
    view.applyStyle();
    EXPECT_EQ(view.styleKey, "yellow|disc|2");
    ASSERT_EQ(view.halo->sublayers().size(), 1u);
    const ShapeLayer& disc = shape(view.halo->sublayers()[0]);
    EXPECT_EQ(view.halo->bounds(), (Rect{0, 0, 104, 104}));
    EXPECT_NEAR(disc.fillColor().alphaF(), 0.32, 0.01);
    EXPECT_EQ(disc.strokeColor().rgb(), 0xFF111111);
    EXPECT_EQ(disc.path().boundingRect(), QRectF(8, 8, 88, 88));

    s.setSize(std::numeric_limits<double>::quiet_NaN());
    view.applyStyle();
    EXPECT_EQ(view.halo->bounds(), (Rect{0, 0, 60, 60})) << "an unusable size is the default";
}

TEST_F(View, HaloPopsInShrinksWhilePressedAndReversesFromTheScreen)
{
    view.moveHalo(Point{100, 200}, false);
    EXPECT_FALSE(view.halo->isHidden());
    EXPECT_EQ(view.halo->position(), (Point{100, 200}));
    const Animation* pop = view.halo->animation("transform.scale");
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->springParameters().damping, 16);
    EXPECT_NEAR(view.halo->presentationValue(AnimatedProperty::scale, fake.clock->t), 0.6, 1e-9);

    view.moveHalo(Point{110, 200}, false);
    EXPECT_EQ(view.halo->animation("transform.scale"), pop) << "a visible halo only moves";

    fake.clock->t += 1;
    view.moveHalo(Point{110, 200}, true);
    EXPECT_EQ(view.halo->scaleX(), 0.78);
    EXPECT_EQ(view.halo->animation("transform.scale")->springParameters().damping, 22);

    fake.clock->t += 0.03;
    const double onScreen = view.halo->presentationValue(AnimatedProperty::scale, fake.clock->t);
    EXPECT_GT(onScreen, 0.78);
    EXPECT_LT(onScreen, 1.0);
    view.moveHalo(std::nullopt, false);
    EXPECT_TRUE(view.halo->isHidden());
    EXPECT_EQ(view.halo->animation("transform.scale")->springParameters().damping, 12);
    EXPECT_NEAR(view.halo->presentationValue(AnimatedProperty::scale, fake.clock->t), onScreen, 1e-9);
    EXPECT_EQ(view.halo->scaleX(), 1.0);
}

TEST_F(View, SpotlightDimsAllButACircleAndIsLeftAloneWhenHidden)
{
    view.updateSpot(true, Point{500, 400});
    EXPECT_FALSE(view.spot->isHidden());
    EXPECT_FALSE(view.spotEdge->isHidden());
    EXPECT_NEAR(view.spot->fillColor().alphaF(), 0.55, 0.01);
    EXPECT_TRUE(view.spot->evenOddFill());
    EXPECT_TRUE(view.spot->path().contains(QPointF(10, 10)));
    EXPECT_FALSE(view.spot->path().contains(QPointF(500, 400)));
    EXPECT_FALSE(view.spot->path().contains(QPointF(640, 400)));
    EXPECT_TRUE(view.spot->path().contains(QPointF(660, 400)));

    // The pointer on another screen: this one is dimmed evenly, without a circle.
    view.updateSpot(true, std::nullopt);
    EXPECT_TRUE(view.spot->path().contains(QPointF(500, 400)));
    EXPECT_TRUE(view.spotEdge->isHidden());

    view.updateSpot(false, std::nullopt);
    EXPECT_TRUE(view.spot->isHidden());
    const auto revision = view.spot->contentRevision() + view.spot->placementRevision();
    view.updateSpot(false, std::nullopt);
    EXPECT_EQ(view.spot->contentRevision() + view.spot->placementRevision(), revision);

    s.setDim(7);
    s.setSpotRadius(-3);
    view.updateSpot(true, Point{500, 400});
    EXPECT_EQ(view.spot->fillColor().alphaF(), 1.0f) << "alpha is clamped";
    EXPECT_FALSE(view.spot->path().contains(QPointF(640, 400))) << "an unusable radius is the default";
}

TEST_F(View, TrailTapersAndKeepsTheNewestSegments)
{
    view.updateTrail({{{0, 0}, 1}});
    for (const auto& t : view.trailPool)
        EXPECT_TRUE(t->isHidden());

    std::vector<OverlayView::TrailPoint> points;
    for (int i = 0; i < 50; ++i)
        points.push_back({{double(i), 0}, (i + 1) / 50.0});
    view.updateTrail(points);
    for (int i = 0; i < 44; ++i) {
        const ShapeLayer& seg = *view.trailPool[std::size_t(i)];
        ASSERT_FALSE(seg.isHidden());
        const int newer = 50 - 44 + i; // segment i ends at this point
        const double k = (newer + 1) / 50.0;
        EXPECT_EQ(seg.path().elementAt(1).x, double(newer));
        EXPECT_NEAR(seg.opacity(), 0.85 * k, 1e-9);
        EXPECT_NEAR(seg.lineWidth(), std::max(8 * k, 1.0), 1e-9);
    }
    view.updateTrail({});
    for (const auto& t : view.trailPool)
        EXPECT_TRUE(t->isHidden());
}

TEST_F(View, ClicksAndLocateBurstAndLeaveNothingBehind)
{
    view.ripple({300, 300}, false);
    ASSERT_EQ(transient().size(), 1u);
    view.ripple({300, 300}, true);
    ASSERT_EQ(transient().size(), 3u);
    const Layer& second = *transient()[2];
    EXPECT_EQ(second.opacity(), 0) << "invisible outside its animation";
    EXPECT_NEAR(second.animation("burst")->beginTime(), fake.clock->t + 0.09, 1e-9);
    EXPECT_EQ(second.sublayers().size(), 2u) << "waves are rings whatever the halo style";

    view.locate({10, 10});
    ASSERT_EQ(transient().size(), 5u);
    EXPECT_EQ(transient()[3]->sublayers().size(), 1u) << "the locate disc";
    EXPECT_EQ(view.halo->animation("transform.scale")->springParameters().stiffness, 260);

    fake.scheduler->advance(0.54);
    EXPECT_EQ(transient().size(), 5u);
    fake.scheduler->advance(0.02);
    EXPECT_EQ(transient().size(), 3u) << "the first waves of both clicks are gone 0.05 s after they ended";
    fake.scheduler->advance(1.0);
    EXPECT_TRUE(transient().empty());
}

TEST_F(View, AZoomTheServerDrawsKeepsTheLastPictureUntilItsWindowHasAFrame)
{
    ScreenFrame picture;
    picture.image = QImage(64, 36, QImage::Format_RGB32);
    view.updateZoom(2.0, {960, 540}, &picture);
    ASSERT_FALSE(view.zoomLayer->isHidden());

    ScreenFrame first, second;
    first.presented = second.presented = true;
    view.updateZoom(2.0, {960, 540}, &first);
    EXPECT_FALSE(view.zoomLayer->isHidden()) << "the window beneath may not have shown its first frame yet";
    EXPECT_EQ(view.zoomLayer->contents().cacheKey(), picture.image.cacheKey());
    view.updateZoom(2.0, {960, 540}, &first);
    EXPECT_FALSE(view.zoomLayer->isHidden()) << "the same frame again is no new frame";
    view.updateZoom(2.0, {960, 540}, &second);
    EXPECT_TRUE(view.zoomLayer->isHidden()) << "the server's own picture shows beneath";

    view.updateZoom(std::nullopt, {960, 540}, &second);
    view.updateZoom(2.0, {960, 540}, &first);
    EXPECT_FALSE(view.zoomLayer->isHidden()) << "counted afresh after the zoom ended";
}
