// The status item's popover, the drawing toolbar's panel and the switch into and out of drawing
// mode.

#include "overlay/DrawToolbarModel.h"
#include "overlay/OverlayWindow.h"
#include "panel/PanelModel.h"
#include "shell/AppDelegate.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcPanel, "brixol.shell")
// When the popover's first frame after opening is on screen (wall clock, for the benchmark).
Q_LOGGING_CATEGORY(lcPanelTiming, "brixol.panel.timing")

// Distance kept between the popover and the tray icon, and between the popover and the edges of
// the screen.
constexpr double popoverGap = 4;
constexpr double popoverMargin = 8;
// The toolbar panel stays on screen this long after drawing mode ends, while its view fades out.
constexpr double toolbarHideDelay = 0.3;
// A press outside the popover closes it, also one on the tray icon, whose activation may follow:
// when it comes this soon after, it belongs to the same click.
constexpr double sameClickWindow = 0.25;

QRect primaryGeometry()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

// The size the view asks for, in points.
Size fittingSize(QQuickView& view)
{
    const QQuickItem* root = view.rootObject();
    if (!root)
        return {double(view.width()), double(view.height())};
    return {root->implicitWidth(), root->implicitHeight()};
}

void load(ToolPanel& panel, const QString& title, const QUrl& source, const QVariantMap& properties = {})
{
    panel.setTitle(title);
    if (!properties.isEmpty())
        panel.setInitialProperties(properties);
    panel.setSource(source);
    if (panel.status() == QQuickView::Error)
        qCWarning(lcPanel) << title << "did not load:" << panel.errors();
}

// Esc closes the popover once nothing inside it took the key (an open list closes first).
class EscCloses final : public QObject {
public:
    EscCloses(QWindow* window, std::function<void()> close) : QObject(window), close_(std::move(close)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        event->setAccepted(false);
        watched->event(event); // delivered to the items first
        if (!event->isAccepted())
            close_();
        return true;
    }

private:
    std::function<void()> close_;
};

double clampTo(double v, double lo, double hi)
{
    return hi < lo ? lo : std::clamp(v, lo, hi);
}

} // namespace

void AppDelegate::buildPanels()
{
    WindowStack& stack = *platform.windows;

    // The settings panel, built once: it keeps its tab while closed and opens without delay.
    PanelModel::Actions actions;
    actions.close = [this] { hidePanel(); };
    actions.showPrompter = tools.showPrompter;
    actions.toggleStage = tools.toggleStage;
    actions.ocr = tools.ocr;
    actions.showBox = tools.showBox;
    actions.clearBox = tools.clearBox;
    if (keystrokes) {
        actions.trusted = [this] { return keystrokes->trusted(); };
        actions.askTrust = [this] { keystrokes->requestTrust(); };
    }
    actions.quit = tools.quit;
    panelModel = std::make_unique<PanelModel>(s, *platform.scheduler, std::move(actions));
    popover = std::make_unique<KeyPanel>(stack, views);
    load(*popover, "brixol panel", QUrl("qrc:/qml/panel/PanelView.qml"),
         {{"m", QVariant::fromValue(static_cast<QObject*>(panelModel.get()))}});
    // The paused banner comes and goes while the popover is open: the window follows its size.
    if (QQuickItem* root = popover->rootObject())
        connect(root, &QQuickItem::implicitHeightChanged, this, [this] {
            if (panelShown())
                placePopover();
        });
    popover->installEventFilter(new EscCloses(popover.get(), [this] { hidePanel(); }));

    toolbarModel = std::make_unique<DrawToolbarModel>(s);
    toolbarModel->onUndo = [this] { undo(); };
    toolbarModel->onClear = [this] { clearInk(); };
    toolbar = std::make_unique<FloatingPanel>(stack, views);
    load(*toolbar, "brixol toolbar", QUrl("qrc:/qml/overlay/DrawToolbar.qml"),
         {{"m", QVariant::fromValue(static_cast<QObject*>(toolbarModel.get()))}});
    if (QQuickItem* capsule =
            toolbar->rootObject() ? toolbar->rootObject()->findChild<QQuickItem*>("capsule") : nullptr)
        for (auto changed :
             {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged})
            connect(capsule, changed, this, [this] { fitToolbarInput(); });
}

// Only the capsule takes clicks: the clear margin around it, which holds its shadow and its
// motion, lets them through to the overlay beneath, so strokes can start right beside it.
void AppDelegate::fitToolbarInput()
{
    QQuickItem* root = toolbar ? toolbar->rootObject() : nullptr;
    QQuickItem* capsule = root ? root->findChild<QQuickItem*>("capsule") : nullptr;
    if (!capsule || !platform.inputRegion)
        return;
    const QRectF r = capsule->mapRectToScene(QRectF(0, 0, capsule->width(), capsule->height()));
    platform.inputRegion->set(*toolbar, QRegion(r.toAlignedRect()));
}

bool AppDelegate::panelShown() const
{
    return popover && popover->isVisible();
}

void AppDelegate::togglePanel()
{
    qCDebug(lcPanel) << "status item clicked; popover shown:" << panelShown();
    if (panelShown()) {
        hidePanel();
        return;
    }
    const bool sameClick = platform.clock->now() - popoverClosedByPressAt_ < sameClickWindow;
    popoverClosedByPressAt_ = -1e9; // one activation at most belongs to the closing click
    if (!sameClick)
        showPanel();
}

Rect AppDelegate::popoverFrame(Size size, std::optional<Rect> icon, const QList<ScreenInfo>& screens, Point pointer)
{
    const double w = size.width;
    const double h = size.height;
    const ScreenInfo* found = screenAt(screens, icon ? icon->center() : pointer);
    const std::optional<ScreenInfo> screen = found               ? std::optional(*found)
                                             : screens.isEmpty() ? std::nullopt
                                                                 : std::optional(screens.front());
    if (!screen)
        return {icon ? icon->midX() - w / 2 : 0, icon ? icon->minY() - popoverGap - h : 0, w, h};
    const QRectF area = screen->visible();
    const double minX = area.x() + popoverMargin;
    const double maxX = area.x() + area.width() - popoverMargin - w;
    const double minY = area.y() + popoverMargin;
    const double maxY = area.y() + area.height() - popoverMargin - h;
    if (!icon)
        return {clampTo(maxX, minX, maxX), clampTo(maxY, minY, maxY), w, h};

    // Hanging below the icon; above it when the tray sits at the bottom of the screen.
    double y = icon->minY() - popoverGap - h;
    if (y < area.y())
        y = icon->maxY() + popoverGap;
    return {clampTo(icon->midX() - w / 2, minX, maxX), clampTo(y, area.y(), area.y() + area.height() - h), w, h};
}

void AppDelegate::showPanel()
{
    if (!platform.statusItem || !popover)
        return;
    // The panel shows whether the program starts at login: the user may have changed that
    // elsewhere.
    s.refreshLogin();

    if (panelModel) {
        panelModel->setTools(tools.showPrompter, tools.toggleStage, tools.ocr, tools.showBox);
        panelModel->shown();
    }
    placePopover();
    if (lcPanelTiming().isInfoEnabled()) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(popover.get(), &QQuickWindow::frameSwapped, this, [once] {
            disconnect(*once);
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            qCInfo(lcPanelTiming, "popover first frame at %lld us", static_cast<long long>(us.count()));
        });
    }
    popover->orderFront();
    popover->makeKey();
    // A button already down when the popover opens (the click that opened it) is not a click
    // outside it.
    popoverButtonsHeld_ = true;
    if (platform.buttonWatch && !popoverClicks_)
        popoverClicks_ = platform.buttonWatch->listen([this](int button) {
            if (ButtonWatch::isOutsideClickButton(button))
                closeOnPressAt(platform.input->poll().pointer);
        });
}

void AppDelegate::placePopover()
{
    std::optional<Rect> icon;
    if (const std::optional<QRect> r = platform.statusItem->geometry())
        icon = ToolPanel::fromX(*r, primaryGeometry());
    const QList<ScreenInfo> screens = platform.screens->screens();
    const Point pointer = platform.input->poll().pointer;
    // A screen too short for the whole panel gets a shorter page area, which scrolls anyway.
    if (QQuickItem* root = popover->rootObject()) {
        const ScreenInfo* found = screenAt(screens, icon ? icon->center() : pointer);
        if (found || !screens.isEmpty())
            root->setProperty("maxHeight", (found ? *found : screens.front()).visible().height() - 2 * popoverMargin);
    }
    const Rect frame = popoverFrame(fittingSize(*popover), icon, screens, pointer);
    qCDebug(lcPanel) << "popover opens at" << frame.x << frame.y << "icon" << (icon ? icon->x : -1)
                     << (icon ? icon->y : -1);
    popover->setFrame(frame);
}

void AppDelegate::hidePanel()
{
    if (!panelShown())
        return;
    popoverClicks_.reset();
    popover->orderOut();
}

void AppDelegate::watchOutsideClick(const InputSnapshot& input)
{
    // The poll sees presses held across a tick; the button watch also sees the shorter ones.
    const bool down = input.left || input.right;
    const bool press = down && !popoverButtonsHeld_;
    popoverButtonsHeld_ = down;
    if (press)
        closeOnPressAt(input.pointer);
}

void AppDelegate::closeOnPressAt(Point pointer)
{
    // A press on the tray icon closes it here too: the tray does not report every click (a quick
    // second right click is lost as a double click), and one it does report is then ignored as
    // the rest of this click.
    if (!panelShown() || popover->frame().contains(pointer))
        return;
    qCDebug(lcPanel) << "a press outside closes the popover";
    popoverClosedByPressAt_ = platform.clock->now();
    hidePanel();
}

void AppDelegate::applyDrawing(bool on)
{
    // A pending region selection keeps every overlay taking the mouse and its chosen overlay the
    // keyboard, whatever drawing mode does.
    const bool selecting = selectionPending();

    for (const OverlayPair& pair : overlays) {
        if (!pair.window)
            continue;
        pair.window->setInputTransparent(!on && !selecting);
        pair.window->updateCursor();
    }

    if (!on) {
        platform.scheduler->after(toolbarHideDelay, this, [this] {
            if (!s.drawing() && toolbar)
                toolbar->orderOut();
        });
        clearInk();
        // The keyboard goes back to the window that had the focus: the overlay only held a grab,
        // the focus itself never moved.
        if (!selecting)
            for (const OverlayPair& pair : overlays)
                if (pair.window)
                    pair.window->resignKey();
        return;
    }

    // Drawing mode goes on without a compositing manager, but shows nothing until one runs.
    if (!compositing_)
        return;
    hidePanel();
    // The drawing keys reach the overlay through a keyboard grab: an override-redirect window
    // gets no focus, and taking the focus would lose the window the user typed into.
    const OverlayPair* chosen = overlayUnderPointer();
    if (chosen && chosen->window) {
        platform.windows->raise(chosen->window.get());
        if (!chosen->window->makeKey())
            qCInfo(lcPanel) << "the keyboard is held by another client; drawing keys are not seen";
    }

    std::optional<ScreenInfo> screen;
    if (chosen)
        screen = chosen->screen;
    else if (const QList<ScreenInfo> all = platform.screens->screens(); !all.isEmpty())
        screen = all.front();
    if (!screen || !toolbar)
        return;

    // Centred at the top of the screen's visible area.
    const Size size = fittingSize(*toolbar);
    const QRectF& f = screen->frame;
    const QRectF visible = screen->visible();
    toolbar->setFrame({f.x() + f.width() / 2 - size.width / 2, visible.y() + visible.height() - size.height, size.width,
                       size.height});
    toolbar->setOpacity(1);
    toolbar->orderFront();
    fitToolbarInput();
}

} // namespace brixol
