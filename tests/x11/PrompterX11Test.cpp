// The teleprompter's editor over the real selections of the private X server: its pastes are
// read off the main thread, so an owner that never answers cannot hold the program, and a
// willing owner's text lands where the presenter pasted it.

#include "platform/fake/Fakes.h"
#include "platform/linux/QtClipboard.h"
#include "prompter/PrompterPanel.h"
#include "settings/Font_.h"
#include "ui/ViewEngine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace brixol;

namespace {

// The offer helper owning a selection: with its text, or as an owner that never answers.
class Owner {
public:
    explicit Owner(const QStringList& args)
    {
        process_.start(BOX_CLIPBOARD_OFFER, args);
        while (process_.canReadLine() || process_.waitForReadyRead(30000))
            if (process_.readLine().trimmed() == "owner") {
                owns_ = true;
                break;
            }
    }
    ~Owner()
    {
        process_.kill();
        process_.waitForFinished();
    }
    bool owns() const { return owns_; }

private:
    QProcess process_;
    bool owns_ = false;
};

struct PrompterX11 : ::testing::Test {
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the private X server (scripts/xsession)";
        Font_::registerBundled();
        fake.platform.clipboard = std::make_unique<QtClipboard>();
        s.setPrompterText("أول ثان");
        prompter = std::make_unique<Prompter>(fake.platform, s, scrollTick, [this](PrompterModel& m, Prompter& c) {
            auto p = std::make_unique<PrompterPanel>(*fake.platform.windows, &engine, *fake.inputRegion, m, c);
            panel = p.get();
            return p;
        });
        prompter->show();
        fake.scheduler->runPending();
        prompter->editOrDone();
        editor = panel->rootObject()->findChild<QQuickItem*>("editor");
        ASSERT_TRUE(editor);
    }

    // Runs the event loop until `done` holds; false when it did not within 20 s.
    static bool until(const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    QPoint onPosition(int position)
    {
        QRectF caret;
        QMetaObject::invokeMethod(editor, "positionToRectangle", Q_RETURN_ARG(QRectF, caret), Q_ARG(int, position));
        return editor->mapToScene(caret.center()).toPoint();
    }

    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    ViewEngine engine{s, *fake.appearance};
    FakeTickSource scrollTick;
    PrompterPanel* panel = nullptr;
    std::unique_ptr<Prompter> prompter;
    QQuickItem* editor = nullptr;
};

} // namespace

TEST_F(PrompterX11, APasteNeverWaitsForTheOwnerAndLandsWhereThePresenterPasted)
{
    const struct {
        const char* name;
        QStringList owner;
        bool middle; // the middle button at position 5, else Ctrl+V at the caret (position 3)
        QString script;
    } cases[] = {
        {"Ctrl+V, an owner that never answers", {"--owner=silent"}, false, "أول ثان"},
        {"the middle button, an owner that never answers", {"--owner=silent", "--primary"}, true, "أول ثان"},
        {"Ctrl+V", {"ملصق"}, false, "أولملصق ثان"},
        {"the middle button", {"مختار", "--primary"}, true, "أول ثمختاران"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.setPrompterText("أول ثان");
        editor->setProperty("cursorPosition", 3);
        Owner owner(c.owner);
        ASSERT_TRUE(owner.owns());
        QElapsedTimer held;
        held.start();
        if (c.middle)
            QTest::mouseClick(panel, Qt::MiddleButton, {}, onPosition(5));
        else
            QTest::keyClick(panel, Qt::Key_V, Qt::ControlModifier);
        // Qt's own read would have waited here for five seconds.
        EXPECT_LT(held.elapsed(), 1000) << "the key or click waited for the owner";
        EXPECT_EQ(s.prompterText(), "أول ثان") << "nothing is read on the spot";
        if (c.script == "أول ثان")
            continue; // the read gives up on its own, later, and brings nothing
        ASSERT_TRUE(until([&] { return s.prompterText() != "أول ثان"; }));
        EXPECT_EQ(s.prompterText(), c.script);
        EXPECT_EQ(editor->property("text").toString(), c.script);
    }
}
