// The stage's view offscreen in its real window, with the real measurer: the card hugs a word,
// a long text is shrunk into the card's bounds, the direction comes from the text, and a click
// on the backdrop closes it.

#include "platform/fake/Fakes.h"
#include "settings/Font_.h"
#include "stage/CardMeasurer.h"
#include "stage/StagePanel.h"
#include "support/QuickRest.h"
#include "ui/ViewEngine.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

class NoCopier final : public SelectionCopier {
public:
    bool trusted() override { return true; }
    bool busy() const override { return false; }
    void copy(std::function<void(const Result&)>) override {}
};

struct StageView : ::testing::Test {
    static void SetUpTestSuite() { Font_::registerBundled(); }

    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    ViewEngine engine{s, *fake.appearance};
    NoCopier copier;
    CardMeasurer measurer;
    StagePanel* panel = nullptr;
    Stage stage{fake.platform,
                copier,
                measurer,
                [this](StageModel& m, Stage& c) {
                    auto p = std::make_unique<StagePanel>(*fake.platform.windows, &engine, m, c);
                    panel = p.get();
                    return p;
                },
                {}};

    void SetUp() override { ASSERT_EQ(panel, nullptr) << "the card's window is made when it first shows, not before"; }
    void showText(const QString& text)
    {
        stage.show(text);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->status(), QQuickView::Ready) << panel->errors().value(0).toString().toStdString();
        fake.scheduler->runPending();
        ASSERT_TRUE(test::waitForRest(panel->rootObject())) << "the card never came to rest";
    }
    QQuickItem* item(const char* name) { return panel->rootObject()->findChild<QQuickItem*>(name); }
};

} // namespace

TEST_F(StageView, TheCardHugsAWordAndShrinksAParagraphIntoItsBounds)
{
    showText("كلمة");
    EXPECT_EQ(stage.model().fontSize(), 88);
    QQuickItem* card = item("card");
    EXPECT_LT(card->width(), 0.3 * 1920) << "a short text gets a small card";
    EXPECT_NEAR(item("backdrop")->opacity(), 0.4, 1e-6);
    EXPECT_EQ(item("backdrop")->size(), QSizeF(1920, 1080));

    QString paragraph;
    for (int i = 0; i < 30; ++i)
        paragraph += "جملة طويلة ";
    showText(paragraph.trimmed());
    EXPECT_LT(stage.model().fontSize(), 88);
    EXPECT_GE(stage.model().fontSize(), 22);
    EXPECT_LE(card->width(), 0.74 * 1920 + 0.5);
    EXPECT_LE(card->height(), 0.66 * 1080 + 0.5);
    QQuickItem* text = item("cardText");
    EXPECT_LE(text->property("contentHeight").toDouble(), card->height()) << "the text stays on the card";
}

TEST_F(StageView, DirectionComesFromTheTextNotItsFirstLetter)
{
    showText("Hello مرحبا");
    EXPECT_TRUE(stage.model().rightToLeft());
    EXPECT_EQ(item("cardText")->property("text").toString(), QString(QChar(0x200F)) + "Hello مرحبا");
    EXPECT_EQ(stage.model().plainText(), "Hello مرحبا") << "the text itself carries no mark";
    showText("Hello world");
    EXPECT_FALSE(stage.model().rightToLeft());
    EXPECT_EQ(item("cardText")->property("text").toString(), QString(QChar(0x200E)) + "Hello world");
}

TEST_F(StageView, AClickOnTheBackdropCloses)
{
    showText("نص");
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_FALSE(stage.model().present());
    showText("نص");
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(960, 540));
    EXPECT_FALSE(stage.model().present()) << "and one on the card";
}
