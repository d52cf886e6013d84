// The notice: its timeline on the fake clock, where it goes, and its view offscreen.

#include "TextFixture.h"

#include "settings/Font_.h"
#include "support/QuickRest.h"
#include "ui/Panels.h"
#include "ui/ViewEngine.h"

#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace brixol;

namespace {

using Notice = TextFixture;

TEST_F(Notice, ASecondNoticeReplacesTheFirstAndRestartsTheTime)
{
    tools.show("command", "أول");
    EXPECT_TRUE(tools.noticePanelIn()) << "placed before the content is published";
    EXPECT_FALSE(tools.notice().present());
    fp.scheduler->runPending();
    ASSERT_TRUE(tools.notice().present());
    const QUuid first = tools.notice().notice()->id;

    fp.scheduler->advance(1.0);
    tools.show("translate", "ثانٍ", "sub");
    fp.scheduler->runPending();
    ASSERT_TRUE(tools.notice().present());
    EXPECT_EQ(tools.notice().notice()->title, "ثانٍ");
    EXPECT_NE(tools.notice().notice()->id, first);

    fp.scheduler->advance(2.19);
    EXPECT_TRUE(tools.notice().present()) << "the first one's hide is void";
    fp.scheduler->advance(0.02);
    EXPECT_FALSE(tools.notice().present()) << "2.2 s after the second";
    EXPECT_TRUE(tools.noticePanelIn()) << "the capsule is leaving";
    fp.scheduler->advance(0.46);
    EXPECT_FALSE(tools.noticePanelIn());
}

TEST_F(Notice, ANoticeDuringClearingKeepsThePanelIn)
{
    tools.show("command", "أول");
    fp.scheduler->advance(2.3); // hidden at 2.2, ordered out at 2.65 unless...
    EXPECT_FALSE(tools.notice().present());
    tools.show("command", "ثانٍ");
    fp.scheduler->advance(0.3);
    EXPECT_TRUE(tools.notice().present());
    EXPECT_TRUE(tools.noticePanelIn());
    fp.scheduler->advance(2.0);
    EXPECT_TRUE(tools.noticePanelIn());
    fp.scheduler->advance(0.5);
    EXPECT_FALSE(tools.noticePanelIn());
}

TEST_F(Notice, PlacedAtTheBottomCentreOfTheScreenUnderThePointer)
{
    struct Case {
        const char* name;
        QList<ScreenInfo> screens;
        Point pointer;
        std::optional<Rect> frame;
    };
    const ScreenInfo primary{"p", QRectF(0, 0, 1920, 1080), 1, QRectF(0, 40, 1920, 1016)};
    const ScreenInfo left{"l", QRectF(-1280, 0, 1280, 1024), 1, {}};
    const ScreenInfo below{"b", QRectF(0, -900, 1600, 900), 1, QRectF(100, -900, 1500, 900)};
    const Case cases[] = {
        {"primary, visible frame above a dock", {primary, left, below}, {300, 300}, Rect{720, 50, 480, 130}},
        {"a screen left of the primary", {primary, left, below}, {-10, 500}, Rect{-640 - 240, 10, 480, 130}},
        {"a screen below the primary", {primary, left, below}, {10, -10}, Rect{850 - 240, -890, 480, 130}},
        {"pointer on no screen: the main one", {left, primary}, {5000, 5000}, Rect{720, 50, 480, 130}},
        {"no screen at all", {}, {0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = TextTools::placeNotice(c.screens, c.pointer);
        ASSERT_EQ(got.has_value(), c.frame.has_value()) << c.name;
        if (got) {
            EXPECT_DOUBLE_EQ(got->x, c.frame->x) << c.name;
            EXPECT_DOUBLE_EQ(got->y, c.frame->y) << c.name;
            EXPECT_DOUBLE_EQ(got->width, 480) << c.name;
            EXPECT_DOUBLE_EQ(got->height, 130) << c.name;
        }
    }

    fp.screens->list = {primary, left};
    fp.input->state.pointer = {-10, 500};
    tools.show("command", "x");
    EXPECT_DOUBLE_EQ(tools.noticeFrame().x, -880);
    fp.screens->list = {};
    tools.show("command", "y");
    fp.scheduler->runPending();
    EXPECT_EQ(tools.notice().notice()->title, "x") << "no screen, no notice";
}

TEST(NoticeText, RecognisedLinesBecomeOneSubtitleLine)
{
    EXPECT_EQ(notices::textCopied("a\nb\nc").sub, "a b c");
}

struct NoticeView : ::testing::Test {
    static void SetUpTestSuite() { Font_::registerBundled(); }

    FakePlatform fp;
    Settings s{*fp.defaults, *fp.loginItem};
    ViewEngine engine{s, *fp.appearance};
    TextTools tools{fp.platform, &engine, {}};

    QQuickItem* root() { return tools.noticePanel()->rootObject(); }
    QQuickItem* capsule()
    {
        for (QQuickItem* item : root()->findChild<QQuickItem*>("stage")->childItems())
            if (!item->property("leaving").toBool())
                return item;
        return nullptr;
    }
    QQuickItem* part(const char* name) { return capsule()->findChild<QQuickItem*>(name); }
    QRectF inPanel(QQuickItem* item) { return item->mapRectToItem(root(), item->boundingRect()); }
    void showAndSettle(const QString& title, const QString& sub)
    {
        tools.show("doc.on.doc.fill", title, sub);
        fp.scheduler->runPending();
        ASSERT_TRUE(test::waitForRest(root())) << "the capsule never came to rest";
    }
};

TEST_F(NoticeView, ALongSubtitleIsOneElidedLineAndTheSymbolIsAtTheRight)
{
    ASSERT_EQ(tools.noticePanel()->status(), QQuickView::Ready);
    EXPECT_TRUE(tools.noticePanel()->flags() & Qt::WindowTransparentForInput) << "clicks go beneath";
    showAndSettle("نُسخ النص", QString("سطر طويل جداً ").repeated(40));
    ASSERT_TRUE(capsule());
    QQuickItem* sub = part("subtitle");
    QQuickItem* title = part("title");
    EXPECT_LE(sub->width(), 260.0);
    EXPECT_EQ(sub->property("lineCount").toInt(), 1);
    EXPECT_TRUE(sub->property("truncated").toBool());
    EXPECT_GT(inPanel(part("symbol")).left(), inPanel(title).right()) << "right to left";
    EXPECT_NEAR(inPanel(capsule()).center().x(), 240, 0.5);
    EXPECT_NEAR(inPanel(capsule()).center().y(), 65, 0.5);
    EXPECT_FALSE(tools.noticePanel()->isKey());
}

TEST_F(NoticeView, AnEnglishSubtitleSitsRightAndNoSubtitleShowsTheTitleAlone)
{
    showAndSettle("نُسخ النص", "Hello world");
    QQuickItem* sub = part("subtitle");
    QQuickItem* title = part("title");
    EXPECT_EQ(sub->property("text").toString(), "Hello world") << "shown as given";
    // Both texts end at the same right edge, beside the symbol.
    EXPECT_NEAR(inPanel(sub).right(), inPanel(title).right(), 0.5);
    const double textRight = inPanel(sub).left() + sub->property("contentWidth").toDouble();
    EXPECT_NEAR(textRight, inPanel(sub).right(), 1.0) << "the English text is aligned right";

    showAndSettle("حدّد نصاً أولاً", "");
    EXPECT_FALSE(part("subtitle")->isVisible());
    EXPECT_NEAR(inPanel(part("title")).center().y(), inPanel(capsule()).center().y(), 1.5);
}

// A Latin line keeps its left-to-right order inside the right-to-left capsule: its full stop is
// drawn at its right end (a small dot low on the line), against the right edge of the text.
TEST_F(NoticeView, LatinLinesKeepTheirOrderAndSitAtTheRightEdge)
{
    struct Case {
        const char* name;
        QString title;
        QString sub;
        const char* part;
    };
    const Case cases[] = {
        {"an English title", "Second line.", "", "title"},
        {"an English subtitle under an Arabic title", "نُسخ النص", "Second line with more words here.", "subtitle"},
    };
    for (const Case& c : cases) {
        showAndSettle(c.title, c.sub);
        QQuickItem* text = part(c.part);
        ASSERT_TRUE(text) << c.name;
        const QImage shot = tools.noticePanel()->grabWindow();
        const double dpr = shot.devicePixelRatio();
        const QRect box = QRectF(inPanel(text).topLeft() * dpr, inPanel(text).size() * dpr).toAlignedRect();
        const int ground = qGray(shot.pixel(box.left(), box.top()));
        auto ink = [&](int x, int y) { return std::abs(qGray(shot.pixel(x, y)) - ground) > 70; };

        // The columns with ink, and their vertical extent.
        int top = box.bottom(), bottom = box.top();
        std::vector<int> columns;
        for (int x = box.left(); x <= box.right(); ++x) {
            bool any = false;
            for (int y = box.top(); y <= box.bottom(); ++y)
                if (ink(x, y)) {
                    any = true;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            if (any)
                columns.push_back(x);
        }
        ASSERT_FALSE(columns.empty()) << c.name;
        EXPECT_NEAR(columns.back(), box.right(), 2 * dpr) << c.name << ": aligned right";

        // The rightmost glyph: the run of ink columns after the last blank one.
        std::size_t first = columns.size() - 1;
        while (first > 0 && columns[first - 1] == columns[first] - 1)
            --first;
        int glyphTop = box.bottom();
        for (std::size_t i = first; i < columns.size(); ++i)
            for (int y = box.top(); y <= box.bottom(); ++y)
                if (ink(columns[i], y)) {
                    glyphTop = std::min(glyphTop, y);
                    break;
                }
        EXPECT_LE(columns.back() - columns[first], 4 * dpr) << c.name << ": a narrow glyph ends the line";
        EXPECT_GT(glyphTop, top + (bottom - top) / 2) << c.name << ": the full stop, low on the line, ends it";
    }
}

} // namespace
