#pragma once

#include "core/Geometry.h"
#include "core/Published.h"
#include "overlay/InkHost.h"
#include "overlay/OverlayView.h"
#include "overlay/ZoomStream.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "shell/Gestures.h"
#include "ui/Panels.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace brixol {

class DrawToolbarModel;
class PanelModel;
class OverlayWindow;
class ZoomWindow;

// One screen's overlay: its window and the view the window shows.
struct OverlayPair {
    ScreenInfo screen;
    std::shared_ptr<OverlayWindow> window;
    std::shared_ptr<OverlayView> view;
};

// The program's shell: start-up, the status item, the 120 Hz tick and the settings reactions.
// There is one, made by the entry and reached by every tool through `appController`.
class AppDelegate : public QObject, public InkHost {
    Q_OBJECT
public:
    // Window levels: the overlays, and every tool panel one above them.
    static constexpr int overlayLevel = ToolPanel::overlayLevel;
    static constexpr int aboveLevel = ToolPanel::aboveLevel;

    // Where start-up reaches into the tools. A tool that is not part of the program yet is left
    // empty, and its step is skipped.
    struct Tools {
        std::function<void()> startBox;
        std::function<void()> showHub;
        std::function<void()> showPrompter;
        std::function<void(const QString& symbol, const QString& title, const QString& subtitle)> notice;
        std::function<void()> hideBox;
        std::function<void()> showBox;
        std::function<void()> toggleBox;
        std::function<void()> toggleHub;
        std::function<void()> togglePrompter;
        std::function<void()> toggleStage;
        // The settings panel: clearing the box's unpinned items, and ending the program.
        std::function<void()> clearBox;
        std::function<void()> quit;
        // Text tools: the text of a dragged screen region, the layout correction of the text
        // before the caret, and the text of a stored image.
        std::function<void()> ocr;
        std::function<void()> fixLayout;
        std::function<void(const QString& imagePath)> copyTextFromImage;
        // Marker snapping to words; until it exists a marker stroke stays as drawn.
        std::function<void(const std::shared_ptr<ShapeLayer>& stroke, const std::vector<Point>& points,
                           OverlayView& view)>
            smartMark;
    };

    AppDelegate(Platform& platform, Settings& settings, Tools tools = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence; called once, when the event loop runs.
    void applicationDidFinishLaunching();

    // Meeting programs, matched by executable name, with the name shown to the user.
    struct MeetingProgram {
        const char* executable;
        const char* name;
    };
    static const std::vector<MeetingProgram>& meetingApps();

    void watchMeetings();
    void refreshMeeting();
    // What could not capture the screen: the zoom's stream, or the picture of a region whose
    // text was to be read.
    enum class CaptureUse { zoom, textRecognition };
    // The zoom or a region screenshot could not capture the screen; `reason` says why.
    void askCapturePermission(CaptureUse use, const QString& reason = {});
    struct CaptureAlert {
        QString title;
        QString body;
    };
    // What the alert says about a failed capture: what failed, why, and what Brixol does with the
    // screen.
    static CaptureAlert captureAlert(CaptureUse use, const QString& reason);

    void tick();
    void presentZoom(const OverlayPair* zooming);
    // One overlay window and view per screen, replacing the ones there were.
    void buildOverlays();
    void updateStatusIcon();

    Platform& platform;
    Settings& s;
    Tools tools;

    // Stored state, in the order it is set up.
    std::vector<OverlayPair> overlays;
    SubscriptionBag bag;
    bool wasLeft = false;
    bool wasRight = false;
    struct TrailSample {
        Point p;
        double t;
    };
    std::vector<TrailSample> trail;
    double lastX = 0;
    int lastDir = 0;
    std::vector<double> reversals;
    double lastLocate = 0;
    ZoomStream* magnifier = nullptr;        // the zoom's stream, once the program has one
    std::shared_ptr<ZoomWindow> zoomWindow; // where the server draws the zoom, beneath the overlays
    KeyDisplay* keystrokes = nullptr;       // the keystroke display, once the program has one
    double zoomCur = 1;
    double zoomVel = 0;
    Point zoomAt;
    int tickCount = 0;

    // The modifier-key gestures, run by the tick after the zoom spring (Gestures.cpp).
    void runGestures(double now, const InputSnapshot& input);
    Gestures gestures;
    // The tick sleeps while nothing it does could change anything (Tick.cpp): input from any
    // device, a change of a layer or of a setting wakes it.
    Q_SLOT void wakeTick();
    bool mayTickSleep(const InputSnapshot& input, bool zoomWanted) const;
    std::optional<Point> lastPointer;
    std::uint32_t seenLeftPresses = 0;
    std::uint32_t seenRightPresses = 0;
    // A drag on an overlay whose presses the poll holds: the tick hands it to the overlay's view
    // (Tick.cpp). The overlays whose presses could not be held get their window's mouse events.
    void feedHeldDrag(const InputSnapshot& input);
    struct HeldDrag {
        std::weak_ptr<OverlayView> view;
        std::weak_ptr<OverlayWindow> window;
        Point origin; // the view's screen, in global points
        Point last;   // the last point handed to the view, global
    };
    std::optional<HeldDrag> heldDrag;

    // ---- The status item's popover, the drawing toolbar and drawing mode (Panel.cpp) ----

    // The popover and the toolbar panel; built once by start-up, hidden.
    void buildPanels();
    void togglePanel();
    void showPanel();
    void hidePanel();
    bool panelShown() const;
    void applyDrawing(bool on);
    // Closes the popover on a press anywhere but on it; called by the tick.
    void watchOutsideClick(const InputSnapshot& input);

    // Where the popover opens: under the tray icon (`icon`, global points) when the tray tells
    // where it is, else at the top right of the screen under the pointer.
    static Rect popoverFrame(Size size, std::optional<Rect> icon, const QList<ScreenInfo>& screens, Point pointer);

    QQmlEngine* views = nullptr; // the shared view engine, set by the entry before start-up
    std::unique_ptr<DrawToolbarModel> toolbarModel;
    std::unique_ptr<FloatingPanel> toolbar;
    std::unique_ptr<PanelModel> panelModel; // what the popover shows; outlives its view
    std::unique_ptr<KeyPanel> popover;

private:
    void closeOnPressAt(Point pointer);
    void placePopover();
    void fitToolbarInput();

    bool popoverButtonsHeld_ = false;
    Subscription popoverClicks_; // presses anywhere, while the popover is open
    double popoverClosedByPressAt_ = -1e9;

    // ---- end of the popover and drawing-mode block ----

public:
    // ---- Ink registry and region selection, in Ink.cpp ----------------------------
    // The selected rectangle in global points and the screen it lies on.
    using SelectDone = std::function<void(Rect rect, const ScreenInfo& screen)>;

    void pushStroke(const std::shared_ptr<Layer>& stroke) override;
    void swapStroke(const std::shared_ptr<Layer>& old, const std::shared_ptr<Layer>& replacement) override;
    void fadeLater(const std::shared_ptr<Layer>& stroke) override;
    void undo() override;
    void clearInk() override;
    void smartMark(const std::shared_ptr<ShapeLayer>& stroke, const std::vector<Point>& points,
                   OverlayView& view) override;
    // Starts a region selection; false (and nothing done, `done` never called) while another is
    // pending or when there is no overlay to select on.
    bool beginSelect(SelectDone done);
    void endSelect(std::optional<Rect> rect, OverlayView& view) override;
    bool selectionPending() const { return bool(selectDone); }
    // The overlay whose screen holds the pointer, else the first; null when there is none.
    OverlayPair* overlayUnderPointer();

    // Every live stroke on every screen, oldest first; compared by identity.
    std::vector<std::shared_ptr<Layer>> strokes;
    // Present exactly while a selection is pending.
    SelectDone selectDone;
    // The window that was active when the last selection began.
    std::optional<ActiveWindow::Id> selectPrevApp;

private:
    // Before the overlays are rebuilt for new screens: the old ink and a pending selection go.
    void inkBeforeScreenRebuild();
    void finishSelect(std::optional<Rect> rect, const OverlayView* view);
    // ---- end of the ink registry and region selection ------------------------------------------

    void registerLogin();
    void buildStatusItem();
    void subscribe();
    void watchScreens();
    void watchCompositor();
    void compositorChanged(bool running);
    void startTick();
    void scheduleFirstRunActions();
    void askTrustIfNeeded(bool wanted);
    void rebuildForScreens();

    QStringList meetingMatches() const;
    void scanMeetings();

    bool screenRebuildPending_ = false;
    // Whether a compositing manager runs: without one the overlays and the toolbar stay unmapped.
    bool compositing_ = true;
    bool compositorAlertPending_ = false;
    std::optional<QStringList> lastMeetingMatches_;
};

// The shell, for the tools; set as the first step of start-up and never cleared.
extern AppDelegate* appController;

} // namespace brixol
