// The translation card over a fake translator: direction, placement, closing, copy and replace.

#include "TextFixture.h"

#include "settings/Font_.h"
#include "support/QuickRest.h"
#include "ui/Panels.h"
#include "ui/ViewEngine.h"

#include <QQuickItem>
#include <QTest>

using namespace brixol;

namespace {

struct Card : TextFixture {
    Card()
    {
        fp.screens->list = {{"p", QRectF(0, 0, 1920, 1080), 1, QRectF(0, 40, 1920, 1016)}};
        fp.input->state.pointer = {900, 700};
    }
    void open(const QString& selection)
    {
        copies(selection);
        tools.translate();
        fp.scheduler->advance(0.5);
    }
};

TEST_F(Card, AnArabicSelectionIsTranslatedIntoEnglish)
{
    open("مرحبا بالعالم");
    EXPECT_TRUE(tools.cardIn());
    EXPECT_FALSE(tools.tmodel().toArabic());
    EXPECT_EQ(tools.tmodel().label(), "ترجمة إلى الإنجليزية");
    EXPECT_TRUE(tools.tmodel().shown());
    ASSERT_EQ(fp.translator->requests.size(), 1u);
    EXPECT_EQ(fp.translator->requests[0].text, "مرحبا بالعالم");
    EXPECT_EQ(fp.translator->requests[0].source, "ar");
    EXPECT_EQ(fp.translator->requests[0].target, "en");
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's")) << "the clipboard is given back at once";
    fp.translator->finish(0, "Hello, world");
    EXPECT_EQ(tools.tmodel().result(), QString("Hello, world"));

    open("Good morning");
    EXPECT_TRUE(tools.tmodel().toArabic());
    EXPECT_EQ(tools.tmodel().label(), "ترجمة إلى العربية");
    EXPECT_FALSE(tools.tmodel().result()) << "a new text clears the last result";
    fp.translator->finish(0, "stale");
    EXPECT_FALSE(tools.tmodel().result()) << "an answer for the earlier text is dropped";
}

TEST_F(Card, NoEngineShowsTheFailureAndNoTextShowsTheNotice)
{
    fp.translator->answer = Translator::Availability::unsupported;
    open("Good morning");
    EXPECT_EQ(tools.tmodel().error(),
              QString("تعذّرت الترجمة: لا يتوفر على هذا النظام محرك ترجمة بين العربية والإنجليزية."));
    EXPECT_TRUE(fp.translator->requests.empty());
    tools.closeTranslation();
    fp.scheduler->advance(1);

    fp.clipboard->offerText("  \n ");
    copies(std::nullopt);
    tools.translate();
    fp.scheduler->advance(0.5);
    EXPECT_FALSE(tools.cardIn());
    ASSERT_TRUE(tools.notice().present());
    EXPECT_EQ(tools.notice().notice()->title, "حدّد نصاً أولاً");
}

TEST_F(Card, PlacedBelowThePointerAndKeptOnTheScreen)
{
    const QList<ScreenInfo> screens{{"p", QRectF(0, 0, 1920, 1080), 1, QRectF(0, 40, 1920, 1016)},
                                    {"l", QRectF(-1280, 0, 1280, 1024), 1, {}}};
    struct Case {
        const char* name;
        Point pointer;
        Rect frame;
    };
    const Case cases[] = {
        {"the middle", {900, 700}, {680, 316, 440, 380}},
        {"near the left edge", {50, 700}, {-20, 316, 440, 380}},
        {"near the right edge", {1910, 700}, {1500, 316, 440, 380}},
        {"near the bottom: above the pointer", {900, 300}, {680, 284, 440, 380}},
        {"on the screen to the left", {-1270, 500}, {-1300, 116, 440, 380}},
    };
    for (const Case& c : cases) {
        const auto got = TextTools::placeCard(screens, c.pointer);
        ASSERT_TRUE(got) << c.name;
        EXPECT_DOUBLE_EQ(got->x, c.frame.x) << c.name;
        EXPECT_DOUBLE_EQ(got->y, c.frame.y) << c.name;
    }
    EXPECT_FALSE(TextTools::placeCard({}, {0, 0}));
}

TEST_F(Card, EscAndAPressOutsideCloseItAndAPressInsideDoesNot)
{
    open("Good morning");
    ASSERT_TRUE(fp.buttonWatch->watching());
    const Rect f = tools.cardFrame();
    fp.input->state.pointer = {f.midX(), f.maxY() - 60}; // on the card
    fp.buttonWatch->press(ButtonWatch::left);
    fp.buttonWatch->press(ButtonWatch::middle);
    fp.scheduler->advance(0.5);
    EXPECT_TRUE(tools.tmodel().shown());
    fp.input->state.pointer = {f.x - 50, f.midY()}; // beside it
    fp.buttonWatch->press(ButtonWatch::right);
    EXPECT_FALSE(tools.tmodel().shown());
    EXPECT_FALSE(fp.buttonWatch->watching());
    EXPECT_TRUE(tools.cardIn()) << "fading";
    fp.scheduler->advance(0.21);
    EXPECT_FALSE(tools.cardIn());

    fp.input->state.pointer = {900, 700};
    open("Good morning");
    EXPECT_FALSE(tools.cardKey(Qt::Key_A));
    EXPECT_TRUE(tools.cardIn());
    EXPECT_TRUE(tools.cardKey(Qt::Key_Escape));
    EXPECT_FALSE(tools.tmodel().shown());
    // Opened again before it has gone: it stays.
    open("Good evening");
    fp.scheduler->advance(0.3);
    EXPECT_TRUE(tools.cardIn());
}

TEST_F(Card, CopyPutsTheResultOnTheClipboardForTheUser)
{
    open("Good morning");
    tools.copyTranslation(); // no result yet: nothing
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
    fp.translator->finish(0, "صباح الخير");
    pauses.clear();
    tools.copyTranslation();
    EXPECT_EQ(fp.clipboard->content.text, QString("صباح الخير"));
    EXPECT_TRUE(pauses.empty()) << "the box records it";
    EXPECT_FALSE(tools.tmodel().shown());
    fp.scheduler->runPending();
    EXPECT_EQ(tools.notice().notice()->title, "نُسخت الترجمة");
}

TEST_F(Card, ReplacePastesIntoTheWindowActiveAtOpening)
{
    open("Good morning");
    fp.translator->finish(0, "صباح الخير");
    EXPECT_EQ(tools.cardWindow(), editor);
    fp.activeWindow->active = 99; // something else got the focus meanwhile
    fp.keyPoster->posted.clear();
    std::optional<ActiveWindow::Id> pastedInto;
    fp.keyPoster->onPost = [&](const KeyStroke& k) {
        if (k.keysym == 'v')
            pastedInto = fp.activeWindow->active;
    };
    tools.replaceTranslation();
    EXPECT_FALSE(tools.tmodel().shown());
    EXPECT_EQ(fp.activeWindow->activated, std::vector<ActiveWindow::Id>{editor});
    fp.scheduler->advance(0.11);
    EXPECT_TRUE(fp.keyPoster->posted.empty());
    fp.scheduler->advance(0.02);
    EXPECT_EQ(pastedInto, editor);
    EXPECT_EQ(fp.clipboard->content.text, QString("صباح الخير"));
    fp.scheduler->advance(0.41);
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
}

struct CardView : ::testing::Test {
    static void SetUpTestSuite() { Font_::registerBundled(); }

    FakePlatform fp;
    Settings s{*fp.defaults, *fp.loginItem};
    ViewEngine engine{s, *fp.appearance};
    TextTools tools{fp.platform, &engine, {}};

    QQuickItem* part(const char* name) { return tools.translationPanel()->rootObject()->findChild<QQuickItem*>(name); }
};

TEST_F(CardView, AnEnglishResultIsLaidOutLeftToRightUnderAnArabicLabel)
{
    ASSERT_EQ(tools.translationPanel()->status(), QQuickView::Ready)
        << tools.translationPanel()->errors().value(0).toString().toStdString();
    fp.input->state.pointer = {900, 700};
    tools.present("مرحبا");
    fp.scheduler->runPending();
    EXPECT_TRUE(part("waiting")->isVisible());
    fp.translator->finish(0, "Hello");
    ASSERT_TRUE(test::waitForRest(tools.translationPanel()->rootObject()));
    EXPECT_EQ(part("label")->property("text").toString(), "ترجمة إلى الإنجليزية");
    EXPECT_EQ(part("result")->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    EXPECT_TRUE(part("actions")->isVisible());
    EXPECT_NEAR(part("card")->opacity(), 1.0, 1e-6);
    // A picture to look at, when asked for.
    if (const QString dir = qEnvironmentVariable("BRIXOL_SHOTS"); !dir.isEmpty())
        tools.translationPanel()->grabWindow().save(dir + "/translation-card.png");

    tools.present("Hello there");
    fp.translator->finish(1, "أهلاً");
    EXPECT_EQ(part("result")->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
    EXPECT_EQ(part("label")->property("text").toString(), "ترجمة إلى العربية");

    fp.translator->answer = Translator::Availability::unsupported;
    tools.present("Hi");
    EXPECT_TRUE(part("error")->isVisible());
    EXPECT_FALSE(part("actions")->isVisible());
}

} // namespace
