#pragma once

#include "box/BoxItem.h"
#include "box/BoxUI.h"
#include "core/Geometry.h"
#include "core/Scheduler.h"
#include "platform/ButtonWatch.h"
#include "platform/FileReveal.h"
#include "platform/InputPoll.h"
#include "platform/Screens.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace brixol {

class BoxStore;
class Settings;

// A window of the box (the panel or the toast) as the controller drives it: placed in global
// points with y up.
class BoxSurface {
public:
    virtual ~BoxSurface() = default;
    // The size its view asks for, transparent margin included.
    virtual Size fittingSize() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    // Takes the keyboard (a grab); false when another client holds it.
    virtual bool makeKey() = 0;
    virtual void resignKey() = 0;
    // The part that takes the mouse, in global points: a press elsewhere is outside.
    virtual Rect card() const = 0;
};

// The entry the saved toast shows, for its view.
class ToastModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool present READ present NOTIFY itemChanged)
    Q_PROPERTY(QString itemId READ itemId NOTIFY itemChanged)
    Q_PROPERTY(QString thumb READ thumb NOTIFY thumbChanged)
public:
    explicit ToastModel(BoxStore& store, QObject* parent = nullptr);

    const std::optional<BoxItem>& item() const { return item_; }
    void setItem(std::optional<BoxItem> item);

    bool present() const { return item_.has_value(); }
    QString itemId() const { return item_ ? item_->id.toString(QUuid::WithoutBraces) : QString(); }
    QString thumb() const;

    // Drags the entry out (Copy only).
    Q_INVOKABLE void drag(QObject* source);

signals:
    void itemChanged();
    void thumbChanged();

private:
    BoxStore& store_;
    std::optional<BoxItem> item_;
};

// The clipboard box: opens its panel near the pointer, drives it by the keyboard while open,
// copies a chosen entry back (and pastes it when the user wants that), and confirms each new
// screenshot with the saved toast.
class BoxController final : public QObject {
    Q_OBJECT
public:
    struct Services {
        Scheduler& scheduler;
        Screens& screens;
        InputPoll& input;
        ButtonWatch* buttons; // may be absent: then only Esc and a choice close the box
        FileReveal& reveal;
        BoxStore& store;
        Settings& settings;
    };
    // What other tools do for the box; an empty one is skipped.
    struct Hooks {
        // Posts the paste chord to the window in front.
        std::function<void()> paste;
        std::function<void(const QString& symbol, const QString& title, const QString& subtitle)> notice;
        std::function<void(const QString& imagePath)> copyTextFromImage;
    };
    using MakeSurface = std::function<std::unique_ptr<BoxSurface>(BoxController&)>;

    // Up to this much of the panel's clear margin may lie outside the visible area.
    static constexpr double edgeSlack = 26;
    static constexpr double orderOutDelay = 0.22;
    static constexpr double pasteDelay = 0.12;
    static constexpr double toastTime = 2.6;
    static constexpr double toastOrderOutDelay = 0.45;

    BoxController(Services services, Hooks hooks, const MakeSurface& makePanel, const MakeSurface& makeToast,
                  QObject* parent = nullptr);
    ~BoxController() override;

    BoxUI ui;
    BoxStore& store;
    ToastModel toastModel;
    BoxCards cards;

    void show();
    void hide();
    void toggle();
    // Copies the entry back; pastes it when auto-paste is on and the copy worked.
    void choose(const BoxItem& item);
    // One key of the open box by X key code; true when it was used. Keys it does not use are
    // dropped by the panel all the same.
    bool handle(std::uint8_t code);
    void showToast(const BoxItem& item);
    void hideToast();

    // A press of a mouse button at `pointer` (global points) while the box is open.
    void pressAt(Point pointer);

    // The panel's frame for a view of `size` around `pointer`: centred on it, kept inside the
    // visible area except for up to `edgeSlack` of the clear margin. None without a screen.
    static std::optional<Rect> boxFrame(Size size, Point pointer, const QList<ScreenInfo>& screens);
    // The toast's frame: at the bottom right of the visible area of the screen under the pointer.
    static std::optional<Rect> toastFrame(Size size, Point pointer, const QList<ScreenInfo>& screens);

    // For the views: the card at `row` of the grid.
    Q_INVOKABLE void chooseRow(int row);
    Q_INVOKABLE void menuAction(int row, int action);
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void drag(int row, QObject* source);

    bool isOpen() const;
    BoxSurface& panel() { return *panel_; }
    BoxSurface& toast() { return *toast_; }

private:
    std::optional<BoxItem> cardAt(int row) const;

    Services s_;
    Hooks hooks_;
    std::unique_ptr<BoxSurface> panel_;
    std::unique_ptr<BoxSurface> toast_;
    unsigned openWork_ = 0;  // the pending "shown" of the latest show()
    unsigned toastWork_ = 0; // the pending automatic hiding of the toast
    bool opening_ = false;   // shown, its "shown" still to come
    Subscription outside_;   // presses anywhere, while the box is open
};

} // namespace brixol
