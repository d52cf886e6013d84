// The box panel's window offscreen: the view loads, keys go to the controller by key code before
// any control sees them, and the empty state follows the current tab.

#include "BoxPanelFixture.h"
#include "box/BoxPanel.h"
#include "support/QuickFind.h"
#include "ui/ViewEngine.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QTest>

#include <functional>

using namespace brixol;

namespace {

using brixol::test::findItem;

class BoxView : public BoxFixture {
public:
    BoxController& build()
    {
        if (!store)
            make();
        box = std::make_unique<BoxController>(
            BoxController::Services{*fp.scheduler, *fp.screens, *fp.input, fp.buttonWatch, *fp.fileReveal, *store,
                                    settings},
            BoxController::Hooks{},
            [this](BoxController& c) {
                auto p = std::make_unique<BoxPanel>(*fp.platform.windows, &views, fp.inputRegion, c);
                panel = p.get();
                return p;
            },
            [this](BoxController& c) {
                return std::make_unique<ToastPanel>(*fp.platform.windows, &views, fp.inputRegion, c);
            });
        return *box;
    }

    // A key as X delivers it: the key code, and whatever text the layout gives.
    void press(std::uint8_t code, const QString& text = {})
    {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, code, 0, 0, text);
        QCoreApplication::sendEvent(panel, &down);
    }

    ViewEngine views{settings, *fp.appearance};
    std::unique_ptr<BoxController> box;
    BoxPanel* panel = nullptr;
};

} // namespace

TEST_F(BoxView, LoadsWithItsMarginAndOnlyTheCardTakesTheMouse)
{
    BoxController& c = build();
    ASSERT_TRUE(panel->rootObject()) << panel->errors().size();
    const Size size = panel->fittingSize();
    EXPECT_EQ(size.width, 470 + 72);
    EXPECT_GT(size.height, 360 + 72);
    c.show();
    fp.scheduler->runPending();
    const QRegion region = fp.inputRegion->regions[panel];
    EXPECT_EQ(region.boundingRect().x(), 36);
    EXPECT_EQ(region.boundingRect().width(), 470);
    c.hide();
}

TEST_F(BoxView, DigitKeyChoosesByKeyCodeWhateverTheLayoutTypes)
{
    BoxStore& s = make();
    s.addText("second");
    s.addText("first");
    BoxController& c = build();
    c.show();
    fp.scheduler->runPending();
    press(10, "١"); // the 1 key on an Arabic layout
    EXPECT_EQ(fp.clipboard->content.text, QString("first"));
}

TEST_F(BoxView, TabIsTheControllersNotTheFocusChainsAndTheEmptyStateFollowsTheTab)
{
    BoxStore& s = make();
    s.addText("a text");
    BoxController& c = build();
    c.show();
    fp.scheduler->runPending();
    QQuickItem* empty = findItem(panel->rootObject(), "empty");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isVisible());
    press(23, "\t");
    EXPECT_EQ(c.ui.tab(), 1);
    EXPECT_TRUE(empty->isVisible()) << "no images, though the box holds a text";
    press(65, " "); // Space chooses nothing on an empty tab, and presses no button
    EXPECT_EQ(s.items().size(), 1);
    QQuickItem* focus = panel->activeFocusItem();
    EXPECT_TRUE(!focus || focus == panel->contentItem() || focus == panel->rootObject())
        << "no control took the keyboard";
}

TEST_F(BoxView, ATextCardShowsUpToFiveLines)
{
    struct Case {
        const char* name;
        QString text;
        int lines;
        bool truncated;
    };
    const Case cases[] = {
        {"a long Arabic text", QString("نص عربي طويل يملأ البطاقة ").repeated(20), 5, true},
        {"a long English text", QString("A long English text that fills the card ").repeated(20), 5, true},
        {"three short lines", "واحد\nاثنان\nثلاثة", 3, false},
    };
    // The card showing `text` (a card that is leaving may still be in the tree).
    std::function<QQuickItem*(QQuickItem*, const QString&)> cardWith = [&](QQuickItem* in, const QString& text) {
        for (QQuickItem* child : in->childItems()) {
            if (child->objectName() == "cardText" && child->property("text").toString() == text)
                return child;
            if (QQuickItem* found = cardWith(child, text))
                return found;
        }
        return static_cast<QQuickItem*>(nullptr);
    };
    BoxStore& s = make();
    BoxController& controller = build();
    controller.show();
    fp.scheduler->runPending();
    for (const Case& c : cases) {
        s.clearAll();
        s.addText(c.text);
        QQuickItem* card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (card = cardWith(panel->rootObject(), c.text)) && card->isVisible();
        })) << c.name;
        EXPECT_EQ(card->property("lineCount").toInt(), c.lines) << c.name;
        EXPECT_EQ(card->property("truncated").toBool(), c.truncated) << c.name;
    }
}
