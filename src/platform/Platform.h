#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "platform/ActiveWindow.h"
#include "platform/Alerts.h"
#include "platform/Appearance.h"
#include "platform/ButtonWatch.h"
#include "platform/CaptureExclusion.h"
#include "platform/Clipboard.h"
#include "platform/CompositorWatch.h"
#include "platform/DirectoryWatch.h"
#include "platform/FileReveal.h"
#include "platform/InputPoll.h"
#include "platform/InputRegion.h"
#include "platform/KeyMonitor.h"
#include "platform/KeyPoster.h"
#include "platform/KeyboardLayouts.h"
#include "platform/Translator.h"
#include "platform/LoginItem.h"
#include "platform/Processes.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/SelectionColor.h"
#include "platform/Sounds.h"
#include "platform/StackWatch.h"
#include "platform/StatusItem.h"
#include "platform/TickSource.h"
#include "platform/UserDefaults.h"
#include "platform/WallClock.h"
#include "platform/WindowStack.h"
#include "platform/WindowSurface.h"

#include <memory>

namespace brixol {

// Every operating-system service the tools use, built once by the program (or by a test, from
// fakes) and handed down.
struct Platform {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<UserDefaults> defaults; // the program's own domain
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<StatusItem> statusItem;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<TickSource> tick;
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<WindowStack> windows;
    std::unique_ptr<WindowSurfaces> surfaces; // may be absent: the overlays paint through Qt
    std::unique_ptr<InputPoll> input;
    std::unique_ptr<WallClock> wallClock;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<DirectoryWatch> shotWatch;        // the screenshot folder
    std::unique_ptr<UserDefaults> screenshotDefaults; // the screenshot tool's domain ("location")
    std::unique_ptr<Processes> processes;
    std::unique_ptr<Alerts> alerts;
    std::unique_ptr<Sounds> sounds;
    std::unique_ptr<StackWatch> stackWatch;
    std::unique_ptr<CompositorWatch> compositor; // may be absent: the overlays then stay as they are
    std::unique_ptr<KeyMonitor> keyMonitor;
    std::unique_ptr<ScreenCapture> capture;
    std::unique_ptr<ButtonWatch> buttonWatch; // may be absent: the tick's poll still sees long presses
    std::unique_ptr<ActiveWindow> activeWindow;
    std::unique_ptr<InputRegion> inputRegion;
    std::unique_ptr<KeyPoster> keyPoster; // copy, paste and select-to-line-start keystrokes
    std::unique_ptr<CaptureExclusion> captureExclusion;
    std::unique_ptr<FileReveal> fileReveal;
    std::unique_ptr<KeyboardLayouts> keyboardLayouts;
    std::unique_ptr<SelectionColor> selectionColor; // the desktop's text-selection colour
    std::unique_ptr<Translator> translator;
};

} // namespace brixol
