#include "box/BoxController.h"

#include "box/BoxStore.h"
#include "settings/Settings.h"

#include <QDrag>
#include <QLoggingCategory>
#include <QMimeData>

#include <algorithm>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcBoxPanel, "brixol.box")

// Keys by X key code, never by the character typed: an Arabic layout gives "١" or "&" on the 1
// key, and the key is what the hint names.
enum class Key { none, digit, choose, nextTab, remove, close, left, right, down, up };

struct KeyAction {
    Key key = Key::none;
    int digit = 0; // for Key::digit, the card index
};

KeyAction keyAction(std::uint8_t code)
{
    // The row of digits 1 to 9, and the keypad's 1 to 9.
    if (code >= 10 && code <= 18)
        return {Key::digit, code - 10};
    static constexpr std::uint8_t keypad[9] = {87, 88, 89, 83, 84, 85, 79, 80, 81};
    for (int i = 0; i < 9; ++i)
        if (keypad[i] == code)
            return {Key::digit, i};
    switch (code) {
    case 36:  // Return
    case 65:  // Space
    case 104: // keypad Enter
        return {Key::choose};
    case 23: return {Key::nextTab};
    case 22:  // BackSpace
    case 119: // Delete
        return {Key::remove};
    case 9: return {Key::close};
    case 113: return {Key::left};
    case 114: return {Key::right};
    case 116: return {Key::down};
    case 111: return {Key::up};
    default: return {};
    }
}

const ScreenInfo* screenFor(Point pointer, const QList<ScreenInfo>& screens)
{
    if (const ScreenInfo* s = screenAt(screens, pointer))
        return s;
    return screens.isEmpty() ? nullptr : &screens.front();
}

} // namespace

// ---- ToastModel

ToastModel::ToastModel(BoxStore& store, QObject* parent) : QObject(parent), store_(store)
{
    connect(&store_, &BoxStore::thumbnailReady, this, [this](const QUuid& id) {
        if (item_ && item_->id == id)
            emit thumbChanged();
    });
}

void ToastModel::setItem(std::optional<BoxItem> item)
{
    if (item == item_)
        return;
    item_ = std::move(item);
    emit itemChanged();
    emit thumbChanged();
}

QString ToastModel::thumb() const
{
    if (!item_ || store_.thumbnail(*item_).isNull())
        return {};
    return QStringLiteral("image://boxthumb/") + item_->id.toString(QUuid::WithoutBraces);
}

void ToastModel::drag(QObject* source)
{
    if (!item_ || !source)
        return;
    auto* drag = new QDrag(source);
    drag->setMimeData(store_.provider(*item_));
    drag->exec(Qt::CopyAction);
}

// ---- BoxController

BoxController::BoxController(Services services, Hooks hooks, const MakeSurface& makePanel, const MakeSurface& makeToast,
                             QObject* parent)
    : QObject(parent), store(services.store), toastModel(services.store), cards(services.store, ui), s_(services),
      hooks_(std::move(hooks))
{
    cards.canCopyText = bool(hooks_.copyTextFromImage);
    panel_ = makePanel(*this);
    toast_ = makeToast(*this);
    connect(&store, &BoxStore::shotSaved, this, [this](const BoxItem& item) { showToast(item); });
}

BoxController::~BoxController() = default;

bool BoxController::isOpen() const
{
    return panel_->isVisible() && (ui.shown() || opening_);
}

std::optional<Rect> BoxController::boxFrame(Size size, Point pointer, const QList<ScreenInfo>& screens)
{
    const ScreenInfo* screen = screenFor(pointer, screens);
    if (!screen)
        return std::nullopt;
    const QRectF r = screen->visible();
    auto axis = [](double p, double length, double lo, double hi) {
        return std::min(std::max(p - length / 2, lo - edgeSlack), hi - length + edgeSlack);
    };
    return Rect{axis(pointer.x, size.width, r.left(), r.left() + r.width()),
                axis(pointer.y, size.height, r.top(), r.top() + r.height()), size.width, size.height};
}

std::optional<Rect> BoxController::toastFrame(Size size, Point pointer, const QList<ScreenInfo>& screens)
{
    const ScreenInfo* screen = screenFor(pointer, screens);
    if (!screen)
        return std::nullopt;
    // y up: the visible area's minimum y is its bottom edge.
    const QRectF r = screen->visible();
    return Rect{r.left() + r.width() - size.width + 12, r.top() - 12, size.width, size.height};
}

void BoxController::show()
{
    hideToast();
    ui.setSelected(0);
    const std::optional<Rect> frame = boxFrame(panel_->fittingSize(), s_.input.poll().pointer, s_.screens.screens());
    if (!frame)
        return;
    panel_->setFrame(*frame);
    panel_->setAlpha(1);
    panel_->orderFront();
    if (!panel_->makeKey())
        qCInfo(lcBoxPanel) << "the keyboard is held by another client; the box's keys are not seen";
    const unsigned work = ++openWork_;
    opening_ = true;
    s_.scheduler.defer(this, [this, work] {
        if (work != openWork_)
            return;
        opening_ = false;
        ui.setShown(true);
    });
    if (!outside_ && s_.buttons)
        outside_ = s_.buttons->listen([this](int button) {
            if (ButtonWatch::isOutsideClickButton(button))
                pressAt(s_.input.poll().pointer);
        });
}

void BoxController::hide()
{
    outside_.reset();
    // Let go of the keyboard now, not when the panel leaves the screen: a paste follows soon.
    panel_->resignKey();
    ++openWork_; // a "shown" still to come from show() must not reopen it
    opening_ = false;
    const bool wasShown = ui.shown();
    ui.setShown(false);
    if (!wasShown && !panel_->isVisible())
        return;
    s_.scheduler.after(orderOutDelay, this, [this] {
        if (!ui.shown())
            panel_->orderOut();
    });
}

void BoxController::toggle()
{
    if (isOpen())
        hide();
    else
        show();
}

void BoxController::choose(const BoxItem& item)
{
    const bool copied = store.copyToPasteboard(item);
    hide();
    if (!copied) {
        // Pasting now would paste whatever the clipboard held before.
        if (hooks_.notice)
            hooks_.notice(QStringLiteral("tray"), QStringLiteral("تعذّر نسخ العنصر"),
                          QStringLiteral("ملف الصورة لم يعد موجوداً"));
        return;
    }
    if (s_.settings.autoPaste() && hooks_.paste)
        s_.scheduler.after(pasteDelay, this, [this] { hooks_.paste(); });
}

bool BoxController::handle(std::uint8_t code)
{
    const KeyAction action = keyAction(code);
    if (action.key == Key::none)
        return false;
    const QList<BoxItem> list = ui.filtered(store.items());
    const int n = int(list.size());
    const int s = ui.selected();
    switch (action.key) {
    case Key::digit:
        if (action.digit < n)
            choose(list.at(action.digit));
        break;
    case Key::choose:
        if (s >= 0 && s < n)
            choose(list.at(s));
        break;
    case Key::nextTab: ui.setTab((ui.tab() + 1) % 3); break;
    case Key::remove:
        if (s >= 0 && s < n) {
            store.deleteItem(list.at(s));
            ui.setSelected(std::min(s, std::max(n - 2, 0)));
        }
        break;
    case Key::close: hide(); break;
    case Key::left: ui.setSelected(std::min(s + 1, std::max(n - 1, 0))); break;
    case Key::right: ui.setSelected(std::max(s - 1, 0)); break;
    case Key::down: ui.setSelected(std::min(s + BoxUI::columns, std::max(n - 1, 0))); break;
    case Key::up: ui.setSelected(std::max(s - BoxUI::columns, 0)); break;
    case Key::none: break;
    }
    return true;
}

void BoxController::pressAt(Point pointer)
{
    if (!panel_->isVisible() || panel_->card().contains(pointer))
        return;
    hide();
}

void BoxController::showToast(const BoxItem& item)
{
    if (isOpen())
        return; // the new card is in the open box
    const std::optional<Rect> frame = toastFrame(toast_->fittingSize(), s_.input.poll().pointer, s_.screens.screens());
    if (!frame)
        return;
    toast_->setFrame(*frame);
    toast_->orderFront(); // never key: typing goes on where it was
    toastModel.setItem(item);
    const unsigned work = ++toastWork_;
    s_.scheduler.after(toastTime, this, [this, work] {
        if (work == toastWork_)
            hideToast();
    });
}

void BoxController::hideToast()
{
    ++toastWork_;
    if (!toastModel.item())
        return;
    toastModel.setItem(std::nullopt);
    s_.scheduler.after(toastOrderOutDelay, this, [this] {
        if (!toastModel.item())
            toast_->orderOut();
    });
}

std::optional<BoxItem> BoxController::cardAt(int row) const
{
    const QList<BoxItem>& list = cards.list();
    if (row < 0 || row >= list.size())
        return std::nullopt;
    return list.at(row);
}

void BoxController::chooseRow(int row)
{
    if (const auto item = cardAt(row))
        choose(*item);
}

void BoxController::menuAction(int row, int action)
{
    const auto item = cardAt(row);
    if (!item)
        return;
    switch (BoxUI::MenuAction(action)) {
    case BoxUI::MenuAction::togglePin: store.togglePin(*item); break;
    case BoxUI::MenuAction::copyText:
        if (const auto where = store.url(*item); where && hooks_.copyTextFromImage)
            hooks_.copyTextFromImage(where->toLocalFile());
        break;
    case BoxUI::MenuAction::reveal:
        if (const auto where = store.url(*item))
            s_.reveal.reveal(where->toLocalFile());
        break;
    case BoxUI::MenuAction::remove: store.deleteItem(*item); break;
    case BoxUI::MenuAction::divider: break;
    }
}

void BoxController::clearAll()
{
    store.clearAll();
}

void BoxController::drag(int row, QObject* source)
{
    const auto item = cardAt(row);
    if (!item || !source)
        return;
    auto* drag = new QDrag(source);
    drag->setMimeData(store.provider(*item));
    // Copy only: a file manager must not move the box's own file away.
    drag->exec(Qt::CopyAction);
}

} // namespace brixol
