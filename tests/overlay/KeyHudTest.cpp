// The capsule's view, loaded offscreen in its real panel: texts, order, direction and place.

#include "overlay/KeyHudPanel.h"
#include "platform/fake/Fakes.h"
#include "settings/Font_.h"
#include "settings/Motion.h"
#include "ui/ViewEngine.h"

#include <QAnimationDriver>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

struct KeyHud : ::testing::Test {
    static void SetUpTestSuite() { Font_::registerBundled(); }

    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    ViewEngine engine{s, *fake.appearance};
    KeyModel model;
    KeyHudPanel panel{*fake.platform.windows, &engine, model};

    void SetUp() override
    {
        ASSERT_EQ(panel.status(), QQuickView::Ready) << panel.errors().value(0).toString().toStdString();
        panel.orderFront();
    }

    QQuickItem* stage() { return panel.rootObject()->findChild<QQuickItem*>("stage"); }
    // The capsule that shows the combination: coming in or in place.
    QQuickItem* capsule()
    {
        for (QQuickItem* item : stage()->childItems())
            if (item->property("shown").toBool())
                return item;
        return nullptr;
    }
    QQuickItem* part(const char* name) { return capsule()->findChild<QQuickItem*>(name); }
    QRectF inPanel(QQuickItem* item) { return item->mapRectToItem(panel.rootObject(), item->boundingRect()); }
    // The caps in use; the row keeps a cap for each key a combination can have.
    std::vector<QQuickItem*> shownCaps()
    {
        std::vector<QQuickItem*> caps;
        for (QQuickItem* cap : part("caps")->childItems())
            if (cap->isVisible())
                caps.push_back(cap);
        return caps;
    }
    static QQuickItem* picture(QQuickItem* capsule) { return capsule->findChild<QQuickItem*>("capsulePicture"); }
    static double scale(QQuickItem* capsule)
    {
        return capsule->findChild<QObject*>("capsuleScale")->property("xScale").toDouble();
    }
    // Until the capsule has come in and every old one has gone, however slowly a loaded machine
    // runs the animations.
    void settle()
    {
        const bool settled = QTest::qWaitFor(
            [&] {
                for (QQuickItem* item : stage()->childItems())
                    if (item->property("leaving").toBool())
                        return false;
                QQuickItem* c = capsule();
                return !c || (picture(c)->opacity() == 1 && scale(c) == 1);
            },
            10000);
        ASSERT_TRUE(settled) << "the capsule's animations did not end";
    }
    // A fresh panel's capsule showing `combo`, come in all the way.
    QImage settledShot(const Combo& combo)
    {
        KeyModel fresh;
        KeyHudPanel other{*fake.platform.windows, &engine, fresh};
        other.orderFront();
        fresh.setCombo(combo);
        const bool settled = QTest::qWaitFor(
            [&] {
                for (QQuickItem* c : other.rootObject()->findChild<QQuickItem*>("stage")->childItems())
                    if (c->property("shown").toBool())
                        return picture(c)->opacity() == 1 && scale(c) == 1;
                return false;
            },
            10000);
        EXPECT_TRUE(settled);
        return other.grabWindow().convertToFormat(QImage::Format_ARGB32);
    }
    // Not quite opaque: the capsule counts as moving and is drawn through its picture.
    static void movePicture(QQuickItem* picture)
    {
        picture->setOpacity(0.999);
        ASSERT_TRUE(picture->isVisible());
    }
    // The panel as the audience sees it.
    QImage shot()
    {
        QImage image = panel.grabWindow();
        return image.convertToFormat(QImage::Format_ARGB32);
    }
};

} // namespace

TEST_F(KeyHud, LabelAtTheRightThenCapsLeftToRightThenCounterAtTheLeft)
{
    model.setCombo(Combo{{"Ctrl", "⇧", "Z"}, "إعادة", 3});
    settle();
    ASSERT_TRUE(capsule());

    const QRectF label = inPanel(part("shortcutLabel"));
    const QRectF divider = inPanel(part("divider"));
    const QRectF caps = inPanel(part("caps"));
    const QRectF counter = inPanel(part("counter"));
    EXPECT_EQ(part("shortcutLabel")->property("text").toString(), "إعادة");
    EXPECT_EQ(part("counter")->property("text").toString(), "×3");
    EXPECT_LT(counter.right(), caps.left());
    EXPECT_LT(caps.right(), divider.left());
    EXPECT_LT(divider.right(), label.left());
    EXPECT_EQ(divider.size(), QSizeF(1, 30));

    std::vector<std::pair<double, QString>> capTexts;
    for (QQuickItem* cap : shownCaps())
        if (auto* text = cap->findChild<QQuickItem*>("capText"))
            capTexts.emplace_back(inPanel(cap).x(), text->property("text").toString());
    std::sort(capTexts.begin(), capTexts.end());
    ASSERT_EQ(capTexts.size(), 3u);
    EXPECT_EQ(capTexts[0].second, "Ctrl");
    EXPECT_EQ(capTexts[1].second, "⇧");
    EXPECT_EQ(capTexts[2].second, "Z");

    const QRectF body = inPanel(capsule());
    EXPECT_NEAR(body.bottom(), 160 - 20, 0.5) << "20 points above the panel's bottom edge";
    EXPECT_NEAR(body.center().x(), 450, 0.5);
}

TEST_F(KeyHud, NoLabelNoDividerAndNoCounterForASinglePress)
{
    model.setCombo(Combo{{"Alt", "A"}, std::nullopt, 1});
    settle();
    EXPECT_FALSE(part("shortcutLabel")->isVisible());
    EXPECT_FALSE(part("divider")->isVisible());
    EXPECT_FALSE(part("counter")->isVisible());
}

TEST_F(KeyHud, ARepeatKeepsTheCapsuleAndANewCombinationReplacesIt)
{
    model.setCombo(Combo{{"Ctrl", "C"}, "نسخ", 1});
    settle();
    QPointer<QQuickItem> first = capsule();
    Combo again = *model.combo();
    again.count = 2;
    model.setCombo(again);
    EXPECT_EQ(capsule(), first.data());
    EXPECT_EQ(part("counter")->property("text").toString(), "×2");
    EXPECT_TRUE(part("counter")->isVisible());

    model.setCombo(Combo{{"Ctrl", "V"}, "لصق", 1});
    EXPECT_NE(capsule(), first.data());
    EXPECT_EQ(part("shortcutLabel")->property("text").toString(), "لصق");
    EXPECT_TRUE(first->property("leaving").toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first->property("leaving").toBool(); }, 10000))
        << "the old capsule's exit ends";
    EXPECT_EQ(picture(first)->opacity(), 0) << "and it is no longer seen";

    model.setCombo(std::nullopt);
    EXPECT_EQ(capsule(), nullptr);
}

// Typing quickly: each new combination takes the place of the capsule that is there, which
// keeps coming in; none leaves, so no transition is cut short by the next key.
TEST_F(KeyHud, ABurstTakesTheCapsulesPlace)
{
    model.setCombo(Combo{{"A"}, std::nullopt, 1});
    QPointer<QQuickItem> first = capsule();
    for (const char* key : {"B", "C"}) {
        Combo next{{key}, std::nullopt, 1};
        next.burst = true;
        model.setCombo(next);
        EXPECT_EQ(capsule(), first.data());
        QStringList texts;
        for (QQuickItem* cap : shownCaps())
            if (auto* text = cap->findChild<QQuickItem*>("capText"))
                texts << text->property("text").toString();
        EXPECT_EQ(texts, QStringList{key});
        for (QQuickItem* item : stage()->childItems())
            EXPECT_FALSE(item->property("leaving").toBool());
    }
    settle();
    EXPECT_EQ(capsule(), first.data()) << "it came in all the way";

    Combo labelled{{"Ctrl", "V"}, "لصق", 1};
    labelled.burst = true;
    model.setCombo(labelled);
    EXPECT_EQ(part("shortcutLabel")->property("text").toString(), "لصق");
    EXPECT_TRUE(part("shortcutLabel")->isVisible());
    EXPECT_EQ(shot(), settledShot(Combo{{"Ctrl", "V"}, "لصق", 1})) << "and the audience sees it";
}

// At rest the capsule is drawn as it is; while it moves, through its picture. Where the one
// hands over to the other the capsule may not jump: a picture placed or stretched by a fraction
// of a pixel would jolt at the end of every transition. The two ways round the glyphs' edges a
// little differently, so the texts are left out of the comparison.
TEST_F(KeyHud, ACapsuleKeepsItsShapeAtRestAndThroughItsPicture)
{
    model.setCombo(Combo{{"Ctrl", "⇧", "Z"}, "إعادة", 3});
    settle();
    ASSERT_FALSE(picture(capsule())->isVisible());
    QRegion texts;
    int shownTexts = 0;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->inherits("QQuickText") && item->isVisible()) {
            texts += inPanel(item).toAlignedRect().adjusted(-2, -2, 2, 2);
            ++shownTexts;
        }
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(capsule());
    ASSERT_EQ(shownTexts, 5) << "the name, three caps and the counter";
    const QImage atRest = shot();
    movePicture(picture(capsule()));
    const QImage moving = shot();
    int worst = 0;
    for (int y = 0; y < atRest.height(); ++y)
        for (int x = 0; x < atRest.width(); ++x) {
            if (texts.contains(QPoint(x, y)))
                continue;
            const QRgb a = atRest.pixel(x, y), b = moving.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 6) << "the rounded edges' antialiasing differs by a few levels";
}

// The capsules are kept and reused; one that comes back must show its new keys, not the picture
// of the combination it showed before.
TEST_F(KeyHud, AReusedCapsuleShowsItsNewKeys)
{
    model.setCombo(Combo{{"Ctrl", "C"}, "نسخ", 1});
    settle();
    model.setCombo(Combo{{"Ctrl", "⇧", "Z"}, "إعادة", 1});
    settle();
    model.setCombo(Combo{{"Ctrl", "V"}, "لصق", 1});
    settle();
    const QImage reused = shot();

    EXPECT_EQ(reused, settledShot(Combo{{"Ctrl", "V"}, "لصق", 1}));
}

// Mid-transition the capsule is drawn at a fractional scale. Drawn piece by piece, the rounded
// shapes' strips overlapped or parted by a pixel there and showed as thin lines across it.
TEST_F(KeyHud, AScaledCapsuleHasNoSeams)
{
    model.setCombo(Combo{{"Ctrl", "C"}, "نسخ", 1});
    settle();
    const QRect body = inPanel(capsule()).toAlignedRect();
    for (double scale : {0.87, 0.9, 0.93, 0.96}) {
        SCOPED_TRACE(scale);
        capsule()->findChild<QObject*>("capsuleScale")->setProperty("xScale", scale);
        const QImage image = shot();
        // A row of glass above the key caps, scaled about the capsule's centre, from one
        // rounded end to the other.
        const QPointF centre = QRectF(body).center();
        const int y = int(std::lround(centre.y() - (body.height() / 2.0 - 6) * scale));
        const int from = int(std::lround(centre.x() - (body.width() / 2.0 - 24) * scale));
        const int to = int(std::lround(centre.x() + (body.width() / 2.0 - 24) * scale));
        int worst = 0;
        for (int x = from; x < to; ++x) {
            const QRgb a = image.pixel(x, y), b = image.pixel(x + 1, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
        EXPECT_LE(worst, 3) << "a line across the capsule at row " << y;
    }
}

TEST_F(KeyHud, ShortNamesUseTheRoundedFaceLongNamesTheHeadingFace)
{
    model.setCombo(Combo{{"Ctrl", "F1", "مسافة", "Z"}, std::nullopt, 1});
    settle();
    std::map<QString, QQuickItem*> caps;
    for (QQuickItem* cap : shownCaps())
        if (auto* text = cap->findChild<QQuickItem*>("capText"))
            caps[text->property("text").toString()] = cap;
    auto fontOf = [&](const QString& key) {
        return caps.at(key)->findChild<QQuickItem*>("capText")->property("font").value<QFont>();
    };
    EXPECT_EQ(fontOf("مسافة").pixelSize(), 17);
    EXPECT_EQ(fontOf("مسافة").family(), Font_::family);
    EXPECT_EQ(fontOf("F1").pixelSize(), 21);
    EXPECT_EQ(fontOf("Z").pixelSize(), 21);
    EXPECT_EQ(caps.at("Z")->width(), 42) << "one letter: a square cap";
    EXPECT_GE(caps.at("F1")->height(), 42);
    const double f1Text = caps.at("F1")->findChild<QQuickItem*>("capText")->implicitWidth();
    EXPECT_EQ(caps.at("F1")->width(), std::max(42.0, f1Text + 20)) << "side insets for longer names";
}

namespace {

// The view's animations on the test's clock: they move on only when the test steps them, in
// frames of 1/60 s.
class SteppedAnimations : public QAnimationDriver {
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }
    qint64 elapsed() const override { return ms_; }
    void step(qint64 ms)
    {
        for (qint64 left = ms; left > 0; left -= 16) {
            ms_ += std::min<qint64>(16, left);
            advance();
        }
    }

private:
    qint64 ms_ = 0;
};

} // namespace

// The controller and its capsule together, the keys and the animations on one clock: typing on
// and on, the capsule the audience sees shows the newest key, whole and at rest, at every second,
// and is gone once 1.8 s have passed after the last key and the fade has run.
TEST_F(KeyHud, TypingOnAndOnShowsTheNewestKeyEverySecond)
{
    SteppedAnimations animations;
    s.setEnabled(true);
    s.setKeysAll(true);
    KeyHudPanel* shown = nullptr;
    Keystrokes keys{fake.platform, s, [&](KeyModel& m) {
                        auto made = std::make_unique<KeyHudPanel>(*fake.platform.windows, &engine, m);
                        shown = made.get();
                        return made;
                    }};
    keys.setActive(true);
    EXPECT_FALSE(shown) << "the capsule's window is made when the first key shows, not before";
    const auto pass = [&](double seconds) {
        const int frames = int(std::lround(seconds * 1000));
        fake.scheduler->advance(seconds);
        animations.step(frames);
        QCoreApplication::processEvents();
    };
    const auto capsuleOf = [](KeyHudPanel& p) -> QQuickItem* {
        for (QQuickItem* item : p.rootObject()->findChild<QQuickItem*>("stage")->childItems())
            if (item->property("shown").toBool())
                return item;
        return nullptr;
    };

    // Each letter as a capsule of its own shows it once it has come in.
    const std::uint8_t letters[] = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39, 40};
    std::map<std::uint8_t, QImage> alone;
    for (const std::uint8_t code : letters) {
        KeyModel m;
        KeyHudPanel p{*fake.platform.windows, &engine, m};
        p.orderFront();
        m.setCombo(Combo{{Keystrokes::names().at(code)}, std::nullopt, 1});
        // Until it is at rest, drawn as it is: the animation timer starts on a later turn of the event
        // loop.
        const auto atRest = [&] { return capsuleOf(p) && !picture(capsuleOf(p))->isVisible(); };
        for (int frame = 0; frame < 600 && !atRest(); ++frame) {
            QCoreApplication::processEvents();
            animations.step(16);
        }
        ASSERT_TRUE(atRest());
        alone[code] = p.grabWindow().convertToFormat(QImage::Format_ARGB32);
    }

    const int rate = 20;
    for (int i = 0; i < 10 * rate; ++i) {
        const std::uint8_t code = letters[std::size_t(i) % std::size(letters)];
        fake.keyMonitor->hold(code);
        pass(0.025);
        fake.keyMonitor->release(code);
        if (i % rate == rate - 1) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(shown && shown->isVisible());
            EXPECT_EQ(shown->alpha(), 1.0);
            QQuickItem* capsule = capsuleOf(*shown);
            ASSERT_TRUE(capsule);
            EXPECT_FALSE(picture(capsule)->isVisible()) << "at rest, not on its way in";
            const QImage seen = shown->grabWindow().convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(seen, alone[code]);
        }
        pass(1.0 / rate - 0.025);
    }
    pass(Keystrokes::hideDelay - 1.0 / rate - 0.01);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->alpha(), 1.0);
    pass(0.01 + Keystrokes::fadeDuration + 0.01);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(keys.model.present());
}

TEST(KeyHudPanel, ClickThroughAboveTheOverlaysAndPlacedInXPixels)
{
    FakePlatform fake;
    Settings s(*fake.defaults, *fake.loginItem);
    ViewEngine engine(s, *fake.appearance);
    KeyModel model;
    KeyHudPanel panel(*fake.platform.windows, &engine, model);
    EXPECT_TRUE(panel.flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(panel.canBecomeKey());
    EXPECT_TRUE(fake.platform.windows->isOwnWindow(std::uint32_t(panel.winId())));

    const QRect primary(0, 0, 1920, 1080);
    EXPECT_EQ(KeyHudPanel::toX({510, 70, 900, 160}, primary), QRect(510, 850, 900, 160));
    EXPECT_EQ(KeyHudPanel::toX({1920 + 190, -200 + 70, 900, 160}, primary), QRect(2110, 1050, 900, 160))
        << "a screen that reaches below the primary one";
}
