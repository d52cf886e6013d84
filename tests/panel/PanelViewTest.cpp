#include "panel/PanelModel.h"
#include "platform/fake/Fakes.h"
#include "settings/Font_.h"
#include "settings/Ink.h"
#include "support/QuickFind.h"
#include "support/QuickRest.h"
#include "ui/Panels.h"
#include "ui/ViewEngine.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

using namespace brixol;

namespace {

// The popover's view over its model in its own panel, drawn offscreen.
struct PanelViewTest : ::testing::Test {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    ViewEngine engine{s, *fake.appearance};
    std::unique_ptr<PanelModel> m;
    std::unique_ptr<KeyPanel> panel;
    std::vector<std::string> calls;

    void show()
    {
        PanelModel::Actions a;
        a.close = [this] { calls.push_back("close"); };
        a.ocr = [this] { calls.push_back("ocr"); };
        m = std::make_unique<PanelModel>(s, *fake.scheduler, a);
        panel = std::make_unique<KeyPanel>(*fake.platform.windows, &engine);
        panel->setInitialProperties({{"m", QVariant::fromValue(static_cast<QObject*>(m.get()))}});
        panel->setSource(QUrl("qrc:/qml/panel/PanelView.qml"));
        ASSERT_EQ(panel->status(), QQuickView::Ready) << QDebug::toString(panel->errors()).toStdString();
        panel->resize(int(root()->implicitWidth()), int(root()->implicitHeight()));
        panel->orderFront();
        settle();
    }
    QQuickItem* root() const { return panel->rootObject(); }
    QQuickItem* item(const QString& name, QQuickItem* in = nullptr) const
    {
        QQuickItem* found = brixol::test::findItem(in ? in : root(), name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QQuickItem* page(int i) const { return item("page-" + QString::number(i)); }
    // Finds `name` inside page `i`.
    QQuickItem* onPage(int i, const QString& name) const { return item(name, page(i)); }
    void click(QQuickItem* i)
    {
        ASSERT_TRUE(i);
        const QPointF at = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, at.toPoint());
    }
    void settle() { ASSERT_TRUE(brixol::test::waitForRest(root())) << "the panel never came to rest"; }
};

TEST_F(PanelViewTest, EveryPageIsReachedByItsTitleAndOpensAtItsTop)
{
    show();
    EXPECT_EQ(root()->width(), 400);
    EXPECT_TRUE(page(0)->isVisible());
    for (int i : {1, 2, 3, 0}) {
        click(item("tab-" + QString::number(i)));
        settle();
        EXPECT_EQ(m->tab(), i);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(page(p)->isVisible(), p == i) << "page " << p << " after a click on " << i;
    }
    // The first title is at the right, the raised card under the marked one.
    EXPECT_GT(item("tab-0")->mapToScene({}).x(), item("tab-3")->mapToScene({}).x());
    click(item("tab-2"));
    settle();
    QQuickItem* raised = item("raised");
    EXPECT_NEAR(raised->mapToScene({}).x(), item("tab-2")->mapToScene({}).x(), 0.5);
}

TEST_F(PanelViewTest, ChipsSwatchesAndSlidersWriteTheStore)
{
    show();
    const bool trail = s.trail();
    click(onPage(0, "chip-trail"));
    EXPECT_EQ(s.trail(), !trail);
    EXPECT_EQ(fake.defaults->values.value("trail").toBool(), !trail);

    click(onPage(0, "swatch-red"));
    EXPECT_EQ(s.accent(), Accent::red);
    click(onPage(0, "pill-disc"));
    EXPECT_EQ(s.ringStyle(), RingStyle::disc);

    // A press at the middle of the size slider sets the middle of 0.6 … 1.8.
    click(onPage(0, "sizeSlider"));
    EXPECT_NEAR(s.size(), 1.2, 1e-9);
    settle();
    EXPECT_EQ(item("value", onPage(0, "sizeLabel"))->property("text").toString(), QString::fromUtf8("120٪"));
}

TEST_F(PanelViewTest, ValueLabelsUseTheMonospacedFaceForDigitsOnly)
{
    show();
    const QFont digits = item("value", onPage(0, "sizeLabel"))->property("font").value<QFont>();
    EXPECT_EQ(digits.family(), Font_::mono(11).family());
    click(item("tab-2"));
    const QFont words = item("value", onPage(2, "keepLabel"))->property("font").value<QFont>();
    EXPECT_EQ(words.family(), Font_::body(11).family()) << "Arabic words are not spelled out at a fixed width";
}

TEST_F(PanelViewTest, OnlyAPressSpringsTheSliderNotALaterChangeFromElsewhere)
{
    show();
    QQuickItem* slider = onPage(0, "sizeSlider");
    QQuickItem* knob = item("knob", slider);
    const double track = slider->width() - 18;
    click(slider); // a still press and its release
    EXPECT_NEAR(s.size(), 1.2, 1e-9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(knob->x() - track * 0.5) < 0.5; }))
        << "the press springs the knob to the pressed point";

    s.setSize(0.6); // by a hand, another program, the store
    EXPECT_NEAR(knob->x(), 0, 0.5) << "drawn at once";
    s.setSize(1.8);
    EXPECT_NEAR(knob->x(), track, 0.5);
}

TEST_F(PanelViewTest, SpotlightBlockAppearsWithItsFeature)
{
    show();
    QQuickItem* block = onPage(0, "spotBlock");
    EXPECT_FALSE(block->isVisible());
    s.setSpotlight(true);
    settle();
    EXPECT_TRUE(block->isVisible());
    EXPECT_GT(block->height(), 40);
}

TEST_F(PanelViewTest, PausedCardIsFaintAndInertWhileTilesStillWork)
{
    s.setEnabled(false);
    show();
    EXPECT_TRUE(item("banner")->isVisible());
    EXPECT_NEAR(item("folder")->opacity(), 0.45, 1e-6);
    click(item("tab-2"));
    EXPECT_EQ(m->tab(), 0);

    click(item("tile-3"));
    EXPECT_EQ(calls, (std::vector<std::string>{"close"}));
    fake.scheduler->advance(0.25);
    EXPECT_EQ(calls.back(), "ocr");

    click(item("resume"));
    EXPECT_TRUE(s.enabled());
    settle();
    EXPECT_FALSE(item("banner")->isVisible());
    EXPECT_NEAR(item("folder")->opacity(), 1, 1e-6);
    click(item("tab-2"));
    EXPECT_EQ(m->tab(), 2);
}

// Pausing and resuming move the banner, the tiles, the card and the window's height together on
// one spring, frame by frame; nothing jumps.
TEST_F(PanelViewTest, PausingAndResumingAnimateBannerCardAndHeightTogether)
{
    show();
    const double running = root()->implicitHeight();
    const double paused = running + 32 + 14;
    struct Frame {
        double height, banner, card;
    };
    std::vector<Frame> frames;
    QObject::connect(root(), &QQuickItem::implicitHeightChanged, root(), [&] {
        frames.push_back({root()->implicitHeight(), item("banner")->opacity(), item("folder")->opacity()});
    });
    for (const auto& [enabled, from, to] : {std::tuple{false, running, paused}, std::tuple{true, paused, running}}) {
        frames.clear();
        s.setEnabled(enabled);
        EXPECT_NEAR(root()->implicitHeight(), from, 0.5) << "the height does not jump";
        // The spring may pass its end before it settles there.
        const double faint = enabled ? 1 : 0.45;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return std::abs(root()->implicitHeight() - to) < 1e-6 && std::abs(item("folder")->opacity() - faint) < 1e-6;
        }));
        EXPECT_NE(item("banner")->isVisible(), enabled);

        // Halfway in height, the banner is half faded and the card half faint.
        const auto mid =
            std::ranges::find_if(frames, [&](const Frame& f) { return std::abs(f.height - (from + to) / 2) < 16; });
        ASSERT_NE(mid, frames.end()) << "a frame halfway, of " << frames.size();
        EXPECT_GT(mid->banner, 0.1) << enabled;
        EXPECT_LT(mid->banner, 0.9) << enabled;
        EXPECT_GT(mid->card, 0.5) << enabled;
        EXPECT_LT(mid->card, 0.95) << enabled;
    }
}

TEST_F(PanelViewTest, AnUnknownFirstTabShowsTheGeneralPageWithNoTitleMarked)
{
    fake.defaults->values.insert("debugTab", 9);
    show();
    EXPECT_TRUE(page(3)->isVisible());
    EXPECT_FALSE(item("underline")->isVisible());
    EXPECT_FALSE(item("raised")->isVisible());
    EXPECT_TRUE(item("gestureEsc"));
    EXPECT_FALSE(item("kind", item("gestureEsc"))->isVisible());
}

TEST_F(PanelViewTest, TheGeneralPageShowsItsLastRowWholeAboveTheFade)
{
    fake.defaults->values.insert("debugTab", 3);
    show();
    QQuickItem* area = item("pageArea");
    QQuickItem* pill = item("quit", page(3));
    const QRectF quit = pill->mapRectToItem(area, pill->boundingRect());
    const QRectF fade = item("fade")->mapRectToItem(area, item("fade")->boundingRect());
    EXPECT_LE(quit.bottom(), fade.top()) << "\"خروج\" is whole and clear of the fading edge";
}

TEST_F(PanelViewTest, AShortScreenShrinksThePageAreaNotTheRest)
{
    show();
    const double full = root()->implicitHeight();
    EXPECT_NEAR(item("pageArea")->height(), 470, 0.5);
    root()->setProperty("maxHeight", full - 100);
    EXPECT_NEAR(root()->implicitHeight(), full - 100, 0.5);
    EXPECT_NEAR(item("pageArea")->height(), 370, 0.5);
}

TEST_F(PanelViewTest, TheGroundStandsApartFromCardsAndChipsInBothSchemes)
{
    for (bool dark : {false, true}) {
        fake.appearance->set(dark);
        show();
        const QColor ground = item("ground")->property("color").value<QColor>();
        const QColor card = item("pageArea")->property("color").value<QColor>();
        const QColor chip = Ink::chip.resolve(dark);
        EXPECT_NE(ground.rgb(), card.rgb()) << dark;
        EXPECT_NE(ground.rgb(), chip.rgb()) << dark;
        EXPECT_EQ(card.rgb(), Ink::card.resolve(dark).rgb()) << dark;
        if (const QByteArray dir = qgetenv("BRIXOL_SHOTS"); !dir.isEmpty())
            panel->grabWindow().save(QString::fromLocal8Bit(dir) + (dark ? "/panel-dark.png" : "/panel-light.png"));
    }
}

} // namespace
