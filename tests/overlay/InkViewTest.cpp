// The overlay view's ink: strokes checked on the layer tree and in pixels, tidying,
// marks, keys and the selection look.

#include "overlay/LayerRenderer.h"
#include "overlay/OverlayView.h"
#include "platform/fake/Fakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace brixol;

namespace {

// Records what the view asks of the shell.
struct RecordingHost final : InkHost {
    void pushStroke(const std::shared_ptr<Layer>& l) override { pushed.push_back(l); }
    void swapStroke(const std::shared_ptr<Layer>& o, const std::shared_ptr<Layer>& n) override
    {
        swaps.emplace_back(o, n);
    }
    void fadeLater(const std::shared_ptr<Layer>& l) override { faded.push_back(l); }
    void undo() override { ++undos; }
    void clearInk() override { ++clears; }
    void endSelect(std::optional<Rect> r, OverlayView& v) override
    {
        ends.push_back(r);
        v.endSelect();
    }
    void smartMark(const std::shared_ptr<ShapeLayer>& l, const std::vector<Point>& p, OverlayView&) override
    {
        marked.emplace_back(l, p);
    }

    std::vector<std::shared_ptr<Layer>> pushed, faded;
    std::vector<std::pair<std::shared_ptr<Layer>, std::shared_ptr<Layer>>> swaps;
    std::vector<std::pair<std::shared_ptr<ShapeLayer>, std::vector<Point>>> marked;
    std::vector<std::optional<Rect>> ends;
    int undos = 0;
    int clears = 0;
};

struct InkView : ::testing::Test {
    InkView()
    {
        view.setHost(&host);
        s.setDrawing(true);
    }

    // A drag through `pts`: down at the first, dragged through the rest, up at the last.
    std::shared_ptr<ShapeLayer> drag(const std::vector<Point>& pts)
    {
        view.mouseDown(pts.front());
        const auto stroke = view.current;
        for (std::size_t i = 1; i < pts.size(); ++i)
            view.mouseDragged(pts[i]);
        view.mouseUp(pts.back());
        return stroke;
    }

    QImage render()
    {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        LayerRenderer renderer(*fake.clock);
        renderer.render(*view.root(), image);
        return image;
    }

    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    OverlayView view{{400, 300}, s, *fake.clock, *fake.scheduler};
    RecordingHost host;
};

// Pixel (x, y) with y up from the bottom, like the view's points: it covers the points from
// (x, y) to (x + 1, y + 1).
QColor at(const QImage& img, int x, int y)
{
    return img.pixelColor(x, img.height() - 1 - y);
}

std::vector<Point> circlePoints(Point c, double r, int n)
{
    std::vector<Point> out;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

std::vector<QPointF> elements(const QPainterPath& p)
{
    std::vector<QPointF> out;
    for (int i = 0; i < p.elementCount(); ++i)
        out.emplace_back(p.elementAt(i));
    return out;
}

} // namespace

TEST_F(InkView, StrokeStylesByTool)
{
    s.setPenAccent(Accent::red);
    s.setMarkAccent(Accent::yellow);
    struct Case {
        Tool tool;
        QColor stroke;
        double width;
        QColor fill;
        bool shadow;
    };
    const Case cases[] = {
        {Tool::pen, QColor(0xFF, 0x3B, 0x30), 4.5, Qt::transparent, true},
        {Tool::marker, QColor(0xFF, 0xCC, 0x00, 77), 20, Qt::transparent, false},
        {Tool::arrow, QColor(0xFF, 0x3B, 0x30), 5, Qt::transparent, true},
        {Tool::rect, QColor(0xFF, 0x3B, 0x30), 4, QColor(0xFF, 0x3B, 0x30, 20), true},
    };
    for (const Case& c : cases) {
        s.setTool(c.tool);
        const auto stroke = drag({{10, 10}, {60, 40}});
        ASSERT_TRUE(stroke);
        SCOPED_TRACE(int(c.tool));
        EXPECT_EQ(view.ink->sublayers().back(), stroke) << "on top of the earlier strokes";
        EXPECT_EQ(host.pushed.back(), stroke);
        EXPECT_EQ(stroke->strokeColor().rgb(), c.stroke.rgb());
        EXPECT_NEAR(stroke->strokeColor().alphaF(), c.stroke.alphaF(), 0.003);
        EXPECT_EQ(stroke->lineWidth(), c.width);
        EXPECT_NEAR(stroke->fillColor().alphaF(), c.fill.alphaF(), 0.003);
        EXPECT_EQ(stroke->lineCap(), LineCap::round);
        EXPECT_EQ(stroke->lineJoin(), LineJoin::round);
        EXPECT_EQ(stroke->hasShadow(), c.shadow);
        if (c.shadow) {
            EXPECT_EQ(stroke->shadowColor(), QColor(Qt::white)) << "red's edge colour";
            EXPECT_DOUBLE_EQ(stroke->shadowOpacity(), 0.7);
            EXPECT_DOUBLE_EQ(stroke->shadowRadius(), 1.5);
            EXPECT_EQ(stroke->shadowOffset(), (Point{0, 0}));
        }
        EXPECT_FALSE(view.current) << "mouse-up finishes the stroke";
    }
    EXPECT_EQ(view.ink->sublayers().size(), 4u);
}

TEST_F(InkView, PenPathRunsThroughTheMidpointsAndIsADotForAClick)
{
    const auto stroke = drag({{10, 10}, {20, 30}, {40, 30}, {50, 10}});
    // Move to the first point, a quadratic curve to each midpoint with the point as control,
    // a line to the last point. Qt keeps quadratics as cubics: 1 + 2 x 3 + 1 elements.
    const auto e = elements(stroke->path());
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0], QPointF(10, 10));
    EXPECT_EQ(e[3], QPointF(30, 30)); // midpoint of points 1 and 2
    EXPECT_EQ(e[6], QPointF(45, 20)); // midpoint of points 2 and 3
    EXPECT_EQ(e[7], QPointF(50, 10));
    EXPECT_TRUE(stroke->path().elementAt(7).isLineTo());

    const auto two = drag({{100, 100}, {120, 110}});
    EXPECT_EQ(elements(two->path()), (std::vector<QPointF>{{100, 100}, {120, 110}}));
    // Qt drops a line to the current point; the zero-length path left is drawn as a dot (below).
    const auto dot = drag({{200, 200}});
    EXPECT_EQ(elements(dot->path()), (std::vector<QPointF>{{200, 200}}));
    EXPECT_EQ(view.points.size(), 1u);
}

TEST_F(InkView, ALongStrokeGrownAMoveAtATimeIsTheCurveThroughAllItsPoints)
{
    // The view adds one curve a move. After every move the path is the one built from all the
    // points, also when a drawing key switched the tool in the middle of the stroke and back; and
    // frames drawn a move at a time show what a fresh renderer draws.
    const auto whole = [](const std::vector<Point>& pts) {
        QPainterPath path;
        path.moveTo(pts[0].x, pts[0].y);
        for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
            const Point mid = (pts[i] + pts[i + 1]) * 0.5;
            path.quadTo(pts[i].x, pts[i].y, mid.x, mid.y);
        }
        path.lineTo(pts.back().x, pts.back().y);
        return path;
    };
    const auto same = [](const QPainterPath& a, const QPainterPath& b) {
        if (a.elementCount() != b.elementCount())
            return false;
        for (int i = 0; i < a.elementCount(); ++i) {
            const auto ea = a.elementAt(i), eb = b.elementAt(i);
            if (ea.type != eb.type || ea.x != eb.x || ea.y != eb.y)
                return false;
        }
        return true;
    };
    for (const Tool tool : {Tool::pen, Tool::marker}) {
        SCOPED_TRACE(int(tool));
        s.setTool(tool);
        QImage frames(400, 300, QImage::Format_ARGB32_Premultiplied);
        frames.fill(Qt::transparent);
        LayerRenderer renderer(*fake.clock);
        view.mouseDown({200, 150});
        const auto stroke = view.current;
        for (int i = 1; i <= 600; ++i) {
            if (i == 200)
                view.keyDown(OverlayView::Key::one + int(Tool::arrow));
            if (i == 230)
                view.keyDown(OverlayView::Key::one + int(tool));
            view.mouseDragged({200 + 150 * std::sin(i / 40.0) + i % 2, 150 + 120 * std::sin(i / 23.0)});
            renderer.render(*view.root(), frames);
            if (s.tool() == tool) {
                ASSERT_TRUE(same(stroke->path(), whole(view.points))) << "move " << i;
            }
            if (i % 100 == 0 || i == 201 || i == 231) {
                ASSERT_EQ(frames, render()) << "move " << i;
            }
        }
        view.mouseUp(view.points.back());
        while (!view.ink->sublayers().empty())
            view.ink->sublayers().back()->removeFromSuperlayer();
    }
}

TEST_F(InkView, ArrowHeadOnlyBeyondSixPoints)
{
    s.setTool(Tool::arrow);
    const auto shortOne = drag({{100, 100}, {103, 104}}); // 5 points long
    EXPECT_EQ(elements(shortOne->path()), (std::vector<QPointF>{{100, 100}, {103, 104}}));

    const auto arrow = drag({{100, 100}, {150, 120}, {200, 100}});
    const auto e = elements(arrow->path());
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0], QPointF(100, 100)) << "a straight line from the start";
    EXPECT_EQ(e[1], QPointF(200, 100)) << "to the last point, whatever the drag passed";
    // The barbs: 26 points (5 x 2 + 16) back from the tip, at pi/7 either side.
    const double a = std::numbers::pi / 7;
    EXPECT_NEAR(e[2].x(), 200 - 26 * std::cos(-a), 1e-9);
    EXPECT_NEAR(e[2].y(), 100 - 26 * std::sin(-a), 1e-9);
    EXPECT_EQ(e[3], QPointF(200, 100));
    EXPECT_NEAR(e[4].x(), 200 - 26 * std::cos(a), 1e-9);
    EXPECT_NEAR(e[4].y(), 100 - 26 * std::sin(a), 1e-9);
    EXPECT_TRUE(arrow->path().elementAt(2).isMoveTo()) << "the head is its own open polyline";
}

TEST_F(InkView, RectangleCornersNeverExceedHalfASideNorTwelve)
{
    s.setTool(Tool::rect);
    // Dragged from the top right to the bottom left: the rectangle is the same.
    const auto narrow = drag({{300, 60}, {100, 50}});
    const QPainterPath& p = narrow->path();
    EXPECT_EQ(p.boundingRect(), QRectF(100, 50, 200, 10));
    // Corner radii 12 across and 5 up: the ends are rounded over the whole height.
    EXPECT_FALSE(p.contains(QPointF(100.5, 50.5)));
    EXPECT_FALSE(p.contains(QPointF(101, 59)));
    EXPECT_TRUE(p.contains(QPointF(100.5, 55)));
    EXPECT_TRUE(p.contains(QPointF(112, 50.5)));
    EXPECT_FALSE(p.contains(QPointF(104, 50.6)));

    const auto big = drag({{10, 10}, {110, 210}});
    EXPECT_FALSE(big->path().contains(QPointF(12, 12)));
    EXPECT_TRUE(big->path().contains(QPointF(10.5, 22.5))) << "the corner ends 12 points up";
    EXPECT_TRUE(big->path().contains(QPointF(22.5, 10.5)));
}

TEST_F(InkView, StrokesInPixels)
{
    s.setPenAccent(Accent::red);
    s.setMarkAccent(Accent::yellow);
    drag({{20, 250}, {120, 250}}); // pen
    s.setTool(Tool::marker);
    drag({{20, 200}, {120, 200}});
    s.setTool(Tool::arrow);
    drag({{20, 150}, {120, 150}});
    s.setTool(Tool::rect);
    drag({{200, 150}, {300, 250}});
    s.setTool(Tool::pen);
    drag({{350, 50}}); // a dot
    s.setTool(Tool::marker);
    drag({{350, 150}});
    const QImage img = render();
    const QColor red(0xFF, 0x3B, 0x30);

    // Pen: 4.5 wide in red, with a light edge just outside, nothing a few points away.
    EXPECT_EQ(at(img, 70, 250), red);
    EXPECT_EQ(at(img, 70, 251), red);
    EXPECT_GT(at(img, 70, 253).alpha(), 5);
    EXPECT_EQ(at(img, 70, 253).rgb(), QColor(Qt::white).rgb()) << "the shadow is red's white edge";
    EXPECT_EQ(at(img, 70, 258).alpha(), 0);
    // Marker: translucent yellow, 20 wide, no shadow.
    EXPECT_NEAR(at(img, 70, 200).alpha(), 77, 2);
    EXPECT_NEAR(at(img, 70, 209).alpha(), 77, 2);
    EXPECT_EQ(at(img, 70, 212).alpha(), 0);
    // Arrow: the shaft and a barb 26 points back from the tip at pi/7.
    EXPECT_EQ(at(img, 70, 150), red);
    const double a = std::numbers::pi / 7;
    EXPECT_EQ(at(img, int(std::lround(120 - 20 * std::cos(a))), int(std::lround(150 + 20 * std::sin(a)))), red);
    EXPECT_EQ(at(img, 120, 160).alpha(), 0);
    // Rectangle: a red outline over a faint fill, the corner cut round.
    EXPECT_EQ(at(img, 250, 150), red);
    EXPECT_EQ(at(img, 300, 200), red);
    // The fill (alpha 0.08) casts the light shadow too, as a layer's shadow does.
    EXPECT_NEAR(at(img, 250, 200).alpha(), 33, 2);
    EXPECT_EQ(at(img, 250, 200).red(), 255);
    EXPECT_LT(at(img, 200, 150).alpha(), 60);
    EXPECT_NE(at(img, 200, 150), red);
    // Dots: 4.5 across for the pen, 20 for the marker.
    EXPECT_EQ(at(img, 350, 50), red);
    EXPECT_EQ(at(img, 351, 50), red);
    EXPECT_EQ(at(img, 358, 50).alpha(), 0);
    EXPECT_NEAR(at(img, 358, 150).alpha(), 77, 2);
    EXPECT_EQ(at(img, 362, 150).alpha(), 0);
}

TEST_F(InkView, FinishedStrokesByToolAndSettings)
{
    // With the marker the stroke and its points go to the word snapping; the pen stroke that is
    // no shape and the arrow stay as drawn; auto-fade hands each to the shell.
    s.setTool(Tool::marker);
    const auto marker = drag({{10, 10}, {50, 12}, {90, 10}});
    ASSERT_EQ(host.marked.size(), 1u);
    EXPECT_EQ(host.marked[0].first, marker);
    EXPECT_EQ(host.marked[0].second.size(), 3u);
    EXPECT_TRUE(host.faded.empty());

    s.setAutoFade(true);
    s.setTool(Tool::arrow);
    const auto arrow = drag(circlePoints({200, 150}, 60, 40));
    s.setTool(Tool::pen);
    s.setSmartInk(false);
    const auto pen = drag(circlePoints({200, 150}, 60, 40));
    EXPECT_EQ(host.faded, (std::vector<std::shared_ptr<Layer>>{arrow, pen}));
    fake.scheduler->advance(1);
    EXPECT_TRUE(host.swaps.empty()) << "nothing is tidied with smart ink off or another tool";
}

TEST_F(InkView, RecognisedPenStrokeSnapsToItsShape)
{
    s.setSmartInk(true);
    s.setAutoFade(true);
    const auto stroke = drag(circlePoints({200, 150}, 60, 40));
    EXPECT_TRUE(host.faded.empty()) << "the registry fades the shape instead";
    fake.scheduler->advance(0.119);
    EXPECT_TRUE(host.swaps.empty());
    fake.scheduler->advance(0.002);
    ASSERT_EQ(host.swaps.size(), 1u);
    EXPECT_EQ(host.swaps[0].first, stroke);
    const auto tidy = std::static_pointer_cast<ShapeLayer>(host.swaps[0].second);

    // Directly above the stroke, covering the view, scaling about the circle's centre.
    const auto& subs = view.ink->sublayers();
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0], stroke);
    EXPECT_EQ(subs[1], tidy);
    EXPECT_EQ(tidy->bounds(), (Rect{0, 0, 400, 300}));
    EXPECT_NEAR(tidy->position().x, 200, 1);
    EXPECT_NEAR(tidy->position().y, 150, 1);
    EXPECT_NEAR(tidy->anchorPoint().x, tidy->position().x / 400, 1e-12);
    EXPECT_NEAR(tidy->anchorPoint().y, tidy->position().y / 300, 1e-12);
    EXPECT_NEAR(tidy->path().boundingRect().width(), 120, 2);
    EXPECT_EQ(tidy->strokeColor(), stroke->strokeColor());
    EXPECT_EQ(tidy->lineWidth(), 4.5);
    EXPECT_EQ(tidy->shadowColor(), stroke->shadowColor());
    EXPECT_EQ(tidy->shadowOpacity(), 0.7);
    EXPECT_EQ(tidy->shadowRadius(), 1.5);
    EXPECT_EQ(tidy->fillColor().alpha(), 0);

    const Animation* spring = tidy->animation("snap");
    ASSERT_TRUE(spring);
    EXPECT_EQ(spring->springParameters().stiffness, 300);
    EXPECT_EQ(spring->springParameters().damping, 15);
    EXPECT_NEAR(tidy->presentationValue(AnimatedProperty::scale, fake.clock->t), 0.92, 1e-3);
    EXPECT_LT(tidy->presentationValue(AnimatedProperty::opacity, fake.clock->t), 0.02);
    ASSERT_TRUE(tidy->animation("in"));
    EXPECT_EQ(tidy->animation("in")->duration(), 0.15);

    // The freehand stroke fades within 0.15 s and leaves the screen at 0.16 s.
    EXPECT_EQ(stroke->opacity(), 0);
    ASSERT_TRUE(stroke->animation("out"));
    EXPECT_EQ(stroke->animation("out")->duration(), 0.15);
    fake.scheduler->advance(0.15);
    EXPECT_TRUE(stroke->hasSuperlayer());
    fake.scheduler->advance(0.02);
    EXPECT_FALSE(stroke->hasSuperlayer());
    EXPECT_EQ(view.ink->sublayers().size(), 1u);
}

TEST_F(InkView, StrokeGoneBeforeTheTidyIsNotTidied)
{
    s.setSmartInk(true);
    const auto stroke = drag(circlePoints({200, 150}, 60, 40));
    stroke->removeFromSuperlayer(); // undone within 0.12 s
    fake.scheduler->advance(0.5);
    EXPECT_TRUE(host.swaps.empty());
    EXPECT_TRUE(view.ink->sublayers().empty());
}

TEST_F(InkView, MarksGrowFromWhereTheStrokeBegan)
{
    s.setTool(Tool::marker);
    s.setMarkAccent(Accent::blue);
    const std::vector<Rect> words{{100, 200, 80, 16}, {60, 170, 120, 16}};
    struct Case {
        MarkStyle style;
        Rect first; // the mark of the first word
        QColor fill;
        double line;
    };
    const QColor blue(0x0A, 0x84, 0xFF);
    const Case cases[] = {
        {MarkStyle::fill, {97, 198, 86, 20}, QColor(0x0A, 0x84, 0xFF, 82), 0},
        {MarkStyle::underline, {100, 196, 80, 4}, blue, 0},
        {MarkStyle::box, {95, 196, 90, 24}, Qt::transparent, 2.5},
    };
    for (bool fromRight : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.style));
            s.setMarkStyle(c.style);
            const auto stroke = drag({{190, 208}, {90, 208}});
            view.replace(stroke, words, fromRight);
            const auto& subs = view.ink->sublayers();
            const auto container = host.swaps.back().second;
            ASSERT_EQ(host.swaps.back().first, stroke);
            const auto below = std::find(subs.begin(), subs.end(), container);
            ASSERT_NE(below, subs.end());
            EXPECT_EQ(*(below + 1), stroke) << "directly below the stroke";
            EXPECT_EQ(container->frame(), (Rect{0, 0, 400, 300}));
            ASSERT_EQ(container->sublayers().size(), 2u);
            const auto mark = std::static_pointer_cast<ShapeLayer>(container->sublayers()[0]);
            EXPECT_EQ(mark->frame(), c.first);
            EXPECT_EQ(mark->anchorPoint(), (Point{fromRight ? 1.0 : 0.0, 0.5}));
            EXPECT_NEAR(mark->fillColor().alphaF(), c.fill.alphaF(), 0.003);
            EXPECT_EQ(mark->lineWidth() == 2.5, c.line == 2.5);
            if (c.line > 0) {
                EXPECT_EQ(mark->strokeColor(), blue);
            }
            // One after another 0.05 s apart, collapsed until each begins.
            const Animation* first = mark->animation("grow");
            const Animation* second = container->sublayers()[1]->animation("grow");
            ASSERT_TRUE(first && second);
            EXPECT_EQ(first->springParameters().stiffness, 260);
            EXPECT_EQ(first->springParameters().damping, 24);
            EXPECT_NEAR(second->beginTime() - first->beginTime(), 0.05, 1e-12);
            EXPECT_TRUE(second->fillsBackwards());
            EXPECT_NEAR(container->sublayers()[1]->presentationValue(AnimatedProperty::scaleX, fake.clock->t + 0.02),
                        0.001, 1e-9);
            EXPECT_EQ(stroke->opacity(), 0);
            EXPECT_EQ(stroke->animation("out")->duration(), 0.2);
            fake.scheduler->advance(0.21);
            EXPECT_TRUE(stroke->hasSuperlayer());
            fake.scheduler->advance(0.02);
            EXPECT_FALSE(stroke->hasSuperlayer());
        }
    }
    // The ink colour's fill is lighter than the other colours'.
    s.setMarkStyle(MarkStyle::fill);
    s.setMarkAccent(Accent::ink);
    const auto stroke = drag({{190, 208}, {90, 208}});
    view.replace(stroke, words, false);
    const auto mark = std::static_pointer_cast<ShapeLayer>(host.swaps.back().second->sublayers()[0]);
    EXPECT_NEAR(mark->fillColor().alphaF(), 0.22, 0.003);
    // A stroke already gone gets no marks.
    const std::size_t swaps = host.swaps.size();
    stroke->removeFromSuperlayer();
    view.replace(stroke, words, false);
    EXPECT_EQ(host.swaps.size(), swaps);
}

TEST_F(InkView, DrawingKeysByPhysicalKeyCode)
{
    struct Case {
        int code;
        Tool tool;
        int undos, clears;
        bool drawing;
    };
    const Case cases[] = {
        {54, Tool::pen, 0, 1, true},   {10, Tool::pen, 0, 0, true},  {11, Tool::marker, 0, 0, true},
        {12, Tool::arrow, 0, 0, true}, {13, Tool::rect, 0, 0, true}, {22, Tool::pen, 1, 0, true},
        {9, Tool::pen, 0, 0, false},   {8, Tool::pen, 0, 0, true},   {51, Tool::pen, 0, 0, true},
        {53, Tool::pen, 0, 0, true},   {14, Tool::pen, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        host = {};
        s.setTool(Tool::pen);
        s.setDrawing(true);
        view.keyDown(c.code);
        EXPECT_EQ(s.tool(), c.tool);
        EXPECT_EQ(host.undos, c.undos);
        EXPECT_EQ(host.clears, c.clears);
        EXPECT_EQ(s.drawing(), c.drawing);
    }
    // Outside drawing mode and selection the keys do nothing.
    host = {};
    s.setDrawing(false);
    for (int code : {54, 22, 9, 12})
        view.keyDown(code);
    EXPECT_EQ(host.clears + host.undos, 0);
    EXPECT_EQ(s.tool(), Tool::pen);
}

TEST_F(InkView, SelectionLookDragAndEnd)
{
    QSignalSpy cursor(&view, &OverlayView::cursorChanged);
    s.setDrawing(false);
    EXPECT_FALSE(view.wantsCrosshair());
    view.beginSelect();
    EXPECT_TRUE(view.selecting);
    EXPECT_TRUE(view.wantsCrosshair());
    EXPECT_EQ(cursor.count(), 1);
    const auto& subs = view.root()->sublayers();
    ASSERT_GE(subs.size(), 8u);
    EXPECT_EQ(subs[subs.size() - 2], view.selDim);
    EXPECT_EQ(subs.back(), view.selEdge);
    EXPECT_TRUE(view.selDim->evenOddFill());
    EXPECT_NEAR(view.selDim->fillColor().alphaF(), 0.22, 0.003);
    EXPECT_EQ(view.selDim->fillColor().rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(view.selDim->path().boundingRect(), QRectF(0, 0, 400, 300));
    EXPECT_EQ(view.selEdge->strokeColor(), QColor(Qt::white));
    EXPECT_EQ(view.selEdge->lineWidth(), 1.5);
    EXPECT_EQ(view.selEdge->fillColor().alpha(), 0);
    EXPECT_DOUBLE_EQ(view.selEdge->shadowOpacity(), 0.4);
    EXPECT_EQ(view.selEdge->shadowRadius(), 2);
    EXPECT_TRUE(view.selEdge->path().isEmpty());
    ASSERT_TRUE(view.selDim->animation("in"));
    EXPECT_EQ(view.selDim->animation("in")->duration(), 0.18);

    // A drag cuts the rectangle out of the dimming and outlines it; no stroke is made.
    view.mouseDown({300, 100});
    EXPECT_FALSE(view.current);
    view.mouseDragged({100, 200});
    EXPECT_TRUE(view.selDim->path().contains(QPointF(50, 50)));
    EXPECT_FALSE(view.selDim->path().contains(QPointF(200, 150)));
    EXPECT_EQ(view.selEdge->path().boundingRect(), QRectF(100, 100, 200, 100));
    EXPECT_TRUE(view.ink->sublayers().empty());
    view.keyDown(54); // keys other than Esc do nothing
    EXPECT_EQ(host.clears, 0);
    EXPECT_TRUE(view.selecting);

    view.mouseUp({100, 200});
    ASSERT_EQ(host.ends.size(), 1u);
    EXPECT_EQ(host.ends[0], (Rect{100, 100, 200, 100}));
    EXPECT_FALSE(view.selecting);
    EXPECT_FALSE(view.selDim->hasSuperlayer());
    EXPECT_FALSE(view.selEdge->hasSuperlayer());
    EXPECT_EQ(cursor.count(), 2);
}

TEST_F(InkView, SelectionIsClippedToTheViewThenSizeTested)
{
    struct Case {
        Point from, to;
        std::optional<Rect> result;
    };
    const Case cases[] = {
        {{10, 10}, {17, 17}, Rect{10, 10, 7, 7}},
        {{10, 10}, {16, 40}, std::nullopt}, // 6 wide
        {{10, 10}, {40, 16}, std::nullopt}, // 6 high
        {{350, 100}, {900, -50}, Rect{350, 0, 50, 100}},
        {{396, 100}, {900, 200}, std::nullopt}, // 4 wide once clipped
        {{-20, -20}, {-5, -5}, std::nullopt},   // wholly off this screen
    };
    for (const Case& c : cases) {
        view.beginSelect();
        view.mouseDown(c.from);
        view.mouseDragged(c.to);
        view.mouseUp(c.to);
        ASSERT_FALSE(host.ends.empty());
        EXPECT_EQ(host.ends.back(), c.result) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
    // Esc cancels.
    view.beginSelect();
    view.keyDown(9);
    EXPECT_EQ(host.ends.back(), std::nullopt);
    EXPECT_FALSE(view.selecting);
}
