// The box panel's rules: what each tab shows, the badges and the menu, the keys, where the panel
// and the toast go, their timelines, and choosing an entry.

#include "BoxPanelFixture.h"

#include "ui/Panels.h"

#include <QLocale>
#include <QSignalSpy>

using namespace brixol;

namespace {

BoxItem entry(const QString& name, BoxItem::Kind kind, bool pinned = false)
{
    BoxItem item;
    item.kind = kind;
    if (kind == BoxItem::Kind::text)
        item.text = name;
    else
        item.file = name;
    item.pinned = pinned;
    return item;
}

QStringList names(const QList<BoxItem>& items)
{
    QStringList out;
    for (const BoxItem& item : items)
        out << item.text.value_or(item.file.value_or("?"));
    return out;
}

using K = BoxItem::Kind;

} // namespace

TEST(BoxUI, FilteredKeepsTheTabsKindsWithPinnedFirst)
{
    const QList<BoxItem> items{entry("t1", K::text),       entry("i1", K::image), entry("s1", K::shot, true),
                               entry("t2", K::text, true), entry("i2", K::image), entry("t3", K::text)};
    struct Row {
        int tab;
        QStringList expected;
    } rows[] = {
        {0, {"s1", "t2", "t1", "i1", "i2", "t3"}},
        {1, {"s1", "i1", "i2"}},
        {2, {"t2", "t1", "t3"}},
        {7, {"s1", "t2", "t1", "i1", "i2", "t3"}}, // any other value shows all
    };
    for (const Row& row : rows)
        EXPECT_EQ(names(BoxUI::filtered(items, row.tab)), row.expected) << "tab " << row.tab;
    EXPECT_TRUE(BoxUI::filtered({entry("t", K::text)}, 1).isEmpty()) << "an empty tab beside a full one";
}

TEST(BoxUI, BadgesAreWesternDigitsAndStopAtTheNinthCard)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const std::pair<int, QString> rows[] = {{0, "1"}, {1, "2"}, {8, "9"}, {9, ""}, {40, ""}, {-1, ""}};
    for (const auto& [index, badge] : rows)
        EXPECT_EQ(BoxUI::badge(index), badge) << "index " << index;
    QLocale::setDefault(before);
}

TEST(BoxUI, MenuHasThreeItemsForTextsAndFiveForImages)
{
    using A = BoxUI::MenuAction;
    using M = BoxUI::MenuItem;
    const QString pin = "تثبيت", unpin = "إلغاء التثبيت", ocr = "انسخ النص منها", reveal = "إظهار في مدير الملفات",
                  del = "حذف";
    EXPECT_EQ(BoxUI::menu(entry("t", K::text), true),
              (QList<M>{{A::togglePin, pin}, {A::divider, ""}, {A::remove, del}}));
    EXPECT_EQ(BoxUI::menu(entry("t", K::text, true), true),
              (QList<M>{{A::togglePin, unpin}, {A::divider, ""}, {A::remove, del}}));
    EXPECT_EQ(
        BoxUI::menu(entry("a.png", K::shot), true),
        (QList<M>{{A::togglePin, pin}, {A::copyText, ocr}, {A::reveal, reveal}, {A::divider, ""}, {A::remove, del}}));
    const QList<M> unwired = BoxUI::menu(entry("a.png", K::image), false);
    ASSERT_EQ(unwired.size(), 5);
    EXPECT_FALSE(unwired.at(1).enabled) << "shown disabled while nothing reads images";
}

TEST(BoxUI, ChangingTheTabHighlightsTheFirstCard)
{
    BoxUI ui;
    ui.setSelected(4);
    ui.setTab(2);
    EXPECT_EQ(ui.selected(), 0);
    ui.setSelected(3);
    ui.setTab(2); // the same tab chosen again
    EXPECT_EQ(ui.selected(), 0);
}

// ---- the grid's model

class BoxCardsTest : public BoxPanelFixture {};

TEST_F(BoxCardsTest, FollowsTheStoreAndTheTabWithMovesNotResets)
{
    BoxStore& s = make();
    s.addText("a");
    s.addText("b");
    ASSERT_TRUE(s.addImage(picture(4, 4)));
    BoxController& c = controller();
    EXPECT_EQ(names(c.cards.list()).size(), 3);
    EXPECT_EQ(c.cards.list().at(0).kind, K::image);

    QSignalSpy resets(&c.cards, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&c.cards, &QAbstractItemModel::rowsMoved);
    c.menuAction(2, int(BoxUI::MenuAction::togglePin)); // "a", the last card, is pinned
    EXPECT_EQ(names(c.cards.list()).first(), "a") << "pinning moves the entry first";
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(c.cards.data(c.cards.index(0), BoxCards::BadgeRole).toString(), "1");

    c.ui.setTab(BoxUI::images);
    EXPECT_EQ(c.cards.rowCount(), 1);
    c.ui.setTab(BoxUI::texts);
    s.deleteItem(s.items().at(1)); // the "b" entry
    EXPECT_EQ(names(c.cards.list()), QStringList{"a"});
    s.deleteItem(s.items().at(1)); // "a"
    EXPECT_EQ(c.cards.rowCount(), 0) << "the empty state, though the images tab holds an entry";
}

TEST_F(BoxCardsTest, MenuActionsReachTheStoreTheFileManagerAndTheTextReader)
{
    QStringList read;
    copyText = [&](const QString& path) { read << path; };
    BoxStore& s = make();
    ASSERT_TRUE(s.addImage(picture(4, 4)));
    BoxController& c = controller();
    const QString path = filePath(s.items().front());
    EXPECT_TRUE(c.cards.menu(0).at(1).toMap().value("enabled").toBool());
    c.menuAction(0, int(BoxUI::MenuAction::copyText));
    c.menuAction(0, int(BoxUI::MenuAction::reveal));
    EXPECT_EQ(read, QStringList{path});
    EXPECT_EQ(fp.fileReveal->revealed, std::vector<QString>{path});
    c.menuAction(0, int(BoxUI::MenuAction::remove));
    EXPECT_TRUE(s.items().isEmpty());
    c.menuAction(0, int(BoxUI::MenuAction::remove)); // no card there any more
}

// ---- keys

class BoxKeys : public BoxPanelFixture {};

TEST_F(BoxKeys, KeyTable)
{
    enum Outcome { nothing, chose, deleted, hidden, unused };
    struct Row {
        const char* what;
        int n;
        int tab;
        int selected;
        std::uint8_t code;
        Outcome outcome;
        int index = -1;         // the entry chosen or deleted
        int selectedAfter = -1; // -1: unchanged
        int tabAfter = -1;      // -1: unchanged
    } rows[] = {
        {"1", 2, 0, 1, 10, chose, 0},
        {"2", 2, 0, 0, 11, chose, 1},
        {"3 with two entries", 2, 0, 0, 12, nothing},
        {"9", 9, 0, 0, 18, chose, 8},
        {"keypad 1", 2, 0, 0, 87, chose, 0},
        {"keypad 2", 2, 0, 0, 88, chose, 1},
        {"keypad 9", 9, 0, 0, 81, chose, 8},
        {"keypad 5", 5, 0, 0, 84, chose, 4},
        {"Return", 3, 0, 1, 36, chose, 1},
        {"Space", 3, 0, 2, 65, chose, 2},
        {"keypad Enter", 3, 0, 0, 104, chose, 0},
        {"Return on an empty tab", 0, 0, 0, 36, nothing},
        {"Return with the highlight off the list", 2, 0, 5, 36, nothing},
        {"Tab", 2, 0, 1, 23, nothing, -1, 0, 1},
        {"Tab from the last tab", 2, 2, 1, 23, nothing, -1, 0, 0},
        {"BackSpace on the last card", 3, 0, 2, 22, deleted, 2, 1},
        {"Delete in the middle", 3, 0, 1, 119, deleted, 1, 1},
        {"Delete the only card", 1, 0, 0, 119, deleted, 0, 0},
        {"Delete on an empty tab", 0, 0, 0, 119, nothing, -1, 0},
        {"Esc", 2, 0, 0, 9, hidden},
        {"Left: the next card", 3, 0, 0, 113, nothing, -1, 1},
        {"Left on the last card", 3, 0, 2, 113, nothing, -1, 2},
        {"Right", 3, 0, 2, 114, nothing, -1, 1},
        {"Right on the first card", 3, 0, 0, 114, nothing, -1, 0},
        {"Down: one row", 7, 0, 1, 116, nothing, -1, 4},
        {"Down in the last row", 5, 0, 3, 116, nothing, -1, 4},
        {"Up in the first row", 5, 0, 2, 111, nothing, -1, 0},
        {"Up", 7, 0, 5, 111, nothing, -1, 2},
        {"a letter", 3, 0, 1, 38, unused},
        {"Shift alone", 3, 0, 1, 50, unused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        log.clear();
        box.reset();
        store.reset();
        QDir(dir()).removeRecursively();
        BoxStore& s = make();
        for (int i = row.n - 1; i >= 0; --i) // entry "e0" ends up first
            s.addText(QString("e%1").arg(i));
        BoxController& c = controller();
        c.ui.setTab(row.tab);
        open();
        c.ui.setSelected(row.selected);
        const QList<BoxItem> before = c.ui.filtered(s.items());
        fp.clipboard->offerText("before");

        const bool used = c.handle(row.code);
        fp.scheduler->advance(1);

        EXPECT_EQ(used, row.outcome != unused);
        const bool wasChosen = fp.clipboard->content.text != QString("before");
        EXPECT_EQ(wasChosen, row.outcome == chose);
        if (row.outcome == chose) {
            EXPECT_EQ(fp.clipboard->content.text, before.at(row.index).text);
        }
        if (row.outcome == deleted) {
            EXPECT_EQ(s.items().size(), row.n - 1);
            EXPECT_FALSE(s.items().contains(before.at(row.index)));
        } else {
            EXPECT_EQ(s.items().size(), row.n);
        }
        EXPECT_EQ(panel->visible, row.outcome != chose && row.outcome != hidden);
        if (row.selectedAfter >= 0) {
            EXPECT_EQ(c.ui.selected(), row.selectedAfter);
        } else if (row.outcome == nothing || row.outcome == unused) {
            EXPECT_EQ(c.ui.selected(), row.selected);
        }
        if (row.tabAfter >= 0) {
            EXPECT_EQ(c.ui.tab(), row.tabAfter);
        }
    }
}

// ---- placement, in X's pixels

class BoxPlacement : public BoxPanelFixture {};

TEST_F(BoxPlacement, PanelNearEachEdgeKeepsAtMost26PointsOfMarginOutside)
{
    // A 1920x1080 screen whose top 28 pixels hold a panel bar.
    const QList<ScreenInfo> screens{{"s", QRectF(0, 0, 1920, 1080), 1, QRectF(0, 0, 1920, 1052)}};
    const QRect primary(0, 0, 1920, 1080);
    const Size size = panelSize;
    struct Row {
        const char* what;
        Point pointer;  // y up
        QRect expected; // X pixels, y down
    } rows[] = {
        {"centre", {960, 540}, QRect(960 - 271, 540 - 280, 542, 560)},
        {"right edge", {1915, 540}, QRect(1920 + 26 - 542, 260, 542, 560)},
        {"left edge", {3, 540}, QRect(-26, 260, 542, 560)},
        {"bottom edge", {960, 2}, QRect(689, 1080 + 26 - 560, 542, 560)},
        {"under the top bar", {960, 1075}, QRect(689, 28 - 26, 542, 560)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ToolPanel::toX(*BoxController::boxFrame(size, row.pointer, screens), primary), row.expected)
            << row.what;
    EXPECT_FALSE(BoxController::boxFrame(size, {1, 1}, {}));
}

TEST_F(BoxPlacement, ToastAtTheBottomRightOfTheScreenUnderThePointer)
{
    const QList<ScreenInfo> screens{{"left", QRectF(0, 0, 1920, 1080), 1, QRectF(0, 0, 1920, 1052)},
                                    {"right", QRectF(1920, 0, 1280, 1024), 1, QRectF(1920, 40, 1280, 984)}};
    const QRect primary(0, 0, 1920, 1080);
    // The card lies 30 pixels inside the window: 18 from the right and bottom of the visible area.
    EXPECT_EQ(ToolPanel::toX(*BoxController::toastFrame(toastSize, {100, 100}, screens), primary),
              QRect(1920 + 12 - 390, 1080 + 12 - 126, 390, 126));
    EXPECT_EQ(ToolPanel::toX(*BoxController::toastFrame(toastSize, {2000, 500}, screens), primary),
              QRect(3200 + 12 - 390, 1080 - 40 + 12 - 126, 390, 126))
        << "above the dock of the screen under the pointer";
    EXPECT_EQ(*BoxController::toastFrame(toastSize, {-500, -500}, screens),
              *BoxController::toastFrame(toastSize, {1, 1}, screens))
        << "no screen under the pointer: the first";
}

// ---- timelines

class BoxTimeline : public BoxPanelFixture {};

TEST_F(BoxTimeline, ClosingOrdersOutAfter022UnlessReopened)
{
    BoxController& c = controller();
    open();
    EXPECT_TRUE(c.ui.shown());
    EXPECT_TRUE(panel->key);
    c.hide();
    EXPECT_FALSE(c.ui.shown());
    EXPECT_FALSE(panel->key) << "the keyboard goes at once, not when the panel leaves";
    fp.scheduler->advance(0.1);
    c.toggle(); // during the closing phase: opens again
    fp.scheduler->advance(0.5);
    EXPECT_TRUE(panel->visible);
    EXPECT_TRUE(c.ui.shown());

    c.toggle();
    fp.scheduler->advance(0.21);
    EXPECT_TRUE(panel->visible);
    fp.scheduler->advance(0.02);
    EXPECT_FALSE(panel->visible);
}

TEST_F(BoxTimeline, HideBeforeTheShownArrivesStillClosesThePanel)
{
    BoxController& c = controller();
    c.show();
    c.hide();
    fp.scheduler->advance(1);
    EXPECT_FALSE(c.ui.shown());
    EXPECT_FALSE(panel->visible);
}

TEST_F(BoxTimeline, ToastRestartsFor26AndLeavesAfter045)
{
    BoxController& c = controller();
    const BoxItem a = entry("a.png", K::shot), b = entry("b.png", K::shot);
    emit store->shotSaved(a);
    EXPECT_TRUE(toast->visible);
    EXPECT_FALSE(toast->key);
    EXPECT_EQ(c.toastModel.item(), a);
    fp.scheduler->advance(1);
    emit store->shotSaved(b);
    EXPECT_EQ(c.toastModel.item(), b);
    fp.scheduler->advance(2.59);
    EXPECT_EQ(c.toastModel.item(), b) << "2.6 s from the second screenshot";
    fp.scheduler->advance(0.02);
    EXPECT_FALSE(c.toastModel.item());
    EXPECT_TRUE(toast->visible) << "the card leaves first";
    fp.scheduler->advance(0.43);
    EXPECT_TRUE(toast->visible);
    fp.scheduler->advance(0.02);
    EXPECT_FALSE(toast->visible);
}

TEST_F(BoxTimeline, OpeningTheBoxRemovesTheToastAndAnOpenBoxShowsNone)
{
    BoxController& c = controller();
    emit store->shotSaved(entry("a.png", K::shot));
    c.show();
    EXPECT_FALSE(c.toastModel.item());
    emit store->shotSaved(entry("b.png", K::shot)); // before the panel's "shown" arrived
    fp.scheduler->runPending();
    emit store->shotSaved(entry("c.png", K::shot));
    EXPECT_FALSE(c.toastModel.item());
    fp.scheduler->advance(0.5);
    EXPECT_FALSE(toast->visible);
    fp.scheduler->advance(3);
    EXPECT_TRUE(c.ui.shown()) << "no toast timer closes anything else";
}

// ---- choosing

class BoxChoose : public BoxPanelFixture {};

TEST_F(BoxChoose, GoodEntryLetsGoOfTheKeyboardBeforeThePasteAt012)
{
    settings.setAutoPaste(true);
    BoxStore& s = make();
    s.addText("hello");
    BoxController& c = controller();
    open();
    log.clear();
    const double t0 = fp.clock->t;
    c.chooseRow(0);
    fp.scheduler->advance(1);
    EXPECT_EQ(fp.clipboard->content.text, QString("hello"));
    EXPECT_EQ(log, (std::vector<Event>{{"panel.resign", t0}, {"paste", t0 + 0.12}, {"panel.out", t0 + 0.22}}));
    EXPECT_TRUE(notices.empty());
}

TEST_F(BoxChoose, NoPasteWithoutAutoPaste)
{
    BoxStore& s = make();
    s.addText("hello");
    BoxController& c = controller();
    open();
    c.handle(10);
    fp.scheduler->advance(1);
    EXPECT_EQ(fp.clipboard->content.text, QString("hello"));
    for (const Event& e : log)
        EXPECT_NE(e.what, "paste");
}

TEST_F(BoxChoose, MissingFileGivesTheNoticeAndNoPaste)
{
    settings.setAutoPaste(true);
    BoxStore& s = make();
    ASSERT_TRUE(s.addImage(picture(4, 4)));
    QFile::remove(filePath(s.items().front()));
    BoxController& c = controller();
    open();
    fp.clipboard->offerText("what the user copied last");
    c.handle(36);
    fp.scheduler->advance(1);
    for (const Event& e : log)
        EXPECT_NE(e.what, "paste");
    EXPECT_EQ(notices, (std::vector<QStringList>{{"tray", "تعذّر نسخ العنصر", "ملف الصورة لم يعد موجوداً"}}));
    EXPECT_EQ(fp.clipboard->content.text, QString("what the user copied last"));
    EXPECT_FALSE(panel->visible);
}

TEST_F(BoxChoose, PressOutsideTheCardClosesAndInsideDoesNot)
{
    BoxController& c = controller();
    fp.input->state.pointer = {960, 540};
    open();
    ASSERT_TRUE(fp.buttonWatch->watching());
    fp.input->state.pointer = {960, 540}; // on the card
    fp.buttonWatch->press();
    EXPECT_TRUE(c.ui.shown());
    fp.input->state.pointer = {960 - 271 + 20, 540}; // in the clear margin: outside
    fp.buttonWatch->press(ButtonWatch::middle);        // pastes the primary selection elsewhere
    EXPECT_TRUE(c.ui.shown());
    fp.buttonWatch->press(ButtonWatch::right);
    EXPECT_FALSE(c.ui.shown());
    EXPECT_FALSE(fp.buttonWatch->watching()) << "presses are watched only while the box is open";
}
