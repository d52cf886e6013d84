#include "overlay/DrawToolbarModel.h"
#include "platform/fake/Fakes.h"
#include "settings/Ink.h"
#include "support/QuickFind.h"
#include "support/QuickRest.h"
#include "ui/Panels.h"
#include "ui/ViewEngine.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

// The toolbar's view over its model, in its own panel, drawn offscreen in the right-to-left
// interface.
struct Toolbar : ::testing::Test {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    ViewEngine engine{s, *fake.appearance};
    DrawToolbarModel m{s};
    std::unique_ptr<FloatingPanel> panel;
    int undos = 0;
    int clears = 0;

    Toolbar()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        m.onUndo = [this] { ++undos; };
        m.onClear = [this] { ++clears; };
    }
    ~Toolbar() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    // Loads the view with the store as it is now, so nothing animates at the start.
    void show()
    {
        panel = std::make_unique<FloatingPanel>(*fake.platform.windows, &engine);
        panel->setInitialProperties({{"m", QVariant::fromValue(static_cast<QObject*>(&m))}});
        panel->setSource(QUrl("qrc:/qml/overlay/DrawToolbar.qml"));
        ASSERT_EQ(panel->status(), QQuickView::Ready) << QDebug::toString(panel->errors()).toStdString();
        panel->resize(int(root()->implicitWidth()), int(root()->implicitHeight()));
        panel->orderFront();
    }
    QQuickItem* root() const { return panel->rootObject(); }
    QQuickItem* item(const QString& name) const
    {
        QQuickItem* found = brixol::test::findItem(root(), name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QRectF frameOf(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())) : QRectF();
    }
    bool shows(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i && i->isVisible() && i->width() > 0;
    }
    void click(const QString& name, QPointF offset = {})
    {
        const QPointF at = frameOf(name).center() + offset;
        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, at.toPoint());
    }
    // Lets every spring of a change settle.
    void settle() { ASSERT_TRUE(brixol::test::waitForRest(root())) << "the toolbar never came to rest"; }
};

const QStringList tools{"tool-0", "tool-1", "tool-2", "tool-3"};
const QStringList swatches{"swatch-ink", "swatch-white", "swatch-red", "swatch-blue", "swatch-yellow", "swatch-green"};

} // namespace

TEST_F(Toolbar, LeftToRightInTheRightToLeftInterfaceWithTheControlsSizes)
{
    s.setDrawing(true);
    show();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);

    // Left to right, pen state: tools, smart ink, swatches, undo, clear, close.
    QStringList order = tools;
    order << "smartInk" << swatches << "undo"
          << "clear"
          << "close";
    double lastRight = 0;
    for (const QString& name : order) {
        const QRectF f = frameOf(name);
        EXPECT_GE(f.left(), lastRight) << name.toStdString() << " stands right of the one before";
        lastRight = f.right();
    }

    struct Size_ {
        QString name;
        QSizeF size;
    };
    const Size_ sizes[] = {{"tool-0", {38, 38}}, {"smartInk", {32, 32}}, {"swatch-ink", {30, 30}},
                           {"undo", {34, 34}},   {"clear", {34, 34}},    {"close", {34, 34}}};
    for (const auto& [name, size] : sizes)
        EXPECT_EQ(frameOf(name).size(), size) << name.toStdString();
    // The row is centred vertically in the capsule: 6 above and below the tallest (38) button.
    const QRectF body = frameOf("body");
    EXPECT_EQ(body.height(), 50);
    EXPECT_EQ(frameOf("tool-0").left() - body.left(), 8) << "8 points inside the capsule's end";
    EXPECT_EQ(body.right() - frameOf("close").right(), 8);
    EXPECT_DOUBLE_EQ(frameOf("tool-0").center().y(), body.center().y());
    EXPECT_DOUBLE_EQ(frameOf("swatch-red").center().y(), body.center().y());
    // Gaps of 4; a divider takes 11 (a 1-point line with 5 either side).
    EXPECT_EQ(frameOf("tool-1").left() - frameOf("tool-0").right(), 4);
    EXPECT_EQ(frameOf("swatch-ink").left() - frameOf("tool-3").right(), 4 + 11 + 4 + 32 + 4 + 11 + 4);
    EXPECT_EQ(frameOf("close").left() - frameOf("clear").right(), 4 + 11 + 4);

    // The panel fits the widest arrangement (the marker's three styles) and a margin of 24.
    const double widestRow = 4 * 38 + 3 * 4 + 4 + (11 + 4 + 3 * 32 + 2 * 4) + 4 + 11 + 4 + 6 * 30 + 5 * 4 + 4 + 11 + 4 +
                             34 + 4 + 34 + 4 + 11 + 4 + 34;
    EXPECT_EQ(root()->implicitWidth(), widestRow + 16 + 48);
    EXPECT_EQ(root()->implicitHeight(), 50 + 48);
    EXPECT_DOUBLE_EQ(body.center().x(), root()->implicitWidth() / 2) << "the capsule stays centred";
}

TEST_F(Toolbar, GroupsAndTheMarkedSwatchFollowTheTool)
{
    struct Case {
        Tool tool;
        bool smartInk;
        bool markStyles;
        QString marked;
    };
    // Defaults: the pen draws red, the marker blue.
    const Case cases[] = {{Tool::pen, true, false, "swatch-red"},
                          {Tool::marker, false, true, "swatch-blue"},
                          {Tool::arrow, false, false, "swatch-red"},
                          {Tool::rect, false, false, "swatch-red"}};
    s.setDrawing(true);
    show();
    ASSERT_FALSE(HasFailure());
    for (const Case& c : cases) {
        s.setTool(c.tool);
        settle();
        const std::string at = "tool " + std::to_string(int(c.tool));
        EXPECT_EQ(shows("smartInk"), c.smartInk) << at;
        for (const char* style : {"mark-fill", "mark-underline", "mark-box"})
            EXPECT_EQ(shows(style), c.markStyles) << at;
        for (const QString& swatch : swatches) {
            auto* ring = brixol::test::findItem(item(swatch), "ring");
            const double width = ring->property("border").value<QObject*>()->property("width").toDouble();
            EXPECT_EQ(width, swatch == c.marked ? 2 : 0) << at << " " << swatch.toStdString();
        }
        // Tool buttons keep their places whatever shows after them.
        EXPECT_EQ(frameOf("tool-3").right(), frameOf("body").left() + 8 + 4 * 38 + 3 * 4) << at;
        EXPECT_EQ(frameOf("close").right(), frameOf("body").right() - 8) << at;
    }
}

TEST_F(Toolbar, TapsAssignTheStoreAndCallTheShell)
{
    s.setDrawing(true);
    show();
    ASSERT_FALSE(HasFailure());

    click("tool-2");
    EXPECT_EQ(s.tool(), Tool::arrow);
    // The tap target is the circle: the button's corner is outside it.
    click("tool-3", {-17, -17});
    EXPECT_EQ(s.tool(), Tool::arrow);
    click("swatch-green");
    EXPECT_EQ(s.penAccent(), Accent::green) << "arrows draw in the pen's colour";
    EXPECT_EQ(s.markAccent(), Accent::blue);

    click("tool-0");
    settle();
    s.setSmartInk(false);
    click("smartInk");
    EXPECT_TRUE(s.smartInk());
    EXPECT_EQ(fake.defaults->values["smartInk"], true);
    // The square's corner is part of its target.
    click("smartInk", {-15, -15});
    EXPECT_FALSE(s.smartInk());

    click("tool-1");
    settle();
    click("mark-underline");
    EXPECT_EQ(s.markStyle(), MarkStyle::underline);
    click("swatch-yellow");
    EXPECT_EQ(s.markAccent(), Accent::yellow);
    EXPECT_EQ(s.penAccent(), Accent::green);
    // The current colour again: announced and written again.
    const int writes = fake.defaults->writes["markAccent"];
    click("swatch-yellow");
    EXPECT_EQ(fake.defaults->writes["markAccent"], writes + 1);

    click("undo");
    click("undo");
    click("clear");
    EXPECT_EQ(undos, 2);
    EXPECT_EQ(clears, 1);

    click("close");
    EXPECT_FALSE(s.drawing());
    EXPECT_EQ(clears, 1) << "closing leaves the clearing to the shell";
}

TEST_F(Toolbar, SmartInkHelpAndBounce)
{
    s.setDrawing(true);
    show();
    ASSERT_FALSE(HasFailure());
    auto* help = item("smartInk")->findChild<QObject*>("help");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->property("text").toString(), "الحبر الذكي: يرتّب الدوائر والمربعات والخطوط");

    auto* glyph = brixol::test::findItem(item("smartInk"), "glyph");
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->scale(), 1);
    s.setSmartInk(true); // from anywhere, not only a tap
    QTRY_VERIFY_WITH_TIMEOUT(glyph->scale() > 1.1, 500);
    QTRY_COMPARE_WITH_TIMEOUT(glyph->scale(), 1.0, 2000);
}

TEST_F(Toolbar, LooksRightInLightAndDark)
{
    s.setDrawing(true);
    for (bool dark : {false, true}) {
        fake.appearance->set(dark);
        show();
        ASSERT_FALSE(HasFailure());
        const QImage img = panel->grabWindow();
        ASSERT_FALSE(img.isNull());
        img.save(QDir::temp().filePath(QString("brixol-toolbar-%1.png").arg(dark ? "dark" : "light")));
        const QColor text = Ink::text.resolve(dark);
        auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 45;
        };
        auto at = [&](QPointF p) { return img.pixelColor(p.toPoint()); };
        const std::string mode = dark ? "dark" : "light";

        // The selected tool sits on a filled circle; the next one on the capsule's card.
        const QPointF belowGlyph(0, 14);
        EXPECT_TRUE(near(at(frameOf("tool-0").center() + belowGlyph), text)) << mode;
        EXPECT_FALSE(near(at(frameOf("tool-1").center() + belowGlyph), text)) << mode;
        // Every swatch shows its own colour.
        for (Accent a : allCases<Accent>())
            EXPECT_TRUE(near(at(frameOf("swatch-" + rawValue(a)).center()), color(a)))
                << mode << rawValue(a).toStdString();
        // The marked swatch's ring lies 3 points outside it: at 12 from the centre.
        EXPECT_TRUE(near(at(frameOf("swatch-red").center() + QPointF(12, 0)), text)) << mode;
        EXPECT_FALSE(near(at(frameOf("swatch-blue").center() + QPointF(12, 0)), text)) << mode;
        // The white swatch keeps its hairline ring against a light card.
        const QColor edge = at(frameOf("swatch-white").center() + QPointF(9.5, 0));
        EXPECT_NE(edge.rgb(), QColor(Qt::white).rgb()) << mode;
        // The undo, clear and close symbols are drawn in the text colour.
        for (const char* name : {"undo", "clear", "close"}) {
            const QImage glyph = img.copy(frameOf(name).toRect());
            int inText = 0;
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x)
                    inText += near(glyph.pixelColor(x, y), text) ? 1 : 0;
            EXPECT_GT(inText, 10) << mode << " " << name;
        }
    }
}

TEST_F(Toolbar, RisesShrinksAndFadesWhenDrawingEnds)
{
    s.setDrawing(true);
    show();
    ASSERT_FALSE(HasFailure());
    QQuickItem* body = item("body");
    EXPECT_EQ(body->opacity(), 1);
    const double top = frameOf("body").top();

    s.setDrawing(false);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::abs(body->scale() - 0.9) < 1e-6 && std::abs(frameOf("body").top() - (top - 14)) < 1e-3, 2000);
    EXPECT_EQ(body->opacity(), 0);
    EXPECT_EQ(body->transformOrigin(), QQuickItem::Top) << "it shrinks about its top";

    s.setDrawing(true);
    QTRY_COMPARE_WITH_TIMEOUT(body->opacity(), 1.0, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(frameOf("body").top(), top, 2000);
}
