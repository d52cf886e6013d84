#include "hub/Hub.h"

#include "hub/HubItem.h"
#include "settings/Settings.h"
#include "ui/KeyHolders.h"
#include "ui/Panels.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QScreen>

#include <algorithm>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcHub, "brixol.hub")

constexpr double switchCloseDelay = 0.3;
constexpr double toolDelay = 0.2;
constexpr double orderOutDelay = 0.22;
constexpr double zoomStep = 0.5;
constexpr double zoomMax = 5.0;
constexpr double zoomMin = 1.5;
// A window just mapped may not be viewable yet when the grab is asked for.
constexpr double grabRetry = 0.05;
constexpr int grabAttempts = 20;

bool isSwitch(int id)
{
    return id == 4 || id == 1 || id == 6 || id == 40;
}

} // namespace

Hub::Hub(Platform& platform, Settings& settings, QQmlEngine* views, Hooks hooks, QObject* parent)
    : QObject(parent), platform_(platform), s_(settings), views_(views), hooks_(std::move(hooks)), m_(settings)
{
    m_.onRun = [this](int id) { run(id); };
}

Hub::~Hub() = default;

void Hub::ensurePanel()
{
    if (panel_)
        return;
    // Made once and only mapped afterwards.
    panel_ = std::make_unique<KeyPanel>(*platform_.windows, views_);
    panel_->setTitle("brixol hub");
    panel_->setInitialProperties({{"m", QVariant::fromValue(static_cast<QObject*>(&m_))}});
    panel_->setSource(QUrl("qrc:/qml/hub/HubView.qml"));
    if (panel_->status() == QQuickView::Error)
        qCWarning(lcHub) << "the hub's view did not load:" << panel_->errors();
    panel_->installEventFilter(this);
}

Rect Hub::placement(Size size, const QList<ScreenInfo>& screens, Point pointer)
{
    const ScreenInfo* screen = screenAt(screens, pointer);
    if (!screen && !screens.isEmpty())
        screen = &screens.front();
    if (!screen)
        return {0, 0, size.width, size.height};
    const QRectF vf = screen->visible();
    return {vf.center().x() - size.width / 2, vf.center().y() - size.height / 2 + 0.08 * vf.height(), size.width,
            size.height};
}

Rect Hub::cardFrame() const
{
    if (!panel_)
        return {};
    const Rect f = panel_->frame();
    return {f.x + margin, f.y + margin, std::max(0.0, f.width - 2 * margin), std::max(0.0, f.height - 2 * margin)};
}

void Hub::toggle()
{
    if (m_.shown())
        hide();
    else
        show();
}

bool Hub::keyboardHeldElsewhere() const
{
    return platform_.keyPoster && !KeyHolders::shared().current() && platform_.keyPoster->keyboardGrabbed();
}

void Hub::refuse()
{
    qCInfo(lcHub) << "another program holds the keyboard; the hub stays closed";
    if (hooks_.keyboardHeldElsewhere)
        hooks_.keyboardHeldElsewhere();
}

void Hub::show()
{
    if (hooks_.hidePanel)
        hooks_.hidePanel();
    if (hooks_.hideBox)
        hooks_.hideBox();
    // Shown without the keyboard, its letters and Esc would go to the program that holds it.
    if (!open_ && keyboardHeldElsewhere()) {
        refuse();
        return;
    }
    m_.setFlash(std::nullopt);
    ensurePanel();

    const QQuickItem* root = panel_->rootObject();
    const Size size = root ? Size{root->implicitWidth(), root->implicitHeight()} : Size{500, 420};
    panel_->setFrame(placement(size, platform_.screens->screens(), platform_.input->poll().pointer));
    panel_->orderFront();
    fitInput();

    const bool wasOpen = open_;
    open_ = true;
    if (!wasOpen)
        takeKeyboard(0);
    platform_.scheduler->defer(this, [this] {
        if (open_)
            m_.setShown(true);
    });
    if (!outside_ && platform_.buttonWatch)
        outside_ = platform_.buttonWatch->listen([this](int button) { pressed(button); });
}

void Hub::takeKeyboard(int attempt)
{
    if (!open_ || !panel_ || panel_->isKey())
        return;
    if (panel_->makeKey())
        return;
    if (attempt + 1 >= grabAttempts) {
        // Open without the keyboard nothing could close it by key: it goes.
        qCWarning(lcHub) << "could not take the keyboard; the hub closes";
        hide();
        refuse();
        return;
    }
    platform_.scheduler->after(grabRetry, this, [this, attempt] { takeKeyboard(attempt + 1); });
}

void Hub::hide()
{
    // The keyboard goes back first: a tool run from the hub may send keys to the program in front
    // (the stage copies the selection) before the card has faded.
    open_ = false;
    outside_.reset();
    if (panel_)
        panel_->resignKey();
    if (!panel_ || !panel_->isVisible())
        return;
    m_.setShown(false);
    platform_.scheduler->after(orderOutDelay, this, [this] {
        if (!open_ && !m_.shown())
            panel_->orderOut();
    });
}

void Hub::run(int id)
{
    m_.setFlash(id);
    if (isSwitch(id)) {
        switch (id) {
        case 4: s_.setPointer(!s_.pointer()); break;
        case 1: s_.setSpotlight(!s_.spotlight()); break;
        case 6: s_.setZoomOn(!s_.zoomOn()); break;
        case 40: s_.setKeys(!s_.keys()); break;
        }
        platform_.scheduler->after(switchCloseDelay, this, [this] { hide(); });
        return;
    }
    hide();
    std::function<void()> action;
    switch (id) {
    case 2: action = [this] { s_.setDrawing(true); }; break;
    case 35: action = hooks_.togglePrompter; break;
    case 11: action = hooks_.toggleStage; break;
    case 31: action = hooks_.ocr; break;
    case 9: action = hooks_.showBox; break;
    }
    if (!action) {
        qCInfo(lcHub) << "item" << id << "has no tool to run";
        return;
    }
    platform_.scheduler->after(toolDelay, this, std::move(action));
}

bool Hub::keyDown(std::uint32_t xKeyCode)
{
    if (!open_)
        return false;
    const HubView::Key key = HubView::keyFor(xKeyCode);
    switch (key.action) {
    case HubView::KeyAction::run: run(key.id); break;
    case HubView::KeyAction::zoomIn: s_.setZoom(std::min(zoomMax, s_.zoom() + zoomStep)); break;
    case HubView::KeyAction::zoomOut: s_.setZoom(std::max(zoomMin, s_.zoom() - zoomStep)); break;
    case HubView::KeyAction::close: hide(); break;
    case HubView::KeyAction::none: break;
    }
    return true;
}

bool Hub::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != panel_.get())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A repeat too: holding + keeps raising the zoom's strength up to its bound.
        auto* key = static_cast<QKeyEvent*>(event);
        keyDown(key->nativeScanCode());
        key->accept();
        return true;
    }
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: event->accept(); return true;
    default: return false;
    }
}

void Hub::pressed(int button)
{
    if (!open_ || !ButtonWatch::isOutsideClickButton(button))
        return;
    const Point p = platform_.input->poll().pointer;
    if (onOwnWindow(p))
        return;
    qCDebug(lcHub) << "a click elsewhere closes the hub";
    hide();
}

bool Hub::onOwnWindow(Point p) const
{
    if (cardFrame().contains(p))
        return true;
    if (hooks_.overlaysTakeClicks && hooks_.overlaysTakeClicks())
        return true;
    // Every other panel of ours that takes the mouse: the box, the teleprompter, the toolbar.
    for (QWindow* w : platform_.windows->order()) {
        const auto* panel = qobject_cast<const ToolPanel*>(w);
        if (!panel || panel == panel_.get() || !w->isVisible() || w->flags().testFlag(Qt::WindowTransparentForInput))
            continue;
        if (panel->frame().contains(p))
            return true;
    }
    return false;
}

// Only the card takes clicks: one in the clear margin goes to the program below and closes the
// hub.
void Hub::fitInput()
{
    QQuickItem* root = panel_ ? panel_->rootObject() : nullptr;
    if (!root || !platform_.inputRegion)
        return;
    const QRectF card(margin, margin, root->implicitWidth() - 2 * margin, root->implicitHeight() - 2 * margin);
    platform_.inputRegion->set(*panel_, QRegion(card.toAlignedRect()));
}

} // namespace brixol
