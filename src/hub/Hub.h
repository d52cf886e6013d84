#pragma once

#include "core/Geometry.h"
#include "core/Published.h"
#include "hub/HubModel.h"
#include "platform/Platform.h"

#include <QObject>

#include <functional>
#include <memory>

class QQmlEngine;

namespace brixol {

class KeyPanel;
class Settings;

// The command hub: a palette of nine tiles that reaches every tool by one letter. Opens centred,
// a little above the middle of the screen under the pointer; holds the keyboard while open, so
// every key goes to it and none to the program in front; a click elsewhere closes it.
class Hub : public QObject {
    Q_OBJECT
public:
    // The tools the hub reaches; an empty one only closes the hub.
    struct Hooks {
        std::function<void()> hidePanel; // the settings popover
        std::function<void()> hideBox;
        std::function<void()> showBox;
        std::function<void()> togglePrompter;
        std::function<void()> toggleStage;
        std::function<void()> ocr;
        // The overlays take the mouse (drawing or selecting): a press on them is on the program.
        std::function<bool()> overlaysTakeClicks;
        // Another program holds the keyboard, so the hub does not open (or closes): tell the user.
        std::function<void()> keyboardHeldElsewhere;
    };

    Hub(Platform& platform, Settings& settings, QQmlEngine* views, Hooks hooks, QObject* parent = nullptr);
    ~Hub() override;

    HubModel& model() { return m_; }

    void toggle();
    void show();
    void hide();
    void run(int id);

    // A key pressed while the hub is open, by X key code. Every key is consumed; false when the
    // hub is not open.
    bool keyDown(std::uint32_t xKeyCode);

    // Whether the hub holds its key and click watches (open, not closing).
    bool isOpen() const { return open_; }
    KeyPanel* panel() const { return panel_.get(); }
    // The card, in global points with y up (the panel less its clear margin).
    Rect cardFrame() const;

    // Where the panel of `size` goes: centred on the visible part of the screen under `pointer`
    // (else the first screen), raised by 8 % of its height. Global points, y up.
    static Rect placement(Size size, const QList<ScreenInfo>& screens, Point pointer);

    // The clear margin around the card, on every side.
    static constexpr double margin = 40;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensurePanel();
    void takeKeyboard(int attempt);
    bool keyboardHeldElsewhere() const;
    void refuse();
    void pressed(int button);
    bool onOwnWindow(Point p) const;
    void fitInput();

    Platform& platform_;
    Settings& s_;
    QQmlEngine* views_;
    Hooks hooks_;
    HubModel m_;
    std::unique_ptr<KeyPanel> panel_;
    bool open_ = false;
    Subscription outside_;
};

} // namespace brixol
