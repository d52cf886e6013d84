#include "hub/Hub.h"
#include "hub/HubItem.h"
#include "platform/fake/Fakes.h"
#include "settings/Settings.h"
#include "ui/KeyHolders.h"
#include "ui/Panels.h"
#include "ui/ViewEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <string>

using namespace brixol;

namespace {

struct HubTest : ::testing::Test {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    ViewEngine engine{s, *fake.appearance};
    std::string log; // what happened, in order
    bool overlaysTakeClicks = false;
    std::unique_ptr<Hub> hub;

    void SetUp() override
    {
        KeyHolders::shared().setGrab([this](QWindow& w, bool on) {
            log += on ? (w.title() == "brixol hub" ? "[grab hub]" : "[grab other]") : "[release]";
            return true;
        });
        Hub::Hooks hooks{[this] { log += "[popover closed]"; }, [this] { log += "[box closed]"; },
                         [this] { log += "[box shown]"; },      [this] { log += "[prompter]"; },
                         [this] { log += "[stage]"; },          [this] { log += "[ocr]"; },
                         [this] { return overlaysTakeClicks; }, [this] { log += "[keyboard held elsewhere]"; }};
        hub = std::make_unique<Hub>(fake.platform, s, &engine, hooks);
        fake.input->state.pointer = {960, 540};
    }
    void TearDown() override
    {
        hub.reset();
        KeyHolders::shared().setGrab({});
    }

    void open()
    {
        hub->show();
        fake.scheduler->runPending();
        ASSERT_TRUE(hub->model().shown());
        log.clear();
    }
    // A key event as X delivers it to the panel; true when the panel consumed it.
    bool key(quint32 code, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, 0, mods, code, 0, 0, text);
        press.setAccepted(false);
        QCoreApplication::sendEvent(hub->panel(), &press);
        return press.isAccepted();
    }
    bool panelOnScreen() const { return hub->panel() && hub->panel()->isVisible(); }
};

} // namespace

TEST_F(HubTest, KeysAreMatchedByKeyCodeAndEveryOneIsConsumed)
{
    struct Case {
        const char* name;
        quint32 code;
        QString text;
        Qt::KeyboardModifiers mods;
        std::string expect; // the item run, "" for none
    };
    const Case cases[] = {
        {"S under the Arabic layout", 39, "س", Qt::NoModifier, "S"},
        {"D under the Arabic layout", 40, "ي", Qt::NoModifier, "D"},
        {"Ctrl+D runs D", 40, "\x04", Qt::ControlModifier, "D"},
        {"Q", 24, "q", Qt::NoModifier, ""},
        {"a digit", 10, "1", Qt::NoModifier, ""},
        {"Ctrl+Q", 24, "\x11", Qt::ControlModifier, ""},
    };
    for (const Case& c : cases) {
        s.setSpotlight(false);
        s.setDrawing(false);
        open();
        EXPECT_TRUE(key(c.code, c.text, c.mods)) << c.name << ": no key reaches another window";
        const auto flash = hub->model().flash();
        std::string ran;
        for (const HubItem& item : HubView::items())
            if (flash == item.id)
                ran = item.key.toStdString();
        EXPECT_EQ(ran, c.expect) << c.name;
        if (c.expect.empty()) {
            EXPECT_TRUE(hub->isOpen()) << c.name << ": an unused key leaves the hub open";
        }
        fake.scheduler->advance(0.5);
        EXPECT_EQ(s.spotlight(), c.expect == "S") << c.name;
        EXPECT_EQ(s.drawing(), c.expect == "D") << c.name;
        hub->hide();
        fake.scheduler->advance(0.5);
    }
}

TEST_F(HubTest, PlusAndMinusStepTheStoredZoomWithinItsBoundsAndKeepTheHubOpen)
{
    open();
    s.setZoom(2.0);
    std::vector<double> seen;
    for (int i = 0; i < 7; ++i) {
        key(21, "=");
        seen.push_back(s.zoom());
    }
    EXPECT_EQ(seen, (std::vector<double>{2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.0}));
    s.setZoom(2.0);
    key(20, "-");
    key(82, "-"); // keypad
    EXPECT_EQ(s.zoom(), 1.5);
    key(86, "+"); // keypad
    EXPECT_EQ(s.zoom(), 2.0);
    EXPECT_FALSE(s.zoomOn()) << "the strength changes while the zoom is off too";
    EXPECT_EQ(fake.defaults->values.value("zoom").toDouble(), 2.0) << "stored";
    fake.scheduler->advance(1);
    EXPECT_TRUE(hub->isOpen());
    EXPECT_TRUE(hub->model().shown());
}

TEST_F(HubTest, ASwitchFlipsAtOnceAndTheHubClosesAfterThreeTenths)
{
    open();
    s.setPointer(false);
    hub->run(4);
    EXPECT_TRUE(s.pointer());
    EXPECT_EQ(hub->model().flash(), 4);
    EXPECT_TRUE(hub->model().onItems().contains(4)) << "the tile shows its new state";
    fake.scheduler->advance(0.29);
    EXPECT_TRUE(hub->model().shown());
    fake.scheduler->advance(0.02);
    EXPECT_FALSE(hub->model().shown());
    EXPECT_TRUE(panelOnScreen()) << "fading out";
    fake.scheduler->advance(0.23);
    EXPECT_FALSE(panelOnScreen());

    open();
    EXPECT_EQ(hub->model().flash(), std::nullopt) << "the next show draws no tile pressed";
}

TEST_F(HubTest, AToolItemClosesLetsTheKeyboardGoThenActs)
{
    const std::pair<int, const char*> tools[] = {
        {35, "[prompter]"}, {11, "[stage]"}, {31, "[ocr]"}, {9, "[box shown]"}};
    for (auto [id, action] : tools) {
        open();
        hub->run(id);
        EXPECT_EQ(log, "[release]") << "closed, and the keyboard given back, before anything else";
        EXPECT_FALSE(hub->model().shown());
        fake.scheduler->advance(0.19);
        EXPECT_EQ(log, "[release]");
        fake.scheduler->advance(0.02);
        EXPECT_EQ(log, std::string("[release]") + action);
        fake.scheduler->advance(0.1);
        EXPECT_FALSE(panelOnScreen());
    }
    open();
    hub->run(2);
    fake.scheduler->advance(0.21);
    EXPECT_TRUE(s.drawing());
}

TEST_F(HubTest, ShowingClosesThePopoverAndTheBoxAndPlacesTheCardAboveTheMiddle)
{
    fake.screens->list = {{"left", QRectF(0, 0, 1920, 1080), 1, QRectF(0, 0, 1920, 1040)},
                          {"right", QRectF(1920, 0, 1280, 1024), 1}};
    fake.input->state.pointer = {2500, 300};
    hub->show();
    EXPECT_EQ(log.substr(0, 28), "[popover closed][box closed]");
    const Rect f = hub->panel()->frame();
    EXPECT_EQ(f.width, 500) << "the 420-point card and its margins";
    EXPECT_DOUBLE_EQ(f.x + f.width / 2, 1920 + 640);
    EXPECT_DOUBLE_EQ(f.y + f.height / 2, 512 + 0.08 * 1024) << "y up: raised, not lowered";

    // Outside every screen: the first. Visible frame: what the panels leave free.
    const Rect p = Hub::placement({500, 400}, fake.screens->list, {-50, -50});
    EXPECT_DOUBLE_EQ(p.x, 960 - 250);
    EXPECT_DOUBLE_EQ(p.y, 520 - 200 + 0.08 * 1040);
    EXPECT_EQ(ToolPanel::toX(p, QRect(0, 0, 1920, 1080)), QRect(710, 277, 500, 400)) // 1080 - 403.2 - 400, rounded
        << "X pixels, y down";
}

TEST_F(HubTest, ToggleWithinTheFadeKeepsThePanelShown)
{
    open();
    hub->toggle();
    EXPECT_FALSE(hub->model().shown());
    fake.scheduler->advance(0.1);
    hub->toggle();
    fake.scheduler->advance(0.5);
    EXPECT_TRUE(panelOnScreen());
    EXPECT_TRUE(hub->model().shown());
    EXPECT_TRUE(hub->isOpen());
}

TEST_F(HubTest, OnlyALeftOrRightClickOutsideOurWindowsCloses)
{
    open();
    fake.input->state.pointer = {100, 100};
    for (int button : {2, 8, 9})
        fake.buttonWatch->press(button);
    EXPECT_TRUE(hub->isOpen()) << "the middle and side buttons are no clicks elsewhere";

    fake.input->state.pointer = hub->cardFrame().center();
    fake.buttonWatch->press(1);
    EXPECT_TRUE(hub->isOpen()) << "a click on the card";

    KeyPanel box(*fake.platform.windows);
    box.setFrame({100, 100, 300, 300});
    box.orderFront();
    fake.input->state.pointer = {200, 200};
    fake.buttonWatch->press(3);
    EXPECT_TRUE(hub->isOpen()) << "a click on another panel of ours";
    box.orderOut();

    overlaysTakeClicks = true;
    fake.buttonWatch->press(1);
    EXPECT_TRUE(hub->isOpen()) << "a click on an overlay while drawing";
    overlaysTakeClicks = false;

    const Rect f = hub->panel()->frame();
    fake.input->state.pointer = {f.x + 10, f.y + 10}; // the clear margin
    fake.buttonWatch->press(1);
    EXPECT_FALSE(hub->isOpen());
    EXPECT_FALSE(fake.buttonWatch->watching()) << "closed hubs watch no clicks";
    const QRegion input = fake.inputRegion->regions[hub->panel()];
    EXPECT_EQ(input.boundingRect(), QRect(40, 40, 420, int(f.height) - 80)) << "only the card takes clicks";
}

TEST_F(HubTest, AfterABoxOpenedOverItClosesEscStillReachesTheHub)
{
    open();
    ASSERT_TRUE(hub->panel()->isKey());
    KeyPanel box(*fake.platform.windows);
    box.setTitle("box");
    box.orderFront();
    ASSERT_TRUE(box.makeKey());
    EXPECT_FALSE(hub->panel()->isKey());
    box.orderOut();
    EXPECT_TRUE(hub->panel()->isKey());
    EXPECT_EQ(log, "[grab other][grab hub]");
    key(9);
    EXPECT_FALSE(hub->isOpen());
    EXPECT_FALSE(hub->panel()->isKey());
}

TEST_F(HubTest, TheViewShowsNineTilesRightToLeftAndTheZoomHintOnlyWithTheZoom)
{
    open();
    QQuickItem* root = hub->panel()->rootObject();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->implicitWidth(), 500);
    std::function<QQuickItem*(QQuickItem*, const QString&)> find = [&](QQuickItem* in, const QString& name) {
        for (QQuickItem* child : in->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return static_cast<QQuickItem*>(nullptr);
    };
    auto tile = [&](const char* k) { return find(root, QString("tile-") + k); };
    ASSERT_TRUE(tile("D") && tile("P") && tile("B") && tile("K"));
    EXPECT_GT(tile("D")->x(), tile("P")->x()) << "D at the top right";
    EXPECT_GT(tile("P")->x(), tile("B")->x());
    EXPECT_EQ(tile("D")->y(), tile("B")->y());
    EXPECT_GT(tile("K")->y(), tile("D")->y());
    EXPECT_EQ(tile("K")->x(), tile("D")->x());

    QQuickItem* hint = find(root, "zoomHint");
    ASSERT_TRUE(hint);
    EXPECT_FALSE(hint->isVisible());
    s.setZoomOn(true);
    QElapsedTimer t;
    t.start();
    while (hint->opacity() < 1 && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->opacity(), 1);

    s.setPointer(false);
    hub->model().setPrompterShown(true);
    EXPECT_EQ(hub->model().onItems(), (QVariantList{35, 6}));
}

TEST_F(HubTest, AGrabRefusedAtFirstIsTriedAgainBriefly)
{
    int refusals = 3;
    KeyHolders::shared().setGrab([&](QWindow&, bool on) { return !on || refusals-- <= 0; });
    hub->show();
    EXPECT_FALSE(hub->panel()->isKey()) << "not viewable yet";
    fake.scheduler->advance(0.5);
    EXPECT_TRUE(hub->panel()->isKey());

    hub->hide();
    refusals = 1000;
    hub->show();
    hub->hide();
    fake.scheduler->advance(2);
    EXPECT_EQ(fake.scheduler->pendingCount(), 0u) << "a closed hub stops asking";
}

// Open without the keyboard, the hub's letters and Esc would go to the program holding it, and
// nothing could close it by key.
TEST_F(HubTest, WithoutTheKeyboardTheHubDoesNotStayOnScreen)
{
    struct Case {
        const char* name;
        bool otherHoldsIt; // the probe finds another client's grab
        bool grabGranted;  // X answers our own grab
        double after;      // seconds to let pass
    };
    const Case cases[] = {
        {"another program holds the keyboard when it opens", true, false, 0},
        {"every retry of the grab is refused", false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        fake.keyPoster->grabbed = c.otherHoldsIt;
        KeyHolders::shared().setGrab([&c](QWindow&, bool on) { return !on || c.grabGranted; });
        hub->show();
        fake.scheduler->advance(c.after + 0.5);
        EXPECT_FALSE(hub->isOpen());
        EXPECT_FALSE(hub->model().shown());
        EXPECT_FALSE(panelOnScreen());
        EXPECT_NE(log.find("[keyboard held elsewhere]"), std::string::npos) << log;
        EXPECT_EQ(fake.scheduler->pendingCount(), 0u);
    }
    // Once it is free again, the hub opens as ever.
    fake.keyPoster->grabbed = false;
    KeyHolders::shared().setGrab([](QWindow&, bool) { return true; });
    open();
    EXPECT_TRUE(hub->panel()->isKey());
}
