// The teleprompter's card loaded offscreen in its real panel: the bar's elements and their order,
// the badge's honesty, the reader's direction and its measured height.

#include "platform/fake/Fakes.h"
#include "prompter/PrompterPanel.h"
#include "prompter/PrompterReader.h"
#include "settings/Font_.h"
#include "support/QuickRest.h"
#include "ui/ViewEngine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

struct PrompterView : ::testing::Test {
    static void SetUpTestSuite() { Font_::registerBundled(); }

    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    ViewEngine engine{s, *fake.appearance};
    FakeTickSource scrollTick;
    PrompterPanel* panel = nullptr;
    std::unique_ptr<Prompter> prompter;

    void SetUp() override
    {
        s.setPrompterText("");
        prompter = std::make_unique<Prompter>(fake.platform, s, scrollTick, [this](PrompterModel& m, Prompter& c) {
            auto p = std::make_unique<PrompterPanel>(*fake.platform.windows, &engine, *fake.inputRegion, m, c);
            panel = p.get();
            return p;
        });
        ASSERT_EQ(panel, nullptr) << "the panel is made when it first shows, not before";
        prompter->show();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->status(), QQuickView::Ready) << panel->errors().value(0).toString().toStdString();
        fake.scheduler->runPending();
        ASSERT_TRUE(test::waitForRest(panel->rootObject())) << "the card never came in";
    }

    QQuickItem* item(const char* name) { return panel->rootObject()->findChild<QQuickItem*>(name); }
    PrompterReader* reader() { return panel->rootObject()->findChild<PrompterReader*>("reader"); }
    QRectF inPanel(QQuickItem* i) { return i->mapRectToItem(panel->rootObject(), i->boundingRect()); }

    // Every text shown anywhere in the view.
    QStringList texts()
    {
        QStringList out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            const QVariant t = i->property("text");
            if (t.isValid())
                out << t.toString();
            for (QQuickItem* child : i->childItems())
                walk(child);
        };
        walk(panel->rootObject());
        return out;
    }
};

} // namespace

TEST_F(PrompterView, TheBarHoldsItsElementsFromRightToLeft)
{
    const char* order[] = {"playPause", "restart", "slower", "speedReadout", "faster",
                           "smaller",   "larger",  "badge",  "editDone",     "close"};
    double right = 1e9;
    for (const char* name : order) {
        QQuickItem* i = item(name);
        ASSERT_TRUE(i) << name;
        const QRectF r = inPanel(i);
        EXPECT_LE(r.right(), right + 0.5) << name << " lies left of the one before";
        right = r.left();
    }
    EXPECT_NEAR(inPanel(item("playPause")).right(), 30 + 660 - 12, 1);
    EXPECT_NEAR(inPanel(item("close")).left(), 30 + 12, 1);
    EXPECT_EQ(inPanel(item("card")), QRectF(30, 30, 660, 230));
    EXPECT_EQ(item("speedReadout")->property("text").toString(), "40");
    s.setPrompterSpeed(500);
    EXPECT_EQ(item("speedReadout")->property("text").toString(), "220");
    // Only the card takes clicks.
    EXPECT_EQ(fake.inputRegion->regions[panel], QRegion(30, 30, 660, 230));
}

TEST_F(PrompterView, WithoutAPromiseFromTheDesktopTheCardNeverSaysTheAudienceCannotSeeIt)
{
    EXPECT_FALSE(texts().contains("لا يراه الحضور"));
    EXPECT_EQ(item("badgeText")->property("text").toString(), "يظهر عند مشاركة الشاشة");
}

TEST_F(PrompterView, TheReaderLaysOutMixedTextRightToLeftAndReportsItsHeight)
{
    prompter->model().setEditing(false);
    PrompterReader* r = reader();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->textDirection(), Qt::RightToLeft) << "the placeholder";

    s.setPrompterText("Hello مرحبا");
    EXPECT_EQ(r->textDirection(), Qt::RightToLeft);
    s.setPrompterText("Hello world");
    EXPECT_EQ(r->textDirection(), Qt::LeftToRight);

    // Mixed text: the Latin word that comes first in memory stands at the right end.
    s.setPrompterText("Hello مرحبا");
    EXPECT_GT(r->cursorX(0), r->cursorX(int(QString("Hello مرحبا").size())));

    const double oneLine = prompter->model().contentHeight();
    EXPECT_GT(oneLine, 0);
    s.setPrompterSize(60);
    EXPECT_GT(prompter->model().contentHeight(), oneLine) << "a larger size measures taller";
    QString many;
    for (int i = 0; i < 40; ++i)
        many += "سطر طويل من النص ";
    s.setPrompterText(many);
    const double tall = prompter->model().contentHeight();
    prompter->model().setEditing(true);
    s.setPrompterText(many + many);
    EXPECT_GT(prompter->model().contentHeight(), tall) << "measured while the editor shows";
}

TEST_F(PrompterView, TheEditorTakesTheCommandsTheKeysAskFor)
{
    s.setPrompterText("نص أول");
    prompter->model().setEditing(true);
    ASSERT_TRUE(test::waitForRest(panel->rootObject()));
    QQuickItem* editor = item("editor");
    ASSERT_TRUE(editor);
    panel->edit(PrompterSurface::Edit::SelectAll);
    EXPECT_EQ(editor->property("selectedText").toString(), "نص أول");
    panel->edit(PrompterSurface::Edit::Cut);
    EXPECT_EQ(s.prompterText(), "") << "the cut reached the settings at once";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "نص أول");
}

TEST_F(PrompterView, APasteKeyInsertsTheClipboardsAnswerAtTheCaretAsOneStepOfUndo)
{
    prompter->model().setEditing(true);
    ASSERT_TRUE(test::waitForRest(panel->rootObject()));
    QQuickItem* editor = item("editor");
    ASSERT_TRUE(editor);
    const QString clip = "ملصق\nسطر <b>ثان</b>";
    fake.clipboard->offerText(clip);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int selectionStart, selectionEnd;
        QString script;
    } cases[] = {
        {"Ctrl+V over the whole text", Qt::Key_V, Qt::ControlModifier, 0, 6, "ملصق\nسطر <b>ثان</b>"},
        {"Shift+Insert at the caret", Qt::Key_Insert, Qt::ShiftModifier, 3, 3, "نص ملصق\nسطر <b>ثان</b>أول"},
        {"Ctrl+V over a word", Qt::Key_V, Qt::ControlModifier, 3, 6, "نص ملصق\nسطر <b>ثان</b>"},
    };
    for (const auto& c : cases) {
        s.setPrompterText("نص أول"); // the editor takes it, with no undo behind it
        QMetaObject::invokeMethod(editor, "select", Q_ARG(int, c.selectionStart), Q_ARG(int, c.selectionEnd));
        QTest::keyClick(panel, c.key, c.modifiers);
        ASSERT_EQ(fake.clipboard->pastes.size(), 1u) << c.name;
        EXPECT_EQ(fake.clipboard->pastes[0].from, Clipboard::Source::clipboard) << c.name;
        EXPECT_EQ(s.prompterText(), "نص أول") << c.name << ": the editor did not paste by itself";
        fake.clipboard->answerPastes();
        EXPECT_EQ(s.prompterText(), c.script) << c.name;
        EXPECT_EQ(editor->property("text").toString(), c.script) << c.name << ": as plain text";
        EXPECT_EQ(editor->property("cursorPosition").toInt(), c.selectionStart + clip.size())
            << c.name << ": after the paste";
        QMetaObject::invokeMethod(editor, "undo");
        EXPECT_EQ(s.prompterText(), "نص أول") << c.name << ": one undo takes the whole paste back";
    }
}

// Qt's editor builds the scene of the lines in view only for a long text it was given whole; a
// long text pasted or typed must get the same, or each frame builds the lines of all of it.
TEST_F(PrompterView, ALongTextPastedIntoTheEditorIsBuiltOnlyWhereItShows)
{
    prompter->model().setEditing(true);
    ASSERT_TRUE(test::waitForRest(panel->rootObject()));
    QQuickItem* editor = item("editor");
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->flags().testFlag(QQuickItem::ItemObservesViewport));
    fake.clipboard->offerText(QString("سطر من الحديث يقرؤه المقدّم.\n").repeated(2000));
    QTest::keyClick(panel, Qt::Key_V, Qt::ControlModifier);
    fake.clipboard->answerPastes();
    ASSERT_EQ(s.prompterText().size(), 58'000);
    EXPECT_TRUE(editor->flags().testFlag(QQuickItem::ItemObservesViewport)) << "after a long paste";
    QMetaObject::invokeMethod(editor, "selectAll");
    QTest::keyClick(panel, Qt::Key_Delete);
    ASSERT_EQ(s.prompterText(), "");
    EXPECT_FALSE(editor->flags().testFlag(QQuickItem::ItemObservesViewport)) << "once it is short again";
}

TEST_F(PrompterView, TheMiddleButtonPastesTheSelectionWhereItIsPressed)
{
    s.setPrompterText("أول ثان");
    prompter->model().setEditing(true);
    ASSERT_TRUE(test::waitForRest(panel->rootObject()));
    QQuickItem* editor = item("editor");
    ASSERT_TRUE(editor);
    fake.clipboard->offerText("غيره");
    fake.clipboard->selection = "مختار";
    QMetaObject::invokeMethod(editor, "select", Q_ARG(int, 0), Q_ARG(int, 3));
    QRectF caret;
    QMetaObject::invokeMethod(editor, "positionToRectangle", Q_RETURN_ARG(QRectF, caret), Q_ARG(int, 5));
    QTest::mouseClick(panel, Qt::MiddleButton, {}, editor->mapToScene(caret.center()).toPoint());
    ASSERT_EQ(fake.clipboard->pastes.size(), 1u);
    EXPECT_EQ(fake.clipboard->pastes[0].from, Clipboard::Source::selection);
    EXPECT_EQ(editor->property("cursorPosition").toInt(), 5) << "the caret went where the button was pressed";
    EXPECT_EQ(editor->property("selectedText").toString(), "");
    fake.clipboard->answerPastes();
    EXPECT_EQ(s.prompterText(), "أول ثمختاران");

    prompter->model().setEditing(false);
    ASSERT_TRUE(test::waitForRest(panel->rootObject()));
    QTest::mouseClick(panel, Qt::MiddleButton, {}, editor->mapToScene(caret.center()).toPoint());
    EXPECT_TRUE(fake.clipboard->pastes.empty()) << "the reader takes no paste";
}

namespace {

// A reader of the card's body, open.
std::unique_ptr<PrompterReader> openReader(const QString& text)
{
    auto r = std::make_unique<PrompterReader>();
    r->setSize(QSizeF(660, 190));
    r->setText(text);
    r->setLive(true);
    return r;
}

bool laidOutSoon(PrompterReader& r)
{
    for (int i = 0; i < 100'000 && !r.laidOut(); ++i)
        QCoreApplication::processEvents();
    return r.laidOut();
}

QString prose(int sentences, const QString& between)
{
    const QStringList words = QString("الحمد لله الذي علّم بالقلم علّم الإنسان ما لم يعلم").split(' ');
    QString out;
    for (int i = 0; i < sentences; ++i)
        out += words[i % words.size()] + words[(i * 7) % words.size()] + (i % 9 == 8 ? between : " ");
    return out;
}

} // namespace

TEST(PrompterReaderLayout, ALongParagraphLaidOutInStepsBreaksItsLinesAsAWholeLayoutWould)
{
    Font_::registerBundled();
    const struct {
        const char* name;
        QString paragraph;
        std::optional<QTextOption::WrapMode> whole; // how one layout of the whole would wrap it
    } cases[] = {
        {"prose", prose(2000, " "), QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"one word of 9,000 letters", QString(9000, QChar('x')), QTextOption::WrapAnywhere},
        // Broken anywhere only in the blocks that hold the run: no one layout to compare with.
        {"words and a long run", prose(300, " ") + QString(5000, QChar('x')) + prose(300, " "), std::nullopt},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.paragraph.size(), PrompterReader::blockLength * 2) << c.name;
        auto r = openReader(c.paragraph);
        ASSERT_TRUE(laidOutSoon(*r)) << c.name;
        const QStringList lines = r->lineTexts();
        EXPECT_EQ(lines.join(QString()), c.paragraph) << c.name << ": every letter once, in order";
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_GE(lines[i].size(), 3) << c.name << ": a stump of a line at " << i << " inside the paragraph";
        }
        if (!c.whole)
            continue;
        QTextLayout one(c.paragraph, Font_::head(30));
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(*c.whole);
        option.setTextDirection(r->textDirection());
        one.setTextOption(option);
        QStringList wholeLines;
        one.beginLayout();
        for (QTextLine line = one.createLine(); line.isValid(); line = one.createLine()) {
            line.setLineWidth(660 - 2 * PrompterReader::sideInset);
            wholeLines << c.paragraph.mid(line.textStart(), line.textLength());
        }
        one.endLayout();
        EXPECT_EQ(lines, wholeLines) << c.name;
    }
}

TEST(PrompterReaderLayout, AnEditLaysOutWhatAFreshReaderOfTheNewTextWould)
{
    Font_::registerBundled();
    const QString base = prose(600, "\n") + QString(6000, QChar('z')) + "\n" + prose(300, "\n");
    const qsizetype mid = base.size() / 3;
    const struct {
        const char* name;
        std::function<QString(QString)> edit;
    } cases[] = {
        {"a letter typed mid-paragraph", [&](QString t) { return t.insert(mid, QChar(u'ن')); }},
        {"a space typed mid-paragraph", [&](QString t) { return t.insert(mid, QChar(' ')); }},
        {"a line feed removed: two paragraphs join",
         [](QString t) { return t.remove(t.indexOf(QChar('\n'), t.size() / 2), 1); }},
        {"a line feed typed", [&](QString t) { return t.insert(mid, QChar('\n')); }},
        {"a letter typed into the long run",
         [](QString t) { return t.insert(t.indexOf(QChar('z')) + 3000, QChar(' ')); }},
        {"typed at the start", [](QString t) { return t.prepend("أ"); }},
        {"typed at the end", [](QString t) { return t.append("\nخاتمة"); }},
        {"a paste in the middle", [&](QString t) { return t.insert(mid, prose(400, "\n")); }},
        {"everything selected and deleted", [](QString) { return QString(); }},
        {"a script into an empty one", [&](QString) { return prose(500, "\n"); }},
        {"a Latin script: the direction turns", [](QString) { return QString("Hello world\nsecond line"); }},
    };
    for (const auto& c : cases) {
        const QString edited = c.edit(base);
        auto r = openReader(base);
        ASSERT_TRUE(laidOutSoon(*r)) << c.name;
        r->setText(edited);
        ASSERT_TRUE(laidOutSoon(*r)) << c.name;
        auto fresh = openReader(edited);
        ASSERT_TRUE(laidOutSoon(*fresh)) << c.name;
        EXPECT_EQ(r->lineTexts(), fresh->lineTexts()) << c.name;
        EXPECT_DOUBLE_EQ(r->contentHeight(), fresh->contentHeight()) << c.name;
        EXPECT_EQ(r->textDirection(), fresh->textDirection()) << c.name;
    }
}

TEST(PrompterReaderLayout, AClosedTeleprompterLaysOutNothingAndAnOpenOneDoesNotWaitForTheWhole)
{
    Font_::registerBundled();
    const QString big = prose(120'000, "\n"); // about a megabyte of prose
    PrompterReader r;
    r.setSize(QSizeF(660, 190));
    r.setText(big);
    EXPECT_TRUE(r.lineTexts().isEmpty()) << "nothing laid out while closed";
    EXPECT_GT(r.contentHeight(), 0) << "an estimate meanwhile";
    r.setLive(true);
    EXPECT_FALSE(r.laidOut()) << "the first step lays out what is in view, not the whole script";
    EXPECT_FALSE(r.lineTexts().isEmpty());
    EXPECT_TRUE(big.startsWith(r.lineTexts().first()));
    ASSERT_TRUE(laidOutSoon(r));
    const double measured = r.contentHeight();
    r.setText(big + "ز");
    EXPECT_TRUE(r.laidOut()) << "an edit lays out only its own paragraph, at once";
    EXPECT_GE(r.contentHeight(), measured);
}
