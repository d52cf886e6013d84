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
        ASSERT_EQ(panel->status(), QQuickView::Ready) << panel->errors().value(0).toString().toStdString();
        prompter->show();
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
    panel->edit(PrompterSurface::Edit::Copy);
    QGuiApplication::clipboard()->setText("ملصق");
    panel->edit(PrompterSurface::Edit::Paste);
    EXPECT_EQ(s.prompterText(), "ملصق") << "the paste replaced the selection and reached the settings at once";
}
