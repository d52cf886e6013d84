#include "overlay/LayerRenderer.h"
#include "platform/fake/Fakes.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

const QColor accent(0, 122, 255);
const QColor edgeColour(255, 255, 255);

std::shared_ptr<ShapeLayer> circle(double r, double w, double h, QColor stroke, double width)
{
    auto l = ShapeLayer::make();
    l->setFrame({0, 0, w, h});
    QPainterPath path;
    path.addEllipse(QRectF(w / 2 - r, h / 2 - r, 2 * r, 2 * r));
    l->setPath(path);
    l->setFillColor(Qt::transparent);
    l->setStrokeColor(stroke);
    l->setLineWidth(width);
    return l;
}

// A halo as the pointer effects build it: a shadowed container with an outlined ring.
std::shared_ptr<Layer> halo(double r = 22)
{
    const double s = 2 * r + 16;
    auto l = Layer::make();
    l->setBounds({0, 0, s, s});
    l->setShadowColor(Qt::black);
    l->setShadowOpacity(0.22);
    l->setShadowRadius(6);
    l->setShadowOffset({0, -2});
    l->addSublayer(circle(r, s, s, edgeColour, 7));
    l->addSublayer(circle(r, s, s, accent, 3.5));
    return l;
}

std::shared_ptr<Layer> box(Rect frame, QColor colour)
{
    auto l = Layer::make();
    l->setFrame(frame);
    l->setBackgroundColor(colour);
    return l;
}

// Pixel (x, y) of the image, x right and y up from the bottom-left corner, like the layers.
QColor at(const QImage& img, int x, int y)
{
    return img.pixelColor(x, img.height() - 1 - y);
}

bool near(QColor a, QColor b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

class Render : public ::testing::Test {
protected:
    Render()
    {
        root->setFrame({0, 0, 200, 100});
        image.fill(Qt::transparent);
    }

    QRegion frame() { return renderer.render(*root, image); }

    // What a renderer that has never seen the tree draws: the reference for incremental frames.
    QImage fresh()
    {
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        LayerRenderer other(clock);
        other.render(*root, out);
        return out;
    }

    FakeClock clock;
    LayerRenderer renderer{clock};
    std::shared_ptr<Layer> root = Layer::make();
    QImage image{200, 100, QImage::Format_ARGB32_Premultiplied};
};

} // namespace

TEST_F(Render, FlipsYOnceAtTheRoot)
{
    // Geometry: a box 10 points above the bottom edge is 10 pixels above the image's last row.
    root->addSublayer(box({10, 10, 20, 20}, Qt::red));

    // Contents: the image's top row stays on top, and the contents rectangle counts from the
    // image's bottom-left corner.
    QImage picture(2, 2, QImage::Format_ARGB32_Premultiplied);
    picture.setPixelColor(0, 0, Qt::green); // top left
    picture.setPixelColor(1, 0, Qt::green);
    picture.setPixelColor(0, 1, Qt::blue); // bottom left
    picture.setPixelColor(1, 1, Qt::yellow);
    auto whole = Layer::make();
    whole->setFrame({60, 10, 40, 40});
    whole->setContents(picture);
    auto quarter = Layer::make();
    quarter->setFrame({120, 10, 40, 40});
    quarter->setContents(picture);
    quarter->setContentsRect({0, 0, 0.5, 0.5});
    root->addSublayer(whole);
    root->addSublayer(quarter);

    frame();
    EXPECT_EQ(image.pixelColor(15, 100 - 15), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(15, 15).alpha(), 0);
    EXPECT_EQ(at(image, 20, 20), QColor(Qt::red));
    EXPECT_EQ(at(image, 20, 35).alpha(), 0);

    EXPECT_EQ(at(image, 65, 45), QColor(Qt::green));
    EXPECT_EQ(at(image, 65, 15), QColor(Qt::blue));
    EXPECT_EQ(at(image, 125, 45), QColor(Qt::blue));
    EXPECT_EQ(at(image, 155, 15), QColor(Qt::blue));
}

TEST_F(Render, HaloRingColoursRadiusAndShadow)
{
    auto h = halo();
    h->setPosition({100, 50});
    root->addSublayer(h);
    frame();

    // The accent line is 3.5 points wide on the radius, with 1.75 points of edge colour each side.
    EXPECT_TRUE(near(at(image, 100 + 22, 50), accent)) << at(image, 122, 50).name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(near(at(image, 100 - 22, 50), accent));
    EXPECT_TRUE(near(at(image, 100, 50 + 22), accent));
    EXPECT_TRUE(near(at(image, 100 + 24, 50), edgeColour));
    EXPECT_TRUE(near(at(image, 100 + 19, 50), edgeColour));
    // Inside the ring only the faint edge of its shadow.
    EXPECT_EQ(at(image, 100, 50).alpha(), 0);
    EXPECT_LT(at(image, 100 + 12, 50).alpha(), 8);

    // The shadow falls downwards: darker just below the ring than just above it.
    const QColor below = at(image, 100, 50 - 22 - 6);
    const QColor above = at(image, 100, 50 + 22 + 6);
    EXPECT_GT(below.alpha(), above.alpha());
    EXPECT_GT(below.alpha(), 0);
    EXPECT_LT(below.alpha(), 60);
    EXPECT_EQ(below.red(), 0);
}

TEST_F(Render, SpotlightHoleAndDim)
{
    auto spot = ShapeLayer::make();
    spot->setEvenOddFill(true);
    spot->setFillColor(QColor::fromRgbF(0.05f, 0.05f, 0.1f, 0.5f));
    QPainterPath path;
    path.addRect(0, 0, 200, 100);
    path.addEllipse(QRectF(120 - 30, 40 - 30, 60, 60));
    spot->setPath(path);
    root->addSublayer(spot);
    frame();

    EXPECT_EQ(at(image, 120, 40).alpha(), 0);
    EXPECT_EQ(at(image, 120 + 27, 40).alpha(), 0);
    for (QPoint p : {QPoint(5, 5), QPoint(195, 95), QPoint(120 + 33, 40), QPoint(50, 40)})
        EXPECT_NEAR(at(image, p.x(), p.y()).alpha(), 128, 1) << p.x() << "," << p.y();
}

TEST_F(Render, GroupOpacityAppliesToTheGroupAsAWhole)
{
    // Two overlapping opaque squares in a half-transparent container: the overlap is no darker.
    auto group = Layer::make();
    group->setFrame({0, 0, 200, 100});
    group->setOpacity(0.5);
    group->addSublayer(box({10, 10, 40, 40}, Qt::red));
    group->addSublayer(box({30, 10, 40, 40}, Qt::red));
    root->addSublayer(group);

    // A ring with fill and stroke fading as one layer: the stroke does not show through the fill.
    auto disc = circle(20, 60, 60, Qt::red, 6);
    disc->setFillColor(Qt::red);
    disc->setPosition({140, 50});
    disc->setOpacity(0.5);
    root->addSublayer(disc);

    frame();
    EXPECT_NEAR(at(image, 20, 20).alpha(), 128, 1);
    EXPECT_NEAR(at(image, 40, 20).alpha(), 128, 1);
    EXPECT_NEAR(at(image, 60, 20).alpha(), 128, 1);
    EXPECT_NEAR(at(image, 140 + 19, 50).alpha(), 128, 1);
    EXPECT_NEAR(at(image, 140, 50).alpha(), 128, 1);

    // Without the group each square fades on its own and the overlap is darker.
    group->setOpacity(1);
    for (const auto& l : group->sublayers())
        l->setOpacity(0.5);
    frame();
    EXPECT_NEAR(at(image, 20, 20).alpha(), 128, 1);
    EXPECT_NEAR(at(image, 40, 20).alpha(), 191, 1);
}

TEST_F(Render, UnchangedFrameRepaintsNothing)
{
    auto h = halo();
    h->setPosition({100, 50});
    root->addSublayer(h);
    auto trail = ShapeLayer::make();
    QPainterPath line;
    line.moveTo(10, 10);
    line.lineTo(40, 30);
    trail->setPath(line);
    trail->setStrokeColor(accent);
    trail->setLineWidth(4);
    root->addSublayer(trail);

    EXPECT_EQ(frame(), QRegion(0, 0, 200, 100)); // the first frame draws everything
    clock.t += 1.0 / 120;
    // The tick sets everything again to the same values.
    h->setPosition({100, 50});
    trail->setPath(line);
    trail->setHidden(false);
    EXPECT_TRUE(frame().isEmpty());
    EXPECT_TRUE(renderer.lastPaintedRects().empty());
}

TEST_F(Render, AnAnimationRepaintsWithoutAnyLayerBeingTouched)
{
    auto dot = Layer::make();
    dot->setFrame({90, 40, 20, 20});
    dot->setBackgroundColor(Qt::red);
    root->addSublayer(dot);
    frame();
    dot->addAnimation(Animation::basic(AnimatedProperty::opacity, 1, 0, 1.0), "fade", clock);
    clock.t += 0.5;
    EXPECT_FALSE(frame().isEmpty()) << "half way through the fade";
    clock.t += 0.25;
    EXPECT_FALSE(frame().isEmpty()) << "and still moving";
    clock.t += 0.5;
    EXPECT_FALSE(frame().isEmpty()) << "the frame after it ended shows the end";
    clock.t += 0.5;
    EXPECT_TRUE(frame().isEmpty()) << "then nothing moves any more";
    dot->setPosition({50, 50});
    EXPECT_FALSE(frame().isEmpty()) << "a change of any layer is seen again";
}

TEST_F(Render, DirtyRectanglesOfMovedScaledAndShadowedLayers)
{
    auto plain = box({10, 10, 20, 20}, Qt::red);
    root->addSublayer(plain);
    auto h = halo();
    h->setPosition({140, 50});
    root->addSublayer(h);
    frame();

    // A move repaints where the layer was and where it is, and nothing far away.
    plain->setPosition({50, 20});
    QRegion dirty = frame();
    EXPECT_TRUE(dirty.contains(QRect(10, 100 - 30, 20, 20)));
    EXPECT_TRUE(dirty.contains(QRect(40, 100 - 30, 20, 20)));
    EXPECT_FALSE(dirty.contains(QPoint(100, 50)));
    EXPECT_LT(dirty.boundingRect().width(), 60);

    // A shadowed layer's dirty area includes its shadow, which reaches below it.
    h->setPosition({141, 50});
    dirty = frame();
    const QRect ring(141 - 30, 100 - 50 - 30, 60, 60);
    EXPECT_TRUE(dirty.contains(ring));
    EXPECT_TRUE(dirty.contains(QPoint(141, 100 - 50 + 30 + 2 + 8))); // 2 down, blurred 9 px
    EXPECT_FALSE(dirty.contains(QPoint(50, 50)));

    // An animated scale grows the dirty area with the picture, and shrinking back clears it.
    h->addAnimation(Animation::basic(AnimatedProperty::scale, 1, 1.5, 1.0), "pop", clock);
    clock.t += 0.5;
    dirty = frame();
    const QRect grown(141 - 37, 100 - 50 - 37, 74, 74); // 1.25 x 60 around the centre
    EXPECT_TRUE(dirty.contains(grown));
    clock.t += 1.0;
    dirty = frame();
    EXPECT_TRUE(dirty.contains(grown));
    EXPECT_TRUE(frame().isEmpty());

    // A layer hidden or removed is erased.
    plain->setHidden(true);
    EXPECT_TRUE(frame().contains(QRect(40, 100 - 30, 20, 20)));
    plain->setHidden(false);
    frame();
    plain->removeFromSuperlayer();
    EXPECT_TRUE(frame().contains(QRect(40, 100 - 30, 20, 20)));
    EXPECT_EQ(at(image, 50, 20).alpha(), 0);
}

TEST_F(Render, IncrementalFramesMatchAFullRepaint)
{
    // Everything that changes between frames, drawn only in dirty rectangles, must end up exactly
    // as a renderer drawing the same tree from scratch.
    // A long translucent marker stroke under everything: only its segments near a dirty
    // rectangle are stroked again, and its overlaps must not darken where it was cut.
    auto marker = ShapeLayer::make();
    QPainterPath zigzag;
    zigzag.moveTo(5, 50);
    for (int i = 1; i <= 40; ++i)
        zigzag.quadTo(QPointF(5 + i * 4.8 - 2, i % 2 ? 90 : 10), QPointF(5 + i * 4.8, i % 2 ? 80 : 20));
    marker->setPath(zigzag);
    marker->setFillColor(Qt::transparent);
    marker->setStrokeColor(QColor(255, 204, 0, 77));
    marker->setLineWidth(20);
    marker->setLineCap(LineCap::round);
    marker->setLineJoin(LineJoin::round);
    root->addSublayer(marker);
    auto h = halo();
    h->setPosition({60, 50});
    root->addSublayer(h);
    std::vector<std::shared_ptr<ShapeLayer>> trail;
    for (int i = 0; i < 6; ++i) {
        auto seg = ShapeLayer::make();
        seg->setStrokeColor(accent);
        seg->setFillColor(Qt::transparent);
        seg->setLineCap(LineCap::round);
        root->insertSublayerBelow(seg, *h);
        trail.push_back(seg);
    }
    auto burst = Layer::make();
    burst->setBounds({0, 0, 60, 60});
    burst->setOpacity(0);
    burst->addSublayer(circle(22, 60, 60, accent, 3.5));
    const auto drawTrail = [&](double x) {
        for (int i = 0; i < 6; ++i) {
            QPainterPath p;
            p.moveTo(x + i * 8, 20 + i * 3);
            p.lineTo(x + i * 8 + 8, 23 + i * 3);
            trail[i]->setPath(p);
            trail[i]->setLineWidth(1 + i);
            trail[i]->setOpacity(0.15 * (i + 1));
        }
    };

    for (int step = 0; step < 24; ++step) {
        clock.t += 1.0 / 120;
        h->setPosition({60.0 + step * 3, 50.0 + step % 5});
        drawTrail(10.0 + step * 3);
        if (step == 3) {
            burst->setPosition({120, 40});
            root->addSublayer(burst);
            burst->addAnimation(
                Animation::group({Animation::basic(AnimatedProperty::scale, 0.5, 2.1, 0),
                                  Animation::keyframe(AnimatedProperty::opacity, {0, 1, 0}, {0, 0.15, 1}, 0)},
                                 0.1)
                    .setTiming(TimingCurve::cubic(0.2, 0.8, 0.3, 1.0))
                    .setCompletion([&](bool) { burst->removeFromSuperlayer(); }),
                "burst", clock);
        }
        if (step == 8)
            h->sublayers()[1]->removeFromSuperlayer();
        if (step == 12)
            trail[2]->setHidden(true);
        frame();
        ASSERT_EQ(image, fresh()) << "step " << step;
    }
    EXPECT_FALSE(burst->hasSuperlayer());
}

TEST_F(Render, ShadowRasterIsReusedWhileTheLayerOnlyMoves)
{
    auto h = halo();
    h->setPosition({60, 50});
    root->addSublayer(h);
    frame();
    const int built = renderer.rasterBuilds();
    for (int i = 1; i <= 10; ++i) {
        h->setPosition({60.0 + i, 50.0 - i});
        frame();
    }
    EXPECT_EQ(renderer.rasterBuilds(), built);

    static_cast<ShapeLayer&>(*h->sublayers()[1]).setStrokeColor(Qt::red);
    frame();
    EXPECT_EQ(renderer.rasterBuilds(), built + 1);
    EXPECT_TRUE(near(at(image, 70 + 22, 40), Qt::red));
}

TEST_F(Render, DevicePixelRatioScalesPointsToPixels)
{
    QImage hidpi(400, 200, QImage::Format_ARGB32_Premultiplied);
    hidpi.setDevicePixelRatio(2);
    hidpi.fill(Qt::transparent);
    root->addSublayer(box({10, 10, 20, 20}, Qt::red));
    renderer.render(*root, hidpi);
    EXPECT_EQ(hidpi.pixelColor(21, 200 - 21), QColor(Qt::red));
    EXPECT_EQ(hidpi.pixelColor(59, 200 - 59), QColor(Qt::red));
    EXPECT_EQ(hidpi.pixelColor(61, 200 - 61).alpha(), 0);
}

TEST_F(Render, ZeroLengthStrokeWithRoundCapsDrawsADot)
{
    auto dot = ShapeLayer::make();
    QPainterPath p;
    p.moveTo(50, 50);
    p.lineTo(50, 50);
    dot->setPath(p);
    dot->setFillColor(Qt::transparent);
    dot->setStrokeColor(Qt::red);
    dot->setLineWidth(20);
    dot->setLineCap(LineCap::round);
    dot->setLineJoin(LineJoin::round);
    root->addSublayer(dot);
    frame();
    EXPECT_EQ(at(image, 50, 50), QColor(Qt::red));
    EXPECT_EQ(at(image, 50 + 8, 50), QColor(Qt::red));
    EXPECT_EQ(at(image, 50 + 12, 50).alpha(), 0);
}

TEST_F(Render, AStrokeBeingDrawnRepaintsOnlyItsNewEndAndMatchesAFullRepaint)
{
    // A shadowed pen stroke and a translucent marker stroke grow a point at a time, as the view
    // builds them (curves through the midpoints); an older stroke lies under both. Every frame
    // repaints only around the new end, and the picture is the one a fresh renderer draws.
    const auto strokeLayer = [](QColor colour, double width, bool shadow) {
        auto l = ShapeLayer::make();
        l->setFillColor(Qt::transparent);
        l->setStrokeColor(colour);
        l->setLineWidth(width);
        l->setLineCap(LineCap::round);
        l->setLineJoin(LineJoin::round);
        if (shadow) {
            l->setShadowColor(Qt::white);
            l->setShadowOpacity(0.7);
            l->setShadowRadius(1.5);
            l->setShadowOffset({0, 0});
        }
        return l;
    };
    const auto pathThrough = [](const std::vector<QPointF>& pts) {
        QPainterPath path;
        path.moveTo(pts[0]);
        for (std::size_t i = 1; i + 1 < pts.size(); ++i)
            path.quadTo(pts[i], (pts[i] + pts[i + 1]) / 2);
        if (pts.size() > 1)
            path.lineTo(pts.back());
        return path;
    };
    // A screen-like canvas: on a tiny one every dirty rectangle is a large part of every stroke.
    root->setFrame({0, 0, 800, 400});
    image = QImage(800, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    auto under = strokeLayer(QColor(10, 132, 255), 5, true);
    under->setPath(pathThrough({{20, 360}, {400, 40}, {780, 360}}));
    auto pen = strokeLayer(QColor(255, 59, 48), 4.5, true);
    auto marker = strokeLayer(QColor(255, 204, 0, 77), 20, false);
    root->addSublayer(under);
    root->addSublayer(marker);
    root->addSublayer(pen);
    std::vector<QPointF> penPoints{{40, 80}};
    std::vector<QPointF> markerPoints{{760, 240}};
    pen->setPath(pathThrough(penPoints));
    marker->setPath(pathThrough(markerPoints));
    frame();
    int built = 0;
    for (int i = 1; i < 60; ++i) {
        if (i == 45)
            built = renderer.rasterBuilds();
        // The pen's path is handed over as the view does, with the part it keeps (all but the
        // line to the newest point); the marker's is compared with the last.
        const int kept = pen->path().elementCount() - (penPoints.size() > 1 ? 1 : 0);
        penPoints.emplace_back(40 + i * 12, 200 + 120 * std::sin(i / 5.0));
        markerPoints.emplace_back(760 - i * 12, 240 + 60 * std::cos(i / 4.0));
        pen->extendPath(pathThrough(penPoints), kept);
        marker->setPath(pathThrough(markerPoints));
        const QRegion dirty = frame();
        ASSERT_EQ(image, fresh()) << "move " << i;
        if (i > 20) {
            // The starts of both strokes, and everything between the two ends, are left alone.
            EXPECT_FALSE(dirty.contains(QPoint(40, 400 - 80))) << "move " << i;
            EXPECT_FALSE(dirty.contains(QPoint(760, 400 - 240))) << "move " << i;
            EXPECT_LT(dirty.boundingRect().width(), std::abs(720 - 24 * i) + 100) << "move " << i;
        }
    }
    // Once the stroke is long, its shadow raster is not drawn again for every move.
    EXPECT_EQ(renderer.rasterBuilds() - built, 0);

    // Any other change of the stroke repaints all of it again.
    pen->setStrokeColor(Qt::green);
    const QRegion dirty = frame();
    EXPECT_TRUE(dirty.contains(QPoint(44, 400 - 80)));
    EXPECT_EQ(image, fresh());
}

TEST_F(Render, MovingSpotlightMatchesOnePlainFillOfItsPath)
{
    // The spotlight dims everything but holes round the pointer, each with a ring on its edge. The
    // dim is drawn as rectangles and pictures of the holes kept from frame to frame, and a frame
    // repaints only where the holes and rings moved. Every frame must show what one plain even-odd
    // fill of the whole path and one stroke of the rings show, over a layer under them, wherever
    // the holes go: whole and fractional moves, jumps, the edges and corners, half off the screen
    // and wholly off it, two holes, none.
    root->setFrame({0, 0, 400, 240});
    image = QImage(400, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QColor dim = QColor::fromRgbF(0.05f, 0.05f, 0.1f, 0.55f);
    const QColor under(40, 200, 90, 180);
    QPen edgePen(QColor(255, 255, 255, 128), 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    edgePen.setMiterLimit(4);
    root->addSublayer(box({30, 20, 120, 90}, under));
    auto spot = ShapeLayer::make();
    spot->setEvenOddFill(true);
    spot->setFillColor(dim);
    root->addSublayer(spot);
    auto edge = ShapeLayer::make();
    edge->setFillColor(Qt::transparent);
    edge->setStrokeColor(edgePen.color());
    edge->setLineWidth(edgePen.widthF());
    root->addSublayer(edge);

    struct Step {
        const char* what;
        std::vector<QPointF> holes;
        double radius = 50;
    };
    const std::vector<Step> steps{
        {"first", {{200, 120}}},
        {"a whole pixel right", {{201, 120}}},
        {"a pointer's stride", {{209, 114}}},
        {"back to a spot seen before", {{200, 120}}},
        {"a fraction of a pixel", {{200.25, 120.5}}},
        {"whole pixels and another fraction", {{231.375, 121.5}}},
        {"a jump clear of the last hole", {{90, 70}}},
        {"at the left edge", {{20, 120}}},
        {"half off the bottom", {{150, 10}}},
        {"in the top right corner", {{395, 236}}},
        {"off the screen", {{470, 120}}},
        {"two holes", {{100, 120}, {300, 120}}},
        {"two holes, one moved", {{100, 120}, {306, 126}}},
        {"a larger hole", {{200, 120}}, 80},
        {"no hole", {}},
        {"back again", {{210, 100}}},
        {"a small step", {{216, 104}}},
    };
    QRegion dirty;
    for (const Step& step : steps) {
        clock.t += 1.0 / 120;
        QPainterPath rings;
        for (QPointF c : step.holes)
            rings.addEllipse(c, step.radius, step.radius);
        QPainterPath path;
        path.addRect(0, 0, 400, 240);
        path.addPath(rings);
        spot->setPath(path);
        edge->setPath(rings);
        dirty = frame();
        ASSERT_EQ(image, fresh()) << step.what;

        QImage plain(image.size(), QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::transparent);
        {
            QPainter p(&plain);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(QTransform(1, 0, 0, -1, 0, 240));
            p.fillRect(QRectF(30, 20, 120, 90), under);
            path.setFillRule(Qt::OddEvenFill);
            p.fillPath(path, dim);
            p.strokePath(rings, edgePen);
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_TRUE(near(image.pixelColor(x, y), plain.pixelColor(x, y)))
                    << step.what << ": pixel " << x << "," << y << " is "
                    << image.pixelColor(x, y).name(QColor::HexArgb).toStdString() << ", not "
                    << plain.pixelColor(x, y).name(QColor::HexArgb).toStdString();
    }
    // The small step repainted round the hole, not the rest of the screen.
    EXPECT_TRUE(dirty.contains(QPoint(216 - 50, 240 - 104)));
    EXPECT_TRUE(dirty.contains(QPoint(216 + 50, 240 - 104)));
    EXPECT_FALSE(dirty.contains(QPoint(20, 20)));
    EXPECT_FALSE(dirty.contains(QPoint(380, 220)));
}
