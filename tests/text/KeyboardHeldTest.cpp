// While another program holds the keyboard (a password prompt, a lock screen), no text tool sends
// it a single key: each says so with the notice and leaves the clipboard as it was.

#include "TextFixture.h"

#include "stage/ClipCopier.h"
#include "ui/KeyHolders.h"

#include <QWindow>

#include <algorithm>
#include <functional>

using namespace brixol;

namespace {

struct KeyboardHeld : TextFixture {
    KeyboardHeld()
    {
        fp.screens->list = {{"p", QRectF(0, 0, 1920, 1080), 1, QRectF(0, 40, 1920, 1016)}};
        fp.keyboardLayouts->load("us,ara");
        tools.fixer().build();
        copies(QString("lvpfh"));
        QObject::connect(&tools.notice(), &NoticeModel::noticeChanged, [this] {
            if (tools.notice().present())
                shown.push_back(tools.notice().notice()->title);
        });
    }
    bool told() const { return std::count(shown.begin(), shown.end(), notices::keyboardHeldElsewhere().title) > 0; }
    ClipCopier copier{tools, *fp.clipboard};
    std::vector<QString> shown; // the notices' titles, in order
};

} // namespace

TEST_F(KeyboardHeld, NoToolSendsAKeyAndEachSaysWhy)
{
    struct Case {
        const char* name;
        std::function<void(KeyboardHeld&)> run;
    };
    const Case cases[] = {
        {"layout correction", [](KeyboardHeld& t) { t.tools.fixer().run(); }},
        {"translation of the selection", [](KeyboardHeld& t) { t.tools.translate(); }},
        {"stage copy", [](KeyboardHeld& t) { t.copier.copy([](const SelectionCopier::Result&) {}); }},
        {"box paste", [](KeyboardHeld& t) { t.tools.pasteIntoFront(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fp.keyPoster->posted.clear();
        fp.keyPoster->grabbed = true;
        shown.clear();
        const std::uint64_t changes = fp.clipboard->changeCount();
        c.run(*this);
        fp.scheduler->advance(3);
        EXPECT_TRUE(fp.keyPoster->posted.empty());
        EXPECT_EQ(fp.clipboard->changeCount(), changes) << "the clipboard is not borrowed";
        EXPECT_TRUE(told());
        EXPECT_FALSE(tools.clip().busy());
        EXPECT_FALSE(copier.busy());

        // Once it lets go, the same tool reaches the program in front again.
        fp.keyPoster->grabbed = false;
        c.run(*this);
        fp.scheduler->advance(3);
        EXPECT_FALSE(fp.keyPoster->posted.empty());
    }
}

TEST_F(KeyboardHeld, TheGrabOfOurOwnPanelIsNoOtherProgram)
{
    KeyHolders::shared().setGrab([](QWindow&, bool) { return true; });
    QWindow panel;
    panel.show();
    ASSERT_TRUE(KeyHolders::shared().take(panel));
    fp.keyPoster->grabbed = true; // what X answers while we hold it
    EXPECT_FALSE(tools.keys().heldElsewhere());
    KeyHolders::shared().resign(panel);
    EXPECT_TRUE(tools.keys().heldElsewhere());
    KeyHolders::shared().setGrab({});
}

TEST_F(KeyboardHeld, AReplaceAfterTheCardClosedSendsNothingIntoAGrab)
{
    copies(QString("Good morning"));
    tools.translate();
    fp.scheduler->advance(0.5);
    fp.translator->finish(0, "صباح الخير");
    fp.keyPoster->posted.clear();
    fp.keyPoster->grabbed = true; // a password prompt came up while the card was open
    tools.replaceTranslation();
    fp.scheduler->advance(1);
    EXPECT_TRUE(fp.keyPoster->posted.empty());
    EXPECT_EQ(fp.clipboard->content.text, QString("the user's"));
    EXPECT_TRUE(told());
}
