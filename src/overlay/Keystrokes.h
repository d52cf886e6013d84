#pragma once

#include "overlay/ZoomStream.h"

#include "core/Geometry.h"
#include "core/Published.h"
#include "platform/KeyMonitor.h"
#include "platform/Platform.h"
#include "settings/Motion.h"
#include "settings/Settings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace brixol {

// One showing of a key combination: the caps, the shortcut's Arabic name when it has one, and how
// many times in a row it was pressed.
struct Combo {
    QStringList keys; // "Ctrl", "Alt", "⇧", "Super" as held, in that order, then the key's name
    std::optional<QString> label;
    int count = 1;
    // A different combination than the last, so soon after it that a transition would be cut
    // short by the next key: it takes the capsule's place as it stands.
    bool burst = false;
    QUuid id = QUuid::createUuid();

    // The caps joined without separator: "Ctrl⇧Z".
    QString signature() const { return keys.join(QString()); }

    friend bool operator==(const Combo&, const Combo&) = default;
};

// What the capsule shows now; nothing when it is empty.
class KeyModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool present READ present NOTIFY comboChanged)
    Q_PROPERTY(QStringList keys READ keys NOTIFY comboChanged)
    Q_PROPERTY(QString label READ label NOTIFY comboChanged)
    Q_PROPERTY(int count READ count NOTIFY comboChanged)
    Q_PROPERTY(QString signature READ signature NOTIFY comboChanged)
    Q_PROPERTY(bool burst READ burst NOTIFY comboChanged)
public:
    using QObject::QObject;

    const std::optional<Combo>& combo() const { return combo_.value(); }
    void setCombo(std::optional<Combo> c);
    Published<std::optional<Combo>>& comboStream() { return combo_; }

    bool present() const { return combo().has_value(); }
    QStringList keys() const { return present() ? combo()->keys : QStringList(); }
    QString label() const { return present() ? combo()->label.value_or(QString()) : QString(); }
    int count() const { return present() ? combo()->count : 0; }
    QString signature() const { return present() ? combo()->signature() : QString(); }
    bool burst() const { return present() && combo()->burst; }

signals:
    void comboChanged();

private:
    Published<std::optional<Combo>> combo_{std::nullopt};
};

// The window that shows the capsule, as the controller drives it: placed in global points (y
// up), shown, hidden, faded.
class KeySurface {
public:
    virtual ~KeySurface() = default;
    virtual void setFrame(const Rect& frame) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual double alpha() const = 0;
};

// The keystroke display: turns the keys the presenter presses into combinations, publishes them
// in `model`, and shows the capsule on the screen under the pointer until 1.8 s after the last
// key.
class Keystrokes : public QObject, public KeyDisplay {
    Q_OBJECT
public:
    using MakeSurface = std::function<std::unique_ptr<KeySurface>(KeyModel&)>;

    static constexpr double panelWidth = 900;
    static constexpr double panelHeight = 160;
    static constexpr double liftAboveScreenBottom = 70;
    static constexpr double repeatWindow = 1.2; // seconds between presses that still count as a repeat
    // Seconds between different combinations that make a burst: the time the capsule's
    // transition takes to come most of the way in (its spring's response).
    static constexpr double burstWindow = Motion::bouncy.response;
    static constexpr double hideDelay = 1.8;
    static constexpr double fadeDuration = 0.35;
    static constexpr double fadeStep = 1.0 / 60;
    static constexpr std::uint8_t escCode = 9;

    Keystrokes(Platform& platform, Settings& settings, const MakeSurface& makeSurface, QObject* parent = nullptr);
    ~Keystrokes() override;

    KeyModel model;

    // The monitor can be installed (X11 has no permission to ask for).
    bool trusted() const override;
    // The key monitor is installed.
    bool isActive() const override;
    // Nothing to ask on X11.
    void requestTrust() override {}
    // Installs or removes the key monitor; the tick calls it every 30 ticks.
    void setActive(bool on) override;

    // The caps and name of a key by X key code; nothing for keys that are never shown.
    static const std::map<std::uint8_t, QString>& names();
    // Signature to the Arabic name of the shortcut.
    static const std::map<QString, QString>& labels();

    // The monitor's handler for one key going down or up.
    void handle(const KeyPress& key);

    bool fading() const { return fading_; }
    // The capsule's window is made when it first shows (or when prepared ahead of that): a view
    // nobody has asked for yet costs the start nothing.
    KeySurface& surface();
    void preparePanel() { surface(); }

private:
    // Shows the key as a combination; false when it is not one that shows.
    bool present(const KeyPress& key);
    void repeatFrame(unsigned work);
    void show();
    void startFade();
    void fadeFrame(unsigned fade);

    Platform& platform_;
    Settings& s_;
    MakeSurface makeSurface_;
    std::unique_ptr<KeySurface> panel_;
    unsigned hideWork_ = 0; // the pending hide is the one scheduled with this number
    unsigned fadeWork_ = 0; // likewise the running fade
    bool fading_ = false;
    double fadeStart_ = 0;
    QString lastSig_;
    double lastTime_ = 0;
    // The key the server repeats now: the last one that went down, while it stays down.
    unsigned repeatWork_ = 0;
    KeyPress repeating_;
    double repeatInterval_ = 0;
};

} // namespace brixol
