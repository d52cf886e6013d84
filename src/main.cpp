// The program's entry: check the session, build the Linux platform and the shell, run.

#include "box/BoxController.h"
#include "box/BoxPanel.h"
#include "box/BoxStore.h"
#include "hub/Hub.h"
#include "overlay/KeyHudPanel.h"
#include "overlay/Magnifier.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/SignalQuit.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/TesseractRecognizer.h"
#include "platform/linux/TimerfdTick.h"
#include "platform/linux/X11Session.h"
#include "prompter/Prompter.h"
#include "prompter/PrompterPanel.h"
#include "settings/Font_.h"
#include "settings/Settings.h"
#include "shell/AppDelegate.h"
#include "stage/CardMeasurer.h"
#include "stage/ClipCopier.h"
#include "stage/Stage.h"
#include "stage/StagePanel.h"
#include "text/TextRecognition.h"
#include "text/TextTools.h"
#include "ui/ViewEngine.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QThreadPool>

#include <chrono>
#include <cstdio>

namespace {

Q_LOGGING_CATEGORY(lcMain, "brixol.main")

int fail(const QString& message, int code)
{
    std::fprintf(stderr, "brixol: %s\n", qPrintable(message));
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    brixol::appController = nullptr;

    if (const QString problem = brixol::X11Session().problem(); !problem.isEmpty())
        return fail(problem, 2);

    const brixol::SingleInstance instance(brixol::SingleInstance::defaultLockPath());
    if (!instance.acquired())
        return fail(QString("Brixol is already running for this user (%1 is locked).").arg(instance.lockPath()), 3);

    // The overlays and panels need the X11 services below; the software renderer keeps the
    // panels light and independent of the GPU.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt's own poll loop costs a little less per wake-up than GLib's, and nothing here uses GLib.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The program's own debug and info lines only when asked for (QT_LOGGING_RULES overrides this).
    QLoggingCategory::setFilterRules(QStringLiteral("brixol.*.debug=false\nbrixol.*.info=false"));
    QApplication app(argc, argv);
    // Qt's raster engine splits every fill of more than about 96 spans across the global pool and
    // waits for it. The overlays' fills are small strips repainted 60 times a second: waking a
    // thread per strip cost more than painting it. One worker keeps a single hand-off a fill.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QApplication::setApplicationName("brixol");
    QApplication::setApplicationVersion(BRIXOL_VERSION);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setLayoutDirection(Qt::RightToLeft);

    if (const QStringList failed = brixol::Font_::registerBundled(); !failed.isEmpty())
        qCWarning(lcMain) << "bundled fonts that could not be loaded:" << failed;

    brixol::Platform platform = brixol::makeLinuxPlatform();
    brixol::Settings& settings = brixol::Settings::install(*platform.defaults, *platform.loginItem);
    settings.useSystemPreferences(platform.selectionColor.get(), platform.screenshotDefaults.get());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    brixol::BoxStore& box =
        brixol::BoxStore::install(platform, settings,
                                  {QDir(data).filePath("Brixol/Box"), QDir::homePath(),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)});
    // A signal before this point ends the program at once (the default action): nothing is open.
    brixol::SignalQuit::install(std::chrono::milliseconds(700), [&box] { box.flush(); });
    brixol::ViewEngine views(settings, *platform.appearance);
    brixol::Keystrokes keystrokes(platform, settings, [&](brixol::KeyModel& m) {
        return std::make_unique<brixol::KeyHudPanel>(*platform.windows, &views, m);
    });
    brixol::Magnifier magnifier(*platform.capture);
    brixol::AppDelegate::Tools tools;
    brixol::TextTools& text = brixol::TextTools::install(platform, &views, [&box](double s) { box.pause(s); });
    tools.notice = [&text](const QString& symbol, const QString& title, const QString& subtitle) {
        text.show(symbol, title, subtitle);
    };
    tools.fixLayout = [&text] { text.fixer().run(); };
    tools.clearBox = [&box] { box.clearAll(); };
    tools.quit = [] { QApplication::quit(); };
    // Text recognition: its engine loads on its own thread at the first job.
    brixol::TesseractRecognizer recognizer;
    brixol::TextRecognition* recognition = nullptr;
    tools.ocr = [&recognition] {
        if (recognition)
            recognition->ocr();
    };
    tools.copyTextFromImage = [&recognition](const QString& path) {
        if (recognition)
            recognition->copyText(path);
    };
    tools.smartMark = [&recognition](const std::shared_ptr<brixol::ShapeLayer>& stroke,
                                     const std::vector<brixol::Point>& points, brixol::OverlayView& view) {
        if (recognition)
            recognition->smartMark(stroke, points, view);
    };
    brixol::TimerfdTick prompterTick;
    brixol::Prompter prompter(platform, settings, prompterTick, [&](brixol::PrompterModel& m, brixol::Prompter& c) {
        return std::make_unique<brixol::PrompterPanel>(*platform.windows, &views, *platform.inputRegion, m, c);
    });
    prompter.setNotice([&text](const QString& symbol, const QString& title, const QString& subtitle) {
        text.show(symbol, title, subtitle);
    });
    tools.showPrompter = [&prompter] { prompter.show(); };
    tools.togglePrompter = [&prompter] { prompter.toggle(); };
    brixol::ClipCopier stageCopier(text, *platform.clipboard);
    brixol::CardMeasurer cardMeasurer;
    brixol::Stage stage(
        platform, stageCopier, cardMeasurer,
        [&](brixol::StageModel& m, brixol::Stage& c) {
            return std::make_unique<brixol::StagePanel>(*platform.windows, &views, m, c);
        },
        [&text](const QString& symbol, const QString& title, const QString& subtitle) {
            text.show(symbol, title, subtitle);
        });
    tools.toggleStage = [&stage] { stage.toggle(); };
    // The box's controller is made at its step of the start-up, when the shell exists.
    std::unique_ptr<brixol::BoxController> boxController;
    tools.startBox = [&] {
        const brixol::AppDelegate::Tools& hooks = brixol::appController->tools;
        brixol::BoxController::Hooks boxHooks;
        if (hooks.notice)
            boxHooks.notice = hooks.notice;
        if (hooks.copyTextFromImage)
            boxHooks.copyTextFromImage = hooks.copyTextFromImage;
        boxHooks.paste = [&text] { text.pasteIntoFront(); };
        boxController = std::make_unique<brixol::BoxController>(
            brixol::BoxController::Services{*platform.scheduler, *platform.screens, *platform.input,
                                            platform.buttonWatch.get(), *platform.fileReveal, box, settings},
            std::move(boxHooks),
            [&](brixol::BoxController& c) {
                return std::make_unique<brixol::BoxPanel>(*platform.windows, &views, platform.inputRegion.get(), c);
            },
            [&](brixol::BoxController& c) {
                return std::make_unique<brixol::ToastPanel>(*platform.windows, &views, platform.inputRegion.get(), c);
            });
        box.start();
    };
    tools.showBox = [&] {
        if (boxController)
            boxController->show();
    };
    tools.hideBox = [&] {
        if (boxController)
            boxController->hide();
    };
    tools.toggleBox = [&] {
        if (boxController)
            boxController->toggle();
    };
    brixol::AppDelegate delegate(platform, settings, std::move(tools));
    brixol::TextRecognition textRecognition(delegate, recognizer, *platform.clipboard,
                                            [&text](const QString& symbol, const QString& title,
                                                    const QString& subtitle) { text.show(symbol, title, subtitle); });
    recognition = &textRecognition;
    delegate.keystrokes = &keystrokes;
    delegate.magnifier = &magnifier;
    delegate.views = &views;
    // The command hub reaches every tool through the shell's hooks, looked up when it runs one, so
    // a tool wired later is reached too.
    auto hook = [&delegate](std::function<void()> brixol::AppDelegate::Tools::*member) {
        return [&delegate, member] {
            if (const auto& f = delegate.tools.*member)
                f();
        };
    };
    brixol::Hub hub(platform, settings, &views,
                    {[&delegate] { delegate.hidePanel(); }, hook(&brixol::AppDelegate::Tools::hideBox),
                     hook(&brixol::AppDelegate::Tools::showBox), hook(&brixol::AppDelegate::Tools::togglePrompter),
                     hook(&brixol::AppDelegate::Tools::toggleStage), hook(&brixol::AppDelegate::Tools::ocr),
                     [&delegate, &settings] { return settings.drawing() || delegate.selectionPending(); },
                     [&text] { text.show(brixol::notices::keyboardHeldElsewhere()); }});
    delegate.tools.showHub = [&hub] { hub.show(); };
    delegate.tools.toggleHub = [&hub] { hub.toggle(); };
    // Tile P is on while the teleprompter is shown, also when it was opened elsewhere.
    hub.model().setPrompterShown(prompter.model().shown());
    QObject::connect(&prompter.model(), &brixol::PrompterModel::shownChanged, &hub,
                     [&] { hub.model().setPrompterShown(prompter.model().shown()); });
    // The tools' windows are made when first wanted. Those that must open at once (the keys'
    // capsule, the notice, the stage's card, the teleprompter) are made ahead of that once the
    // program is in the tray and settled, one a turn, so that no turn of the event loop waits long.
    const std::vector<std::function<void()>> prepare{
        [&text] { text.prepareNotice(); }, [&keystrokes] { keystrokes.preparePanel(); }, [&stage] { stage.prepare(); },
        [&prompter] { prompter.preparePanel(); }};
    std::function<void(std::size_t)> prepareFrom = [&](std::size_t step) {
        if (step == prepare.size())
            return;
        prepare[step]();
        platform.scheduler->defer(&delegate, [&prepareFrom, step] { prepareFrom(step + 1); });
    };
    QMetaObject::invokeMethod(
        &delegate,
        [&] {
            delegate.applicationDidFinishLaunching();
            brixol::SignalQuit::serving();
            platform.scheduler->after(1.0, &delegate, [&prepareFrom] { prepareFrom(0); });
        },
        Qt::QueuedConnection);
    return app.exec();
}
