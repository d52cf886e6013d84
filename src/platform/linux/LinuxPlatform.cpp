#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/DBusFileReveal.h"
#include "platform/linux/DialogAlerts.h"
#include "platform/linux/GtkCssSelectionColor.h"
#include "platform/linux/InotifyWatch.h"
#include "platform/linux/JsonDefaults.h"
#include "platform/linux/MonotonicClock.h"
#include "platform/linux/NoTranslator.h"
#include "platform/linux/PortalAppearance.h"
#include "platform/linux/ProcScan.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/QtSounds.h"
#include "platform/linux/SystemWallClock.h"
#include "platform/linux/TimerfdTick.h"
#include "platform/linux/TrayStatusItem.h"
#include "platform/linux/X11CaptureExclusion.h"
#include "platform/linux/XCompositeCapture.h"
#include "platform/linux/XShapeInputRegion.h"
#include "platform/linux/XcbCompositorWatch.h"
#include "platform/linux/XShmSurface.h"
#include "platform/linux/XTestKeyPoster.h"
#include "platform/linux/XcbActiveWindow.h"
#include "platform/linux/XcbInputPoll.h"
#include "platform/linux/XcbStackWatch.h"
#include "platform/linux/XdgLoginItem.h"
#include "platform/linux/XiButtonWatch.h"
#include "platform/linux/XiKeyMonitor.h"
#include "platform/linux/XkbLayouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace brixol {

QString configFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("brixol");
}

namespace {

// A login starts the installed program once there is one (cmake --install), so that a build tree
// cleaned or moved later does not leave the entry naming nothing.
QString loginProgram()
{
    QString installed = QStandardPaths::findExecutable("brixol");
    if (installed.isEmpty())
        installed = QStandardPaths::findExecutable("brixol", {QDir::home().filePath(".local/bin")});
#ifdef BRIXOL_BUILD_TREE
    const QString buildTree = QStringLiteral(BRIXOL_BUILD_TREE);
#else
    const QString buildTree;
#endif
    return XdgLoginItem::programForLogin(QCoreApplication::applicationFilePath(), buildTree, installed);
}

} // namespace

Platform makeLinuxPlatform()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    Platform p;
    p.clock = std::make_unique<MonotonicClock>();
    p.scheduler = std::make_unique<QtScheduler>();
    // The teleprompter's script, up to a megabyte, in a file of its own beside the settings.
    p.defaults = std::make_unique<JsonDefaults>(
        QDir(configFolder()).filePath("brixol.json"),
        QHash<QString, QString>{{"prompterText", QDir(configFolder()).filePath("prompter-script.txt")}});
    p.loginItem = std::make_unique<XdgLoginItem>(QDir(config).filePath("autostart"), loginProgram());
    p.statusItem = std::make_unique<TrayStatusItem>();
    p.screens = std::make_unique<QtScreens>();
    p.tick = std::make_unique<TimerfdTick>();
    p.appearance = std::make_unique<PortalAppearance>();
    p.windows = std::make_unique<WindowStack>([](QWindow* w) { w->raise(); });
    p.surfaces = std::make_unique<XShmSurfaces>();
    p.input = std::make_unique<XcbInputPoll>([] {
        const QScreen* primary = QGuiApplication::primaryScreen();
        return primary ? primary->geometry() : QRect();
    });
    p.wallClock = std::make_unique<SystemWallClock>();
    p.clipboard = std::make_unique<QtClipboard>();
    p.shotWatch = std::make_unique<InotifyWatch>();
    p.screenshotDefaults = std::make_unique<JsonDefaults>(QDir(configFolder()).filePath("screencapture.json"));
    p.processes = std::make_unique<ProcScan>();
    p.alerts = std::make_unique<DialogAlerts>();
    p.sounds = std::make_unique<QtSounds>();
    p.stackWatch = std::make_unique<XcbStackWatch>(*p.windows);
    p.compositor = std::make_unique<XcbCompositorWatch>();
    p.keyMonitor = std::make_unique<XiKeyMonitor>(*p.windows);
    p.buttonWatch = std::make_unique<XiButtonWatch>();
    p.capture = std::make_unique<XCompositeCapture>([w = p.windows.get()] { return w->ownWindowIds(); });
    p.activeWindow = std::make_unique<XcbActiveWindow>();
    p.inputRegion = std::make_unique<XShapeInputRegion>();
    p.keyPoster = std::make_unique<XTestKeyPoster>();
    p.captureExclusion = std::make_unique<X11CaptureExclusion>();
    p.fileReveal = std::make_unique<DBusFileReveal>();
    p.keyboardLayouts = std::make_unique<XkbLayouts>();
    p.selectionColor = std::make_unique<GtkCssSelectionColor>(config);
    p.translator = std::make_unique<NoTranslator>();
    return p;
}

} // namespace brixol
