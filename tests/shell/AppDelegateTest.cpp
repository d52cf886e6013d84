#include "shell/AppDelegate.h"
#include "platform/fake/Fakes.h"
#include "settings/Settings.h"
#include "support/ToolFakes.h"
#include "ui/ViewEngine.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace brixol;

namespace {

// The shell over fakes, with every tool hook, the popover and the toolbar recording what reached
// them and when.
struct Launch : ::testing::Test {
    FakePlatform fake;
    FakeLoginItem& login = *fake.loginItem;
    MemoryDefaults& d = *fake.defaults;
    // The views' engine outlives every launch of the fixture (its singletons are registered once).
    MemoryDefaults viewDefaults;
    Settings viewSettings{viewDefaults, login};
    ViewEngine views{viewSettings, *fake.appearance};
    std::unique_ptr<Settings> s;
    std::unique_ptr<AppDelegate> delegate;
    std::vector<std::pair<QString, double>> calls; // (what, when since launch)
    FakeZoomStream zoom;
    FakeKeyDisplay keys;
    bool& trusted = keys.isTrusted;
    double launchedAt = 0;

    // The panels report their hiding while the delegate goes: before what they report to.
    ~Launch() override { delegate.reset(); }

    void record(const QString& what) { calls.emplace_back(what, fake.clock->t - launchedAt); }

    void launch()
    {
        s = std::make_unique<Settings>(d, login);
        AppDelegate::Tools t;
        t.showHub = [this] { record("showHub"); };
        t.showPrompter = [this] { record("showPrompter"); };
        t.notice = [this](const QString& symbol, const QString& title, const QString& subtitle) {
            record("notice " + symbol + " " + title + " / " + subtitle);
        };
        delegate = std::make_unique<AppDelegate>(fake.platform, *s, t);
        zoom.onStop = [this] { record("stopMagnifier"); };
        keys.onRequestTrust = [this] { record("requestTrust"); };
        delegate->magnifier = &zoom;
        delegate->keystrokes = &keys;
        delegate->views = &views;
        launchedAt = fake.clock->t;
        delegate->applicationDidFinishLaunching();
        QObject::connect(delegate->popover.get(), &QWindow::visibleChanged,
                         [this](bool shown) { record(shown ? "showPanel" : "hidePanel"); });
        QObject::connect(delegate->toolbar.get(), &QWindow::visibleChanged,
                         [this](bool shown) { record(shown ? "toolbar shown" : "toolbar hidden"); });
    }

    std::vector<QString> what() const
    {
        std::vector<QString> out;
        for (const auto& [w, t] : calls)
            out.push_back(w);
        return out;
    }
    std::vector<QString> settle()
    {
        calls.clear();
        fake.scheduler->runPending();
        return what();
    }
};

const QString hubNotice = "notice command جديد: اضغط Ctrl مطوّلاً / مركز الأوامر: كل أدوات بريكسول بحرف واحد";

} // namespace

TEST_F(Launch, FirstLaunchShowsThePopoverThenTheHubNoticeAndTheSecondNeither)
{
    launch();
    EXPECT_EQ(appController, delegate.get());
    EXPECT_FALSE(d.values.contains("welcomed")) << "set once the popover has shown";
    fake.scheduler->advance(1.0);
    EXPECT_EQ(d.values["welcomed"], true);
    EXPECT_FALSE(d.values.contains("hubIntroduced")) << "set once the notice has shown";
    fake.scheduler->advance(1.0);
    EXPECT_EQ(d.values["hubIntroduced"], true);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "showPanel");
    EXPECT_NEAR(calls[0].second, 0.6, 1e-9);
    EXPECT_EQ(calls[1].first, hubNotice);
    EXPECT_NEAR(calls[1].second, 1.2, 1e-9);
    EXPECT_EQ(delegate->overlays.size(), 1u) << "one overlay per screen";

    // Second launch, same domain.
    delegate.reset();
    calls.clear();
    launch();
    fake.scheduler->advance(2.0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Launch, AFirstRunHintThatCouldNotShowComesAgain)
{
    // No notice hook (the tool that shows notices is not there), no tray to open the popover at.
    s = std::make_unique<Settings>(d, login);
    delegate = std::make_unique<AppDelegate>(fake.platform, *s);
    delegate->views = &views;
    delegate->applicationDidFinishLaunching();
    delegate->popover.reset();
    fake.scheduler->advance(2.0);
    EXPECT_FALSE(d.values.contains("hubIntroduced"));
    EXPECT_FALSE(d.values.contains("welcomed"));

    delegate.reset();
    launch();
    fake.scheduler->advance(2.0);
    EXPECT_EQ(what(), (std::vector<QString>{"showPanel", hubNotice}));
    EXPECT_EQ(d.values["hubIntroduced"], true);
    EXPECT_EQ(d.values["welcomed"], true);
}

TEST_F(Launch, LoginItemAtLaunch)
{
    struct Case {
        const char* name;
        bool loginOff;
        LoginItem::Status before;
        int registers;
        bool enabledAfter;
        bool unreadable = false;       // the stored settings could not be read at start
        QJsonValue loginOffAfter = {}; // undefined: not written
    };
    const Case cases[] = {
        {"first launch registers", false, LoginItem::Status::NotRegistered, 1, true},
        {"already enabled: nothing", false, LoginItem::Status::Enabled, 0, true},
        {"switched off by the user", true, LoginItem::Status::NotRegistered, 0, false},
        {"switched off, even if enabled", true, LoginItem::Status::Enabled, 0, true},
        {"switched off in the desktop's settings", false, LoginItem::Status::Disabled, 0, false},
        {"unreadable settings, no entry: left off", false, LoginItem::Status::NotRegistered, 0, false, true, true},
        {"unreadable settings, an entry: left on", false, LoginItem::Status::Enabled, 0, true, true, false},
        {"unreadable settings, entry switched off", false, LoginItem::Status::Disabled, 0, false, true, false},
    };
    for (const Case& c : cases) {
        d.values = {};
        d.unreadable = c.unreadable;
        if (c.loginOff)
            d.values.insert("loginOff", true);
        login.current = c.before;
        login.registerCalls = 0;
        delegate.reset();
        launch();
        EXPECT_EQ(login.registerCalls, c.registers) << c.name;
        EXPECT_EQ(s->loginEnabled(), c.enabledAfter) << c.name;
        if (c.unreadable) {
            EXPECT_EQ(d.values.value("loginOff"), c.loginOffAfter) << c.name;
        }
    }
    d.unreadable = false;

    // A refused registration is dropped; the setting shows the re-read state.
    d.values = {};
    login.current = LoginItem::Status::NotRegistered;
    login.statusAfterRegister = LoginItem::Status::RequiresApproval;
    delegate.reset();
    launch();
    EXPECT_FALSE(s->loginEnabled());
}

TEST_F(Launch, DebugShowOpensTheNamedToolAfterOneSecond)
{
    const std::pair<QJsonValue, QString> cases[] = {
        {"hub", "showHub"}, {"prompter", "showPrompter"}, {"box", "showPanel"}, {"", "showPanel"}, {QJsonValue(), ""}};
    for (const auto& [value, expected] : cases) {
        d.values = {{"welcomed", true}, {"hubIntroduced", true}};
        if (!value.isNull())
            d.values.insert("debugShow", value);
        delegate.reset();
        calls.clear();
        launch();
        calls.clear();
        fake.scheduler->advance(0.99);
        EXPECT_TRUE(calls.empty());
        fake.scheduler->advance(0.02);
        EXPECT_EQ(what(), expected.isEmpty() ? std::vector<QString>{} : std::vector<QString>{expected})
            << value.toString().toStdString();
    }
}

TEST_F(Launch, LaunchValuesCauseNoReactionButTheFirstWriteDoes)
{
    d.values = {{"welcomed", true}, {"hubIntroduced", true}};
    launch();
    EXPECT_TRUE(settle().empty());

    // Leaving drawing mode shows as the ink being cleared, entering it as the toolbar shown.
    delegate->pushStroke(ShapeLayer::make());
    s->setDrawing(false); // equal to the launch value, still the first write
    EXPECT_TRUE(settle().empty());
    EXPECT_TRUE(delegate->strokes.empty()) << "drawing mode's reaction ran";
    delegate->pushStroke(ShapeLayer::make());
    s->setDrawing(false);
    EXPECT_TRUE(settle().empty());
    EXPECT_EQ(delegate->strokes.size(), 1u) << "a repeat does not reach it";
    s->setDrawing(true);
    EXPECT_EQ(settle(), std::vector<QString>{"toolbar shown"});
}

TEST_F(Launch, PausingEndsDrawingAndRedrawsTheIcon)
{
    d.values = {{"welcomed", true}, {"hubIntroduced", true}};
    launch();
    settle();
    s->setDrawing(true);
    settle();
    const int icons = fake.statusItem->iconUpdates;
    delegate->pushStroke(ShapeLayer::make());
    s->setEnabled(false);
    settle();
    EXPECT_TRUE(delegate->strokes.empty()) << "drawing mode ended";
    EXPECT_FALSE(s->drawing());
    EXPECT_EQ(fake.statusItem->iconUpdates, icons + 1);

    s->setEnabled(true);
    EXPECT_TRUE(settle().empty());
    EXPECT_FALSE(s->drawing()) << "resuming does not bring drawing back";
    EXPECT_EQ(fake.statusItem->iconUpdates, icons + 2);
}

TEST_F(Launch, KeysAskForTrustAtLaunchWhenUntrusted)
{
    d.values = {{"welcomed", true}, {"hubIntroduced", true}, {"keys", true}};
    trusted = false;
    launch();
    delegate->showPanel();
    EXPECT_EQ(settle(), (std::vector<QString>{"hidePanel", "requestTrust"}));

    s->setAutoPaste(true);
    EXPECT_EQ(settle(), std::vector<QString>{"requestTrust"});
    trusted = true;
    s->setKeys(false);
    s->setKeys(true);
    EXPECT_TRUE(settle().empty());
}

TEST_F(Launch, ABurstOfScreenChangesRebuildsOnce)
{
    d.values = {{"welcomed", true}, {"hubIntroduced", true}};
    launch();
    settle();
    const OverlayView* before = delegate->overlays.at(0).view.get();
    fake.screens->list.push_back({"fake-1", QRectF(1920, 0, 1280, 1024), 1});
    fake.screens->change();
    fake.screens->change();
    fake.screens->change();
    EXPECT_EQ(settle(), std::vector<QString>{"stopMagnifier"});
    ASSERT_EQ(delegate->overlays.size(), 2u);
    EXPECT_NE(delegate->overlays[0].view.get(), before);
    EXPECT_EQ(delegate->overlays[1].view->size(), (Size{1280, 1024}));
    fake.screens->list.pop_back();
    fake.screens->change();
    EXPECT_EQ(settle(), std::vector<QString>{"stopMagnifier"});
    EXPECT_EQ(delegate->overlays.size(), 1u);
}

TEST_F(Launch, StatusItemAndTick)
{
    launch();
    EXPECT_TRUE(fake.statusItem->shown);
    EXPECT_FALSE(fake.statusItem->icon.isNull());
    fake.statusItem->click();
    EXPECT_TRUE(delegate->panelShown());
    fake.statusItem->click();
    EXPECT_FALSE(delegate->panelShown());

    EXPECT_DOUBLE_EQ(fake.tick->interval, 1.0 / 120.0);
    fake.tick->tick();
    fake.tick->tick();
    EXPECT_EQ(delegate->tickCount, 2);
}

TEST_F(Launch, MeetingProgramsSetAndClearTheMeetingApp)
{
    d.values = {{"welcomed", true}, {"hubIntroduced", true}};
    fake.processes->list = {{7, "bash"}, {50, "teams-for-linux"}, {90, "zoom"}, {120, "Zoom"}};
    launch();
    EXPECT_EQ(s->meetingApp(), "Teams") << "the lowest process id wins";

    QSignalSpy writes(s.get(), &Settings::meetingAppChanged);
    fake.scheduler->advance(2.0);
    EXPECT_EQ(writes.count(), 0) << "nothing changed, nothing written";

    fake.processes->list = {{7, "bash"}, {90, "zoom"}};
    fake.scheduler->advance(2.0);
    EXPECT_EQ(s->meetingApp(), "Zoom");

    // Names are compared exactly: a look-alike is no meeting program.
    fake.processes->list = {{7, "bash"}, {91, "zoom "}, {92, "ZOOM"}, {93, "teams2"}};
    fake.scheduler->advance(2.0);
    EXPECT_FALSE(s->meetingApp().has_value());
    EXPECT_EQ(writes.count(), 2);
}

TEST_F(Launch, CaptureFailureFirstRequestsThenAlerts)
{
    d.values = {{"welcomed", true}, {"hubIntroduced", true}};
    launch();
    settle();

    // First failure while zooming: the request is granted on X11 and the zoom comes back.
    s->setZoomOn(true);
    delegate->showPanel();
    calls.clear();
    delegate->askCapturePermission(AppDelegate::CaptureUse::zoom, "no compositing manager");
    EXPECT_EQ(what(), (std::vector<QString>{"stopMagnifier", "hidePanel"}));
    EXPECT_EQ(d.values["askedCapture"], true);
    EXPECT_TRUE(s->zoomOn());
    EXPECT_TRUE(fake.alerts->shown.empty());

    // A first failure of a region screenshot must not switch the zoom on.
    d.values.remove("askedCapture");
    s->setZoomOn(false);
    delegate->askCapturePermission(AppDelegate::CaptureUse::textRecognition);
    EXPECT_FALSE(s->zoomOn());

    // A failing zoom stream goes the same way, with its own reason.
    s->setZoomOn(true);
    ASSERT_TRUE(zoom.onError);
    const CaptureError noCompositor{CaptureError::Kind::noCompositor, {}};
    zoom.onError(noCompositor);
    EXPECT_FALSE(s->zoomOn());
    ASSERT_EQ(fake.alerts->shown.size(), 1u);
    EXPECT_EQ(fake.alerts->shown[0].informative.split("\n\n").first(), noCompositor.reason());
    fake.alerts->shown.clear();

    // Later failures: the alert, with the failure's reason, and the zoom stays off. Each use says
    // what failed in its own words; none speaks of a permission, which X11 does not have.
    struct Case {
        AppDelegate::CaptureUse use;
        QString reason;
        QString title;
        QString body;
    };
    const QString zoomTail = "بريكسول لا يسجّل ولا يحفظ أي شيء؛ يكبّر ما تراه على الشاشة فقط.";
    const QString textTail = "بريكسول لا يسجّل ولا يحفظ أي شيء؛ يقرأ نص المنطقة التي تحدّدها فقط.";
    const Case cases[] = {
        {AppDelegate::CaptureUse::zoom, "Composite extension missing", "تعذّر تكبير الشاشة",
         "Composite extension missing\n\n" + zoomTail},
        {AppDelegate::CaptureUse::textRecognition, noCompositor.reason(), "تعذّر التقاط المنطقة لقراءة نصها",
         noCompositor.reason() + "\n\n" + textTail},
        {AppDelegate::CaptureUse::textRecognition,
         {},
         "تعذّر التقاط المنطقة لقراءة نصها",
         "تعذّر التقاط الشاشة لسبب غير معروف.\n\n" + textTail},
    };
    for (const Case& c : cases) {
        fake.alerts->shown.clear();
        s->setZoomOn(true);
        delegate->askCapturePermission(c.use, c.reason);
        EXPECT_FALSE(s->zoomOn());
        ASSERT_EQ(fake.alerts->shown.size(), 1u);
        EXPECT_EQ(fake.alerts->shown[0].message, c.title);
        EXPECT_FALSE(c.title.contains("إذن"));
        EXPECT_EQ(fake.alerts->shown[0].informative, c.body);
        EXPECT_EQ(fake.alerts->shown[0].buttons, QStringList{"لاحقاً"});
    }
}
