#include "shell/AppDelegate.h"

#include "core/Observe.h"
#include "overlay/DrawToolbarModel.h"
#include "overlay/OverlayWindow.h"
#include "overlay/ZoomWindow.h"
#include "panel/PanelModel.h"
#include "settings/Ink.h"
#include "shell/StatusIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPixmap>
#include <QScreen>

namespace brixol {

Q_LOGGING_CATEGORY(lcShell, "brixol.shell")

AppDelegate* appController = nullptr;

namespace {
constexpr double tickInterval = 1.0 / 120.0;

template <class F, class... Args> void call(const std::function<F>& f, Args&&... args)
{
    if (f)
        f(std::forward<Args>(args)...);
}
} // namespace

AppDelegate::AppDelegate(Platform& p, Settings& settings, Tools t, QObject* parent)
    : QObject(parent), platform(p), s(settings), tools(std::move(t))
{
    // Whatever a setting switches, the sleeping tick must see it.
    const QMetaObject& store = *s.metaObject();
    const QMetaMethod wake = metaObject()->method(metaObject()->indexOfSlot("wakeTick()"));
    for (int i = store.propertyOffset(); i < store.propertyCount(); ++i)
        if (const QMetaProperty property = store.property(i); property.hasNotifySignal())
            connect(&s, property.notifySignal(), this, wake, Qt::UniqueConnection);
}

AppDelegate::~AppDelegate()
{
    // A sleeping tick left its wake-up with the layers and the input poll, which outlive it.
    Layer::onNextChange(nullptr);
    platform.input->watchActivity(nullptr);
}

void AppDelegate::applicationDidFinishLaunching()
{
    appController = this;
    registerLogin();
    watchCompositor();
    // The tray icon first: it is what tells the user the program has started.
    buildStatusItem();
    // Text fields bind the standard editing shortcuts themselves on Linux: there is no main menu.
    buildOverlays();
    buildPanels();
    watchMeetings();
    call(tools.startBox);
    subscribe();
    watchScreens();
    startTick();
    scheduleFirstRunActions();
}

void AppDelegate::registerLogin()
{
    LoginItem& login = *platform.loginItem;
    if (s.d().unreadableAtOpen()) {
        // The user's wish went with the unreadable file. The entry as it stands is the best
        // record of it: left alone, and written down so that later starts leave it alone too.
        s.d().setValue("loginOff", login.status() == LoginItem::Status::NotRegistered);
        return;
    }
    if (s.d().boolValue("loginOff"))
        return;
    // An entry the user switched off in the desktop's own settings stays off.
    const LoginItem::Status status = login.status();
    if (status == LoginItem::Status::Enabled || status == LoginItem::Status::Disabled)
        return;
    login.registerItem(); // a refusal is not reported: refreshLogin() shows the real state
    s.refreshLogin();
}

void AppDelegate::buildStatusItem()
{
    StatusItem& item = *platform.statusItem;
    item.setOnClick([this] { togglePanel(); });
    updateStatusIcon();
    // The icon is drawn in the tray's foreground colour, which follows the colour scheme.
    platform.appearance->onChanged([this] { updateStatusIcon(); });
    item.show();
}

void AppDelegate::updateStatusIcon()
{
    const QColor color = Ink::text.resolve(platform.appearance->dark());
    QIcon icon;
    for (double scale : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(drawStatusIcon(s.enabled(), color, scale)));
    platform.statusItem->setIcon(icon);
}

void AppDelegate::subscribe()
{
    Scheduler& sched = *platform.scheduler;
    bag.push_back(
        observe(s.autoPasteStream(), Delivery::LaterWrites, sched, this, [this](bool on) { askTrustIfNeeded(on); }));
    bag.push_back(
        observe(s.drawingStream(), Delivery::LaterWrites, sched, this, [this](bool on) { applyDrawing(on); }));
    bag.push_back(observe(s.enabledStream(), Delivery::LaterWrites, sched, this, [this](bool on) {
        if (!on)
            s.setDrawing(false);
        updateStatusIcon();
    }));
    if (magnifier)
        magnifier->setOnError([this](const CaptureError& error) {
            qCWarning(lcShell, "Brixol zoom error: %s", qUtf8Printable(error.describe()));
            askCapturePermission(CaptureUse::zoom, error.reason());
        });
    bag.push_back(
        observe(s.keysStream(), Delivery::CurrentAndLater, sched, this, [this](bool on) { askTrustIfNeeded(on); }));
}

void AppDelegate::askTrustIfNeeded(bool wanted)
{
    if (!wanted || !keystrokes || keystrokes->trusted())
        return;
    if (panelShown())
        hidePanel();
    keystrokes->requestTrust();
}

void AppDelegate::watchScreens()
{
    // Another program's window raised over the overlays: put ours back on top, panels above.
    platform.stackWatch->setOnForeignRestack([this] { platform.windows->restack(); });
    // Connecting a display sends a burst of signals (added, moved, primary changed): one rebuild.
    platform.screens->setOnChanged([this] {
        if (screenRebuildPending_)
            return;
        screenRebuildPending_ = true;
        platform.scheduler->defer(this, [this] { rebuildForScreens(); });
    });
}

void AppDelegate::rebuildForScreens()
{
    screenRebuildPending_ = false;
    wakeTick(); // the pointer may be on another screen now, and the zoom may follow it
    if (magnifier)
        magnifier->stop();
    inkBeforeScreenRebuild();
    buildOverlays();
    // An open popover was placed for the screens there were (perhaps none at all).
    if (panelShown())
        placePopover();
}

void AppDelegate::watchCompositor()
{
    if (!platform.compositor)
        return;
    compositing_ = platform.compositor->running();
    platform.compositor->setOnChanged([this](bool running) { compositorChanged(running); });
}

// Without a compositing manager the clear parts of a translucent window show black, so every
// full-screen overlay would hide the whole screen: they are unmapped at once, and made anew when a
// manager runs again.
void AppDelegate::compositorChanged(bool running)
{
    if (running == compositing_)
        return;
    compositing_ = running;
    wakeTick(); // the zoom waits for the compositor
    qCInfo(lcShell, "compositing manager %s", running ? "running again" : "gone");
    if (running) {
        buildOverlays();
        if (s.drawing())
            applyDrawing(true);
        return;
    }
    if (magnifier)
        magnifier->stop();
    if (zoomWindow)
        zoomWindow->hide();
    if (toolbar)
        toolbar->orderOut();
    inkBeforeScreenRebuild();
    for (const OverlayPair& pair : overlays)
        if (pair.window)
            pair.window->hide(); // the keyboard grab of drawing mode goes with it
    overlays.clear();
    heldDrag.reset();
    // The alert runs its own event loop: not from within the watch's delivery, and one at a time.
    if (compositorAlertPending_)
        return;
    compositorAlertPending_ = true;
    platform.scheduler->defer(this, [this] {
        platform.alerts->run("توقّف مدير تركيب النوافذ",
                             QString("أخفى بريكسول تأثيراته والتكبير وشريط الرسم، لأنها بدون مدير تركيب (مثل "
                                     "picom) تظهر سوداء وتحجب الشاشة كلها. تعود وحدها حين يعمل مدير التركيب من "
                                     "جديد."),
                             {"حسناً"});
        compositorAlertPending_ = false;
    });
}

void AppDelegate::buildOverlays()
{
    for (const OverlayPair& pair : overlays)
        if (pair.window)
            pair.window->hide();
    std::vector<OverlayPair> built;
    // Screens that change while no compositing manager runs get their overlays when one is back.
    if (!compositing_) {
        overlays.clear();
        return;
    }
    const QList<QScreen*> qtScreens = QGuiApplication::screens();
    for (const ScreenInfo& screen : platform.screens->screens()) {
        auto view = std::make_shared<OverlayView>(Size{screen.frame.width(), screen.frame.height()}, s, *platform.clock,
                                                  *platform.scheduler);
        view->setHost(this);
        std::shared_ptr<OverlayWindow> window;
        const auto qtScreen = std::find_if(qtScreens.begin(), qtScreens.end(),
                                           [&](const QScreen* q) { return q->name() == screen.name; });
        if (qtScreen != qtScreens.end()) {
            window = std::make_shared<OverlayWindow>(*qtScreen, view, *platform.clock, platform.surfaces.get());
            window->setInputTransparent(!s.drawing());
            window->updateCursor();
            platform.windows->add(window.get(), overlayLevel);
            window->show();
            platform.windows->raise(window.get());
            platform.input->holdPresses(window->winId());
        }
        built.push_back({screen, window, view});
    }
    overlays = std::move(built);
}

void AppDelegate::startTick()
{
    platform.tick->start(tickInterval, [this] { tick(); });
}

void AppDelegate::scheduleFirstRunActions()
{
    UserDefaults& d = s.d();
    Scheduler& sched = *platform.scheduler;

    const QJsonValue debugShow = d.value("debugShow");
    if (debugShow.isString()) {
        const QString what = debugShow.toString();
        sched.after(1.0, this, [this, what] {
            if (what == "hub")
                call(tools.showHub);
            else if (what == "prompter")
                call(tools.showPrompter);
            else
                showPanel();
        });
    }
    // Each key is set when what it stands for has actually shown: a hint that never appeared
    // (no notice hook yet, no popover) comes again at the next start.
    if (!d.boolValue("hubIntroduced")) {
        sched.after(1.2, this, [this] {
            if (!tools.notice)
                return;
            tools.notice(QString("command"), QString("جديد: اضغط Ctrl مطوّلاً"),
                         QString("مركز الأوامر: كل أدوات بريكسول بحرف واحد"));
            s.d().setValue("hubIntroduced", true);
        });
    }
    if (!d.boolValue("welcomed")) {
        sched.after(0.6, this, [this] {
            showPanel();
            if (panelShown())
                s.d().setValue("welcomed", true);
        });
    }
}

} // namespace brixol
