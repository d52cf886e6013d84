// The box panel on the private X server (scripts/xsession) with the Linux platform: opened by
// toggle(), driven by real keys through its keyboard grab, pasting into a focused text field, and
// screenshots of its tabs, its empty state and the saved toast in $BRIXOL_SHOTS (the temporary
// folder when unset).

#include "box/BoxController.h"
#include "box/BoxPanel.h"
#include "box/BoxStore.h"
#include "platform/linux/LinuxPlatform.h"
#include "settings/Font_.h"
#include "settings/Settings.h"
#include "support/QuickFind.h"
#include "support/QuickRest.h"
#include "ui/ViewEngine.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

void xdo(const QStringList& args)
{
    run("xdotool", args);
}

QString shotPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("BRIXOL_SHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    return QDir(dir).filePath("brixol-box-" + name + ".png");
}

void shoot(const QString& name)
{
    run("import", {"-window", "root", shotPath(name)});
}

using brixol::test::findItem;

// Clicks `button` at the centre of `item`, on the screen.
void click(QQuickItem* item, int button = 1)
{
    ASSERT_TRUE(item);
    const QPointF c = item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2));
    xdo({"mousemove", QString::number(int(c.x())), QString::number(int(c.y()))});
    QTest::qWait(150);
    xdo({"click", QString::number(button)});
}

QImage picture(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class BoxPanelX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the private X server (scripts/xsession)";
        qputenv("HOME", home.filePath("home").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
        Font_::registerBundled();
        platform = makeLinuxPlatform();
        settings = std::make_unique<Settings>(*platform.defaults, *platform.loginItem);
        settings->setAutoPaste(true);
        views = std::make_unique<ViewEngine>(*settings, *platform.appearance);
        store = std::make_unique<BoxStore>(
            platform, *settings,
            BoxStore::Places{home.filePath("data/Brixol/Box"), home.filePath("home"), home.filePath("Pictures")});
        BoxController::Hooks hooks;
        // The paste chord as the text tools post it into an ordinary window.
        hooks.paste = [] { xdo({"key", "--clearmodifiers", "ctrl+v"}); };
        box = std::make_unique<BoxController>(
            BoxController::Services{*platform.scheduler, *platform.screens, *platform.input, platform.buttonWatch.get(),
                                    *platform.fileReveal, *store, *settings},
            std::move(hooks),
            [&](BoxController& c) {
                return std::make_unique<BoxPanel>(*platform.windows, views.get(), platform.inputRegion.get(), c);
            },
            [&](BoxController& c) {
                return std::make_unique<ToastPanel>(*platform.windows, views.get(), platform.inputRegion.get(), c);
            });
    }

    void TearDown() override
    {
        box.reset();
        store.reset();
    }

    QQuickItem* root() { return dynamic_cast<QQuickView&>(box->panel()).rootObject(); }

    bool open()
    {
        xdo({"mousemove", "960", "540"});
        box->toggle();
        const bool ok = QTest::qWaitFor([&] { return box->isOpen() && box->ui.shown(); }, 20000);
        return ok && brixol::test::waitForRest(root()); // the card springs into place
    }

    bool closed()
    {
        return QTest::qWaitFor([&] { return !box->panel().isVisible(); }, 20000);
    }

    QTemporaryDir home;
    Platform platform;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ViewEngine> views;
    std::unique_ptr<BoxStore> store;
    std::unique_ptr<BoxController> box;
};

} // namespace

TEST_F(BoxPanelX11, KeysChooseAndPasteCloseAndDelete)
{
    store->addText("beta");
    store->addText("alpha"); // the first card

    QLineEdit field;
    field.setWindowTitle("box paste target");
    field.resize(400, 40);
    field.move(100, 100);
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 20000));

    ASSERT_TRUE(open());
    EXPECT_TRUE(dynamic_cast<KeyPanel&>(box->panel()).isKey());
    shoot("all");

    // ← is the next card in the right-to-left grid; Return chooses it.
    xdo({"key", "Left"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->ui.selected() == 1; }, 20000));
    xdo({"key", "Return"});
    ASSERT_TRUE(closed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.text() == "beta"; }, 20000)) << field.text().toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "beta");
    EXPECT_EQ(*store->items().front().text, "beta") << "the chosen entry moves to the top";

    // Esc closes, and the next keys reach the field again.
    ASSERT_TRUE(open());
    xdo({"key", "Escape"});
    ASSERT_TRUE(closed());
    xdo({"type", "xy"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.text() == "betaxy"; }, 20000)) << field.text().toStdString();

    // Delete removes the highlighted entry.
    ASSERT_TRUE(open());
    xdo({"key", "Delete"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->items().size() == 1; }, 20000));
    EXPECT_EQ(*store->items().front().text, "alpha");
    xdo({"key", "Escape"});
    ASSERT_TRUE(closed());
}

TEST_F(BoxPanelX11, PinningThroughTheContextMenuMovesTheEntryFirst)
{
    store->addText("gamma");
    store->addText("delta");
    ASSERT_TRUE(open());
    click(findItem(root(), "cell1"), 3);
    // The menu lives in the window's overlay, beside the view.
    QQuickItem* content = dynamic_cast<QQuickView&>(box->panel()).contentItem();
    QQuickItem* pin = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pin = findItem(content, "menuItem0");
            return pin && pin->isVisible();
        },
        20000));
    ASSERT_TRUE(brixol::test::waitForRest(content)) << "the menu never came to rest";
    click(pin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->items().size() == 2 && box->cards.list().front().pinned; }, 20000));
    EXPECT_EQ(*box->cards.list().front().text, "gamma");
    QTest::qWait(600);
    shoot("pinned");
    box->hide();
    ASSERT_TRUE(closed());
}

TEST_F(BoxPanelX11, ImagesTabEmptyStateAndToastLookRight)
{
    const QColor colours[] = {QColor("#3b82f6"), QColor("#f97316"), QColor("#10b981"), QColor("#a855f7")};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(store->addImage(picture(1920, 1080, colours[i])));
    store->addText("نص منسوخ للتجربة");
    ASSERT_TRUE(open());
    xdo({"key", "Tab"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->ui.tab() == 1; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->thumbnails().count() == 4; }, 20000));
    QTest::qWait(600);
    shoot("images");

    xdo({"key", "Tab"}); // the texts tab
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->ui.tab() == 2; }, 20000));
    store->clearAll();
    QQuickItem* empty = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            empty = findItem(root(), "empty");
            return empty && empty->isVisible() && brixol::test::atRest(root());
        },
        20000);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    shoot("empty");
    xdo({"key", "Escape"});
    ASSERT_TRUE(closed());

    ASSERT_TRUE(store->addImage(picture(1920, 1080, colours[0])));
    emit store->shotSaved(store->items().front());
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->toast().isVisible(); }, 20000));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    (void)QTest::qWaitFor(
        [&] {
            const QRect at = dynamic_cast<QWindow&>(box->toast()).geometry();
            return at.right() == screen.right() + 12 && at.bottom() == screen.bottom() + 12;
        },
        20000);
    const QRect toast = dynamic_cast<QWindow&>(box->toast()).geometry();
    EXPECT_EQ(toast.right() + 1, screen.right() + 1 + 12);
    EXPECT_EQ(toast.bottom() + 1, screen.bottom() + 1 + 12);
    shoot("toast");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->toast().isVisible(); }, 20000)) << "gone after 2.6 s";
}

TEST_F(BoxPanelX11, TheGridScrollsToTheHighlightedCard)
{
    for (int i = 20; i > 0; --i)
        store->addText(QString("entry %1").arg(i));
    ASSERT_TRUE(open());
    QQuickItem* grid = findItem(root(), "grid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->property("contentY").toDouble(), grid->property("originY").toDouble());
    for (int i = 0; i < 5; ++i)
        xdo({"key", "Down"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->ui.selected() == 15; }, 20000)) << box->ui.selected();
    // Row 5 of cards 114 points high in a grid 346 high: its bottom in view.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const double y = grid->property("contentY").toDouble() - grid->property("originY").toDouble();
            return std::abs(y - (6 * 114 - grid->height())) < 1;
        },
        20000))
        << grid->property("contentY").toDouble();

    // A pointer that moves onto a card highlights it.
    QQuickItem* cell = findItem(root(), "cell12"); // beside the card under the resting pointer
    ASSERT_TRUE(cell);
    const QPointF c = cell->mapToGlobal(QPointF(cell->width() / 2, cell->height() / 2));
    xdo({"mousemove", QString::number(int(c.x())), QString::number(int(c.y()))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->ui.selected() == 12; }, 20000)) << box->ui.selected();
    xdo({"key", "Escape"});
    ASSERT_TRUE(closed());
}
