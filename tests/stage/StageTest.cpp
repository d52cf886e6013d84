// The stage's rules with fakes: the copy and its outcomes, the limit, the fit over a fake
// measurer, and the order in which the keyboard, the window and a new copy are handled.

#include "stage/Stage.h"
#include "platform/fake/Fakes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brixol;

namespace {

// Every character 0.6 × size wide; lines of size + 16.
class FakeMeasurer final : public TextMeasurer {
public:
    Size measure(const QString& text, double size, double width) const override
    {
        ++calls;
        const double total = 0.6 * size * double(text.size());
        const double lines = std::max(1.0, std::ceil(total / width));
        return {std::min(total, width), lines * (size + 16)};
    }
    mutable int calls = 0;
};

struct Log {
    std::vector<std::string> events;
};

class FakeStageSurface final : public StageSurface {
public:
    explicit FakeStageSurface(Log& log) : log_(log) {}
    void setFrame(const Rect& f) override { frame = f; }
    void orderFront() override
    {
        visible = true;
        log_.events.push_back("front");
    }
    void orderOut() override
    {
        visible = false;
        log_.events.push_back("out");
    }
    bool isVisible() const override { return visible; }
    void makeKey() override
    {
        key = true;
        log_.events.push_back("grab");
    }
    void resignKey() override
    {
        if (key)
            log_.events.push_back("release");
        key = false;
    }
    bool isKey() const override { return key; }

    Rect frame;
    bool visible = false;
    bool key = false;

private:
    Log& log_;
};

class FakeCopier final : public SelectionCopier {
public:
    explicit FakeCopier(Log& log) : log_(log) {}
    bool trusted() override { return isTrusted; }
    bool busy() const override { return bool(pending); }
    void copy(std::function<void(const Result&)> done) override
    {
        ++copies;
        log_.events.push_back("copy");
        pending = std::move(done);
    }
    void finish(std::optional<QString> selection, std::optional<QString> clipboardText)
    {
        auto done = std::exchange(pending, {});
        done(Result{std::move(selection), std::move(clipboardText)});
    }

    bool isTrusted = true;
    int copies = 0;
    std::function<void(const Result&)> pending;

private:
    Log& log_;
};

struct StageTest : ::testing::Test {
    FakePlatform fake;
    Log log;
    FakeCopier copier{log};
    FakeMeasurer measurer;
    FakeStageSurface* panel = nullptr;
    int panelsMade = 0;
    struct Notice {
        QString symbol, title, subtitle;
    };
    std::vector<Notice> notices;
    Stage stage{fake.platform, copier, measurer,
                [this](StageModel&, Stage&) {
                    ++panelsMade;
                    auto p = std::make_unique<FakeStageSurface>(log);
                    panel = p.get();
                    return p;
                },
                [this](const QString& s, const QString& t, const QString& sub) {
                    notices.push_back({s, t, sub});
                }};

    std::optional<QString> shown() const { return const_cast<Stage&>(stage).model().text(); }
    void copyGives(std::optional<QString> selection, std::optional<QString> clipboardText)
    {
        stage.toggle();
        ASSERT_TRUE(copier.busy());
        copier.finish(std::move(selection), std::move(clipboardText));
        fake.scheduler->runPending();
    }
};

} // namespace

TEST_F(StageTest, WhatGoesOnStageAfterTheCopy)
{
    struct Case {
        const char* name;
        std::optional<QString> selection, clipboard;
        std::optional<QString> staged; // none: the notice instead
    };
    const Case cases[] = {
        {"a selected sentence", "  Hello مرحبا\n", "old", "Hello مرحبا"},
        {"nothing selected, text on the clipboard", std::nullopt, " from the clipboard ", "from the clipboard"},
        {"nothing selected, an image on the clipboard", std::nullopt, std::nullopt, std::nullopt},
        {"white space selected: no fallback to the clipboard", QString(" \n\t\u00A0\u2003"), "clip", std::nullopt},
        {"an empty selection counts as none", QString(""), "clip", "clip"},
    };
    for (const Case& c : cases) {
        notices.clear();
        copyGives(c.selection, c.clipboard);
        EXPECT_EQ(shown(), c.staged) << c.name;
        if (c.staged) {
            EXPECT_TRUE(notices.empty()) << c.name;
            stage.hide();
        } else {
            ASSERT_EQ(notices.size(), 1u) << c.name;
            EXPECT_EQ(notices[0].symbol, "textformat.size.larger");
            EXPECT_EQ(notices[0].title, "حدّد جملة أولاً");
            EXPECT_EQ(notices[0].subtitle, "");
        }
        fake.scheduler->advance(1);
    }
}

TEST_F(StageTest, ASecondCallDuringTheCopyIsIgnoredAndToggleWhileShownCopiesNothing)
{
    stage.toggle();
    stage.toggle();
    EXPECT_EQ(copier.copies, 1);
    copier.finish("word", std::nullopt);
    fake.scheduler->runPending();
    ASSERT_EQ(shown(), "word");

    stage.toggle();
    EXPECT_EQ(copier.copies, 1);
    EXPECT_EQ(shown(), std::nullopt);

    copier.isTrusted = false;
    stage.toggle();
    EXPECT_EQ(copier.copies, 1) << "without synthetic keys nothing happens";
}

TEST_F(StageTest, AThousandCharactersWithHarakatGiveTheFirstFourHundredGraphemes)
{
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += QString::fromUtf8(i % 2 ? "بَ" : "تُّ"); // a letter with one or two marks: one grapheme
    copyGives("\n  " + text + "  ", std::nullopt);
    ASSERT_TRUE(shown());
    EXPECT_EQ(*shown(), text.left(200 * 2 + 200 * 3));
    EXPECT_EQ(stageText(text), text.left(1000));
    EXPECT_EQ(stageText(QString(500, 'a')).size(), 400);
    EXPECT_EQ(stageText("  short  "), "short");
    EXPECT_EQ(stageText("  \n "), "");
}

TEST_F(StageTest, TheKeyboardIsReleasedBeforeTheWindowGoesAndBeforeANewCopy)
{
    copyGives("one", std::nullopt);
    ASSERT_TRUE(panel->key);
    log.events.clear();
    stage.hide();
    fake.scheduler->advance(1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"release", "out"}));

    // A quick second toggle while closing: the keyboard is already free when the copy starts.
    copyGives("two", std::nullopt);
    log.events.clear();
    stage.toggle(); // closes
    stage.toggle(); // copies again at once
    EXPECT_EQ(log.events, (std::vector<std::string>{"release", "copy"}));
}

TEST_F(StageTest, OneWindowReusedAndALaterShowingNeverHiddenByAnEarlierClose)
{
    copyGives("one", std::nullopt);
    stage.hide();
    fake.scheduler->advance(0.2);
    copyGives("two", std::nullopt); // within the 0.35 s of the first close
    fake.scheduler->advance(1);
    EXPECT_EQ(panelsMade, 1);
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(shown(), "two");

    stage.hide();
    fake.scheduler->advance(0.34);
    EXPECT_TRUE(panel->visible);
    fake.scheduler->advance(0.02);
    EXPECT_FALSE(panel->visible);
}

TEST_F(StageTest, EscAndSpaceCloseOtherKeysAreDropped)
{
    for (std::uint8_t closer : {Stage::escCode, Stage::spaceCode}) {
        copyGives("text", std::nullopt);
        EXPECT_TRUE(stage.key(38)) << "a letter is dropped while the stage shows";
        EXPECT_TRUE(shown());
        EXPECT_TRUE(stage.key(closer));
        EXPECT_FALSE(shown());
        EXPECT_FALSE(panel->key);
        EXPECT_FALSE(stage.key(38)) << "closed: keys are not ours";
        fake.scheduler->advance(1);
    }
}

TEST_F(StageTest, TheStageCoversTheScreenUnderThePointer)
{
    fake.screens->list = {{"a", QRectF(0, 0, 1920, 1080), 1}, {"b", QRectF(1920, 0, 1280, 1024), 1}};
    fake.input->state.pointer = {2000, 500};
    copyGives("x", std::nullopt);
    EXPECT_EQ(panel->frame.x, 1920);
    EXPECT_EQ(panel->frame.width, 1280);
    EXPECT_EQ(stage.screenSize(), (Size{1280, 1024}));
    stage.hide();
    fake.input->state.pointer = {-10, -10};
    copyGives("x", std::nullopt);
    EXPECT_EQ(panel->frame.x, 0) << "a pointer on no screen: the first";
}

TEST(StageFitTest, AWordAtTheLargestAParagraphShrunkATextCutAtTheSmallest)
{
    FakeMeasurer m;
    const Size screen{1920, 1080};
    const double boxW = 0.74 * 1920 - 112, boxH = 0.66 * 1080 - 88;

    const StageFit word = fitStage("Hi", screen, m);
    EXPECT_EQ(word.size, 88);
    EXPECT_EQ(word.text, "Hi");
    EXPECT_NEAR(word.card.width, 2 * 0.6 * 88 + 112, 1e-9) << "the card hugs a short text";
    EXPECT_NEAR(word.card.height, 104 + 88, 1e-9);

    const QString paragraph(300, 'p');
    const StageFit para = fitStage(paragraph, screen, m);
    EXPECT_GT(para.size, 22);
    EXPECT_LT(para.size, 88);
    EXPECT_LE(m.measure(paragraph, para.size, boxW).height, boxH);
    EXPECT_GT(m.measure(paragraph, para.size + 1, boxW).height, boxH) << "the largest size that fits";
    EXPECT_EQ(para.text, paragraph);
    EXPECT_NEAR(para.card.width, boxW + 112, 1e-9);
    EXPECT_LE(para.card.height, 0.66 * 1080);

    const QString book(5000, 'b');
    const StageFit cut = fitStage(book, screen, m);
    EXPECT_EQ(cut.size, 22);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026)));
    EXPECT_LE(m.measure(cut.text, 22, boxW).height, boxH);
    const QString longer = cut.text.chopped(1) + "b" + QChar(0x2026);
    EXPECT_GT(m.measure(longer, 22, boxW).height, boxH) << "the longest start that fits";
    EXPECT_TRUE(book.startsWith(cut.text.chopped(1)));
    EXPECT_LE(cut.card.width, 0.74 * 1920 + 1e-9);
    EXPECT_LE(cut.card.height, 0.66 * 1080 + 1e-9);
}
