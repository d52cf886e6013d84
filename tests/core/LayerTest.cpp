#include "core/Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace brixol;

namespace {

std::vector<const Layer*> children(const Layer& l)
{
    std::vector<const Layer*> out;
    for (const auto& c : l.sublayers())
        out.push_back(c.get());
    return out;
}

} // namespace

TEST(LayerTree, AddInsertAndRemoveKeepTheOrder)
{
    auto ink = Layer::make();
    auto a = ShapeLayer::make();
    auto b = ShapeLayer::make();
    auto shape = ShapeLayer::make();
    auto marks = Layer::make();
    ink->addSublayer(a);
    ink->addSublayer(b);
    ink->insertSublayerAbove(shape, *a); // a tidied shape right above its stroke
    ink->insertSublayerBelow(marks, *a); // marks right below theirs
    EXPECT_EQ(children(*ink), (std::vector<const Layer*>{marks.get(), a.get(), shape.get(), b.get()}));
    EXPECT_TRUE(a->hasSuperlayer());
    EXPECT_EQ(a->superlayer(), ink.get());

    a->removeFromSuperlayer();
    a->removeFromSuperlayer(); // a second removal is harmless
    EXPECT_FALSE(a->hasSuperlayer());
    EXPECT_EQ(children(*ink), (std::vector<const Layer*>{marks.get(), shape.get(), b.get()}));

    // Adding what is already a sublayer moves it on top; adding it elsewhere moves it there.
    ink->addSublayer(marks);
    EXPECT_EQ(children(*ink), (std::vector<const Layer*>{shape.get(), b.get(), marks.get()}));
    auto other = Layer::make();
    other->addSublayer(b);
    EXPECT_EQ(children(*ink), (std::vector<const Layer*>{shape.get(), marks.get()}));
    EXPECT_EQ(b->superlayer(), other.get());

    // A sibling from another layer (its stroke was undone meanwhile): the layer goes on top.
    auto late = Layer::make();
    ink->insertSublayerBelow(late, *a);
    EXPECT_EQ(ink->sublayers().back().get(), late.get());
}

TEST(LayerTree, RefusesCycles)
{
    auto root = Layer::make();
    auto child = Layer::make();
    auto grandchild = Layer::make();
    root->addSublayer(child);
    child->addSublayer(grandchild);
    grandchild->addSublayer(root);
    child->addSublayer(child);
    root->insertSublayerAbove(root, *child);
    EXPECT_FALSE(root->hasSuperlayer());
    EXPECT_TRUE(grandchild->sublayers().empty());
    EXPECT_EQ(children(*root), std::vector<const Layer*>{child.get()});
    EXPECT_EQ(children(*child), std::vector<const Layer*>{grandchild.get()});
}

TEST(LayerTree, SharedOwnershipOutlivesTheContainer)
{
    // The ink registry holds strokes too; a stroke whose container is gone is simply detached.
    auto stroke = ShapeLayer::make();
    std::weak_ptr<Layer> weakContainer;
    {
        auto ink = Layer::make();
        weakContainer = ink;
        ink->addSublayer(stroke);
    }
    EXPECT_TRUE(weakContainer.expired());
    EXPECT_FALSE(stroke->hasSuperlayer());

    // The last reference being the superlayer's: removal does not pull the rug from under itself.
    auto ink = Layer::make();
    std::weak_ptr<Layer> weakStroke;
    {
        auto s = ShapeLayer::make();
        weakStroke = s;
        ink->addSublayer(s);
    }
    weakStroke.lock()->removeFromSuperlayer();
    EXPECT_TRUE(weakStroke.expired());
    EXPECT_TRUE(ink->sublayers().empty());
}

TEST(LayerGeometry, FrameFollowsAnchorPoint)
{
    auto mark = Layer::make();
    mark->setAnchorPoint({1, 0.5});
    mark->setFrame({10, 20, 40, 8});
    EXPECT_EQ(mark->bounds(), (Rect{0, 0, 40, 8}));
    EXPECT_EQ(mark->position(), (Point{50, 24}));
    EXPECT_EQ(mark->frame(), (Rect{10, 20, 40, 8}));

    auto halo = Layer::make();
    halo->setBounds({0, 0, 60, 60});
    halo->setPosition({100, 100});
    EXPECT_EQ(halo->frame(), (Rect{70, 70, 60, 60}));
}

TEST(LayerRevisions, OnlyRealChangesCount)
{
    auto trail = ShapeLayer::make();
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(10, 0);
    trail->setPath(line);
    trail->setStrokeColor(Qt::red);
    trail->setLineWidth(4);
    trail->setHidden(false);
    const auto content = trail->contentRevision();
    const auto placement = trail->placementRevision();

    // The tick sets the same values again and again.
    trail->setPath(line);
    trail->setStrokeColor(Qt::red);
    trail->setLineWidth(4);
    trail->setHidden(false);
    trail->setPosition({});
    EXPECT_EQ(trail->contentRevision(), content);
    EXPECT_EQ(trail->placementRevision(), placement);

    trail->setPosition({1, 0});
    EXPECT_EQ(trail->contentRevision(), content);
    EXPECT_GT(trail->placementRevision(), placement);
    trail->setOpacity(0.5);
    EXPECT_GT(trail->contentRevision(), content);

    // Even-odd is a property of the layer, kept across later paths.
    auto spot = ShapeLayer::make();
    spot->setEvenOddFill(true);
    spot->setPath(line);
    EXPECT_EQ(spot->path().fillRule(), Qt::OddEvenFill);
}

TEST(LayerPaths, AGrowingPathReportsWhatSetPathWouldAndKeepsItsMeasures)
{
    // Each step: the points added, a new subpath first or not, and how many elements the caller
    // says are kept (-1: what is really kept; anything else is out of range and means a new path).
    struct Step {
        int points;
        bool newSubpath;
        int kept;
    };
    std::vector<Step> steps{{0, false, -1},   {1, false, -1}, {1, false, -1}, {30, false, -1},   {5, true, -1},
                            {100, false, -1}, {40, true, -1}, {2, false, 0},  {1, false, 100000}};
    // A point a move, as a stroke is drawn: long enough for many runs to fill up.
    steps.insert(steps.end(), 150, {1, false, -1});
    QPainterPath settled; // curves through every point but the last
    QPointF last(400, 300);
    settled.moveTo(last);
    auto grown = ShapeLayer::make();
    auto set = ShapeLayer::make();
    int shown = -1; // settled's element count when `grown` last got the path
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i);
        if (HasFailure())
            break;
        if (step.newSubpath) {
            last += QPointF(-150, 40);
            settled.moveTo(last);
        }
        for (int k = 0; k < step.points; ++k, ++i) {
            const QPointF next(400 + 300 * std::sin(i / 17.0) + i % 3, 300 + 200 * std::cos(i / 11.0));
            settled.quadTo(last, (last + next) / 2);
            last = next;
        }
        QPainterPath path = settled;
        path.lineTo(last);
        const auto before = std::pair{grown->contentRevision(), set->contentRevision()};
        grown->extendPath(path, step.kept < 0 ? shown : step.kept);
        set->setPath(path);
        shown = settled.elementCount();

        ASSERT_EQ(grown->path(), set->path());
        EXPECT_EQ(grown->contentDamageSince(before.first), set->contentDamageSince(before.second));
        const QRectF tight = path.boundingRect();
        const QRectF measured = grown->pathBounds();
        EXPECT_NEAR(measured.left(), tight.left(), 1e-9);
        EXPECT_NEAR(measured.top(), tight.top(), 1e-9);
        EXPECT_NEAR(measured.right(), tight.right(), 1e-9);
        EXPECT_NEAR(measured.bottom(), tight.bottom(), 1e-9);
        // The runs cover every element once, in order; each one's bounds hold its points and the
        // point its first segment starts from.
        int from = 0;
        for (const ShapeLayer::PathRun& run : grown->pathRuns()) {
            ASSERT_GT(run.end, from);
            if (run.end < path.elementCount()) {
                EXPECT_NE(path.elementAt(run.end).type, QPainterPath::CurveToDataElement)
                    << "a run ends inside a curve";
            }
            for (int e = std::max(0, from - 1); e < run.end; ++e) {
                const QPointF pt = path.elementAt(e);
                EXPECT_TRUE(pt.x() >= run.controlBounds.left() - 1e-9 && pt.x() <= run.controlBounds.right() + 1e-9 &&
                            pt.y() >= run.controlBounds.top() - 1e-9 && pt.y() <= run.controlBounds.bottom() + 1e-9)
                    << "element " << e;
            }
            from = run.end;
        }
        EXPECT_EQ(from, path.elementCount());
    }
    // The same path again is no change.
    const auto revision = grown->contentRevision();
    grown->extendPath(grown->path(), grown->path().elementCount());
    EXPECT_EQ(grown->contentRevision(), revision);
}

TEST(LayerValues, OutOfRangeValuesAreClamped)
{
    auto l = ShapeLayer::make();
    l->setOpacity(1.7);
    EXPECT_EQ(l->opacity(), 1);
    l->setOpacity(-0.2);
    EXPECT_EQ(l->opacity(), 0);
    l->setShadowOpacity(NAN);
    EXPECT_EQ(l->shadowOpacity(), 1);
    l->setLineWidth(-3);
    EXPECT_EQ(l->lineWidth(), 0);
    l->setBounds({0, 0, -5, INFINITY});
    EXPECT_EQ(l->bounds(), (Rect{0, 0, 0, 0}));
}
