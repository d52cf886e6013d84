#include "core/Layer.h"

#include <gtest/gtest.h>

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
