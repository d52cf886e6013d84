// The text tools over the private X server: synthetic copy and paste into a Qt text field and a
// terminal, the real clipboard given back, and the notice letting clicks through.

#include "TextX11Support.h"

#include "settings/Font_.h"
#include "ui/Panels.h"
#include "ui/ViewEngine.h"

#include <QQuickItem>
#include <QTimer>

using namespace brixol;

namespace {

using TextX11 = TextX11Fixture;

// A client that holds the keyboard, as a password prompt does, on a connection of its own; every
// key event goes to it while it does.
class KeyboardHolder {
public:
    KeyboardHolder() : c_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~KeyboardHolder() { xcb_disconnect(c_); }
    bool grab()
    {
        xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
            c_, xcb_grab_keyboard(c_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        free(r);
        return ok;
    }
    void release()
    {
        xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    // Key events received so far (after a round trip: all the server sent before it).
    int keysReceived()
    {
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            const int type = e->response_type & 0x7f;
            keys_ += type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE;
            free(e);
        }
        return keys_;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    int keys_ = 0;
};

TEST_F(TextX11, WhileAnotherClientHoldsTheKeyboardNoToolSendsItAKey)
{
    ownClipboard("before the run");
    Probe field = startProbe({"field", "brixol-held", "lvpfh"});
    ASSERT_TRUE(field.ready);
    ASSERT_TRUE(focus(field.window));
    EXPECT_FALSE(tools->keys().heldElsewhere());

    KeyboardHolder prompt;
    ASSERT_TRUE(prompt.grab());
    EXPECT_TRUE(tools->keys().heldElsewhere());
    tools->fixer().run();    // Shift tapped twice
    tools->pasteIntoFront(); // the box's automatic paste
    tools->translate();      // the translation's copy of the selection
    ASSERT_TRUE(waitFor([&] { return !tools->fixer().running() && tools->notice().notice().has_value(); }));
    // A key posted is processed by the server before the post returns (its round trip), and a
    // round trip of the holder's then brings it in: none may have come.
    EXPECT_EQ(prompt.keysReceived(), 0);
    EXPECT_EQ(readClipboard(), "before the run");

    prompt.release();
    EXPECT_FALSE(tools->keys().heldElsewhere()) << "the probe took nothing for itself";
    ASSERT_TRUE(prompt.grab()) << "and left no grab behind";
    prompt.release();
}

TEST_F(TextX11, AQtTextFieldGetsCopyAndPasteAndTheClipboardComesBack)
{
    ownClipboard("before the run");
    Probe field = startProbe({"field", "brixol-field", "hello field"});
    ASSERT_TRUE(field.ready);
    ASSERT_TRUE(focus(field.window));

    std::optional<std::optional<QString>> grabbed;
    ASSERT_TRUE(tools->clip().begin(
        tools.get(), [&] { tools->clip().grabSelection([&](std::optional<QString> t) { grabbed = t; }); }));
    ASSERT_TRUE(waitFor([&] { return grabbed.has_value(); }));
    EXPECT_EQ(*grabbed, QString("hello field"));

    bool done = false;
    tools->clip().pasteAndEnd("pasted text", [&] { done = true; });
    EXPECT_TRUE(waitForLine(field, "text:pasted text")) << "Ctrl+V replaced the selection";
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(readClipboard(), "before the run");
}

// An owner that never answers: the snapshot is read off the main thread, which keeps turning
// (a 1 ms timer fires) until the read gives up; then the copy goes on as usual.
TEST_F(TextX11, ABorrowingAgainstASilentOwnerLeavesTheMainThreadTurning)
{
    Probe field = startProbe({"field", "brixol-silent", "hello field"});
    ASSERT_TRUE(field.ready);
    ASSERT_TRUE(focus(field.window));
    const std::uint64_t before = fp.platform.clipboard->changeCount();
    QProcess owner;
    owner.start(BOX_CLIPBOARD_OFFER, {"--owner=silent"});
    ASSERT_TRUE(owner.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return owner.canReadLine() || owner.waitForReadyRead(50); }, 30000));
    ASSERT_EQ(owner.readLine().trimmed(), "owner");
    ASSERT_TRUE(waitFor([&] { return fp.platform.clipboard->changeCount() != before; }));

    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&turns] { ++turns; });
    beat.start(1);
    int turnsWhenReady = -1;
    std::optional<std::optional<QString>> grabbed;
    ASSERT_TRUE(tools->clip().begin(tools.get(), [&] {
        turnsWhenReady = turns;
        tools->clip().grabSelection([&](std::optional<QString> t) { grabbed = t; });
    }));
    EXPECT_EQ(turnsWhenReady, -1) << "another client's content is never read on the spot";
    EXPECT_FALSE(tools->clip().begin(tools.get(), [] {})) << "the borrowing is open while its snapshot is read";
    ASSERT_TRUE(waitFor([&] { return grabbed.has_value(); }));
    EXPECT_GT(turnsWhenReady, 0) << "the main thread turned while the owner was read";
    EXPECT_TRUE(tools->clip().held().items.empty()) << "nothing of the silent owner could be kept";
    EXPECT_EQ(*grabbed, QString("hello field"));
    tools->clip().end();
    owner.kill();
    owner.waitForFinished(5000);
}

TEST_F(TextX11, ATerminalIsGrabbedWithCtrlShiftCAndItsProgramGoesOn)
{
    ownClipboard("before the run");
    const QString pidFile = tmp.filePath("sleep.pid");
    QProcess term;
    term.start("stterm", {"-t", "brixol-term", "-g", "60x8", "-e", "sh", "-c",
                          QString("echo MARKERTEXT; echo $$ > %1; exec sleep 31.5").arg(pidFile)});
    ASSERT_TRUE(term.waitForStarted(30000));
    ASSERT_TRUE(waitFor([&] { return QFile(pidFile).size() > 0; }, 15000));
    const std::optional<ActiveWindow::Id> window = findWindow("brixol-term");
    ASSERT_TRUE(window);
    ASSERT_TRUE(focus(*window));
    EXPECT_EQ(fp.platform.activeWindow->windowClass(*window), QString("st-256color"));

    // Double-click the first word of the terminal's first line, until the terminal has drawn it
    // and selected it.
    const QRect g = geometryOf(*window);
    bool selected = false;
    for (int attempt = 0; attempt < 20 && !selected; ++attempt) {
        if (attempt > 0)
            settle(700); // past the terminal's triple-click time, so the next pair is a double-click again
        run("xdotool", {"mousemove", QString::number(g.x() + 20), QString::number(g.y() + 8), "click", "--repeat", "2",
                        "--delay", "80", "1"});
        QByteArray primary;
        selected = run("xclip", {"-selection", "primary", "-o"}, &primary) && primary.trimmed() == "MARKERTEXT";
    }
    ASSERT_TRUE(selected);

    std::optional<std::optional<QString>> grabbed;
    ASSERT_TRUE(tools->clip().begin(
        tools.get(), [&] { tools->clip().grabSelection([&](std::optional<QString> t) { grabbed = t; }); }));
    ASSERT_TRUE(waitFor([&] { return grabbed.has_value(); }));
    tools->clip().end();
    ASSERT_TRUE(grabbed->has_value());
    EXPECT_EQ(grabbed->value().trimmed(), QString("MARKERTEXT")) << "a line selection ends with its line feed";

    // Ctrl+C would have interrupted the sleep.
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString pid = QString::fromLatin1(f.readAll()).trimmed();
    settle(300);
    QFile cmdline("/proc/" + pid + "/cmdline");
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly)) << "the sleep is gone";
    EXPECT_TRUE(cmdline.readAll().startsWith("sleep"));
    EXPECT_EQ(readClipboard(), "before the run");
    term.kill();
    term.waitForFinished(5000);
}

TEST_F(TextX11, AClickOnTheNoticeReachesTheWindowBeneath)
{
    Font_::registerBundled();
    Settings settings{defaults, login};
    ViewEngine engine{settings, appearance};
    TextTools shown{fp.platform, &engine, {}};
    const auto frame = TextTools::placeNotice(fp.platform.screens->screens(), {100, 100});
    ASSERT_TRUE(frame);
    const QRect x = ToolPanel::toX(*frame, QGuiApplication::primaryScreen()->geometry());
    Probe beneath = startProbe({"clicks", "brixol-beneath", QString::number(x.x()), QString::number(x.y()),
                                QString::number(x.width()), QString::number(x.height())});
    ASSERT_TRUE(beneath.ready);
    ASSERT_TRUE(run("xdotool", {"mousemove", "100", "100"}));

    shown.show("command", "إشعار فوق نافذة");
    ASSERT_TRUE(waitFor([&] { return shown.noticePanel()->isExposed() && shown.notice().present(); }));
    ASSERT_TRUE(waitFor([&] {
        auto* stage = shown.noticePanel()->rootObject()->findChild<QQuickItem*>("stage");
        const auto items = stage->childItems();
        return !items.isEmpty() && items.front()->opacity() > 0.99;
    })) << "the capsule's entrance";
    const QPoint centre = x.center() + QPoint(0, 15);
    ASSERT_TRUE(run("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"}));
    EXPECT_TRUE(waitForLine(beneath, "press"));
    EXPECT_TRUE(shown.noticePanel()->isVisible());
}

} // namespace

namespace {

// The server's key map gets an English and an Arabic group, as `setxkbmap -layout us,ara` gives
// a user; put back to one group afterwards.
struct LayoutX11 : TextX11 {
    void SetUp() override
    {
        TextX11::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(run("setxkbmap", {"-layout", "us,ara"}));
        fp.platform.keyboardLayouts = std::make_unique<XkbLayouts>();
        tools = std::make_unique<TextTools>(fp.platform, nullptr, [](double) {});
    }
    void TearDown() override
    {
        TextX11::TearDown();
        if (QGuiApplication::platformName() == "xcb")
            run("setxkbmap", {"-layout", "us"});
    }

    // The key that types "l" in the English group (and "م" in the Arabic one), pressed as a user
    // would: its key code only, read in whatever group is locked.
    void pressL() { fp.platform.keyPoster->post(KeyStroke{'l', 0}); }
};

TEST_F(LayoutX11, FixesGibberishBothWaysAndSwitchesTheLayout)
{
    ASSERT_EQ(tools->fixer().enGroup(), 0);
    ASSERT_EQ(tools->fixer().arGroup(), 1);
    ownClipboard("before the run");

    Probe latin = startProbe({"field", "brixol-latin", "lvpfh"});
    ASSERT_TRUE(latin.ready);
    ASSERT_TRUE(focus(latin.window));
    tools->fixer().run();
    EXPECT_TRUE(waitForLine(latin, "text:مرحبا")) << "the selection was replaced";
    ASSERT_TRUE(waitFor([&] { return !tools->fixer().running(); }));
    EXPECT_EQ(readClipboard(), "before the run");
    pressL();
    EXPECT_TRUE(waitForLine(latin, "text:مرحبام")) << "the Arabic group is locked now";

    Probe arabic = startProbe({"field", "brixol-arabic", "اثممخ"});
    ASSERT_TRUE(arabic.ready);
    ASSERT_TRUE(focus(arabic.window));
    tools->fixer().run();
    EXPECT_TRUE(waitForLine(arabic, "text:hello")) << "pasted with the Arabic group still locked";
    ASSERT_TRUE(waitFor([&] { return !tools->fixer().running(); }));
    EXPECT_EQ(readClipboard(), "before the run");
    pressL();
    EXPECT_TRUE(waitForLine(arabic, "text:hellol")) << "back to the English group";
}

} // namespace
