#include "overlay/Keystrokes.h"

#include "platform/InputPoll.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace brixol {

namespace {
Q_LOGGING_CATEGORY(lcKeys, "brixol.keys")
}

void KeyModel::setCombo(std::optional<Combo> c)
{
    combo_.assign(std::move(c));
    emit comboChanged();
}

const std::map<std::uint8_t, QString>& Keystrokes::names()
{
    // X key codes are evdev codes + 8 and name positions on the keyboard, so with an Arabic layout
    // the key still shows its Latin letter.
    static const std::map<std::uint8_t, QString> table{
        {38, "A"},   {56, "B"},   {54, "C"},     {40, "D"},  {26, "E"},  {41, "F"},  {42, "G"},  {43, "H"},
        {31, "I"},   {44, "J"},   {45, "K"},     {46, "L"},  {58, "M"},  {57, "N"},  {32, "O"},  {33, "P"},
        {24, "Q"},   {27, "R"},   {39, "S"},     {28, "T"},  {30, "U"},  {55, "V"},  {25, "W"},  {53, "X"},
        {29, "Y"},   {52, "Z"},   {19, "0"},     {10, "1"},  {11, "2"},  {12, "3"},  {13, "4"},  {14, "5"},
        {15, "6"},   {16, "7"},   {17, "8"},     {18, "9"},  {20, "-"},  {21, "="},  {34, "["},  {35, "]"},
        {47, ";"},   {48, "'"},   {59, ","},     {60, "."},  {61, "/"},  {51, "\\"}, {49, "`"},  {36, "↩"},
        {104, "↩"},  {23, "⇥"},   {65, "مسافة"}, {22, "⌫"},  {119, "⌦"}, {9, "esc"}, {113, "←"}, {114, "→"},
        {111, "↑"},  {116, "↓"},  {110, "↖"},    {115, "↘"}, {112, "⇞"}, {117, "⇟"}, {67, "F1"}, {68, "F2"},
        {69, "F3"},  {70, "F4"},  {71, "F5"},    {72, "F6"}, {73, "F7"}, {74, "F8"}, {75, "F9"}, {76, "F10"},
        {95, "F11"}, {96, "F12"},
    };
    return table;
}

const std::map<QString, QString>& Keystrokes::labels()
{
    // Ctrl is the shortcut key of this desktop. Each name is what the keys do in the usual Linux
    // programs and desktops (the switchers are Alt's, line and document ends are Home and End,
    // back and forward are Alt with the arrows); a combination whose job differs from program to
    // program has none. Super never has a name.
    static const std::map<QString, QString> table{
        {"CtrlC", "نسخ"},
        {"CtrlV", "لصق"},
        {"CtrlX", "قص"},
        {"CtrlZ", "تراجع"},
        {"Ctrl⇧Z", "إعادة"},
        {"CtrlA", "تحديد الكل"},
        {"CtrlS", "حفظ"},
        {"Ctrl⇧S", "حفظ باسم"},
        {"CtrlF", "بحث"},
        {"CtrlG", "التالي"},
        {"CtrlN", "جديد"},
        {"CtrlO", "فتح"},
        {"CtrlP", "طباعة"},
        {"CtrlW", "إغلاق"},
        {"CtrlQ", "إنهاء التطبيق"},
        {"CtrlT", "تبويب جديد"},
        {"Ctrl⇧T", "إعادة فتح التبويب"},
        {"CtrlR", "تحديث"},
        {"CtrlL", "شريط العنوان"},
        {"CtrlB", "عريض"},
        {"CtrlI", "مائل"},
        {"CtrlU", "تسطير"},
        {"CtrlK", "رابط"},
        {"Ctrl,", "الإعدادات"},
        {"Ctrl=", "تكبير"},
        {"Ctrl-", "تصغير"},
        {"Ctrl0", "الحجم الأصلي"},
        {"Alt⇥", "تبديل التطبيقات"},
        {"Alt`", "تبديل النوافذ"},
        {"Ctrl⌫", "حذف كلمة"},
        {"↖", "بداية السطر"},
        {"↘", "نهاية السطر"},
        {"Ctrl↖", "أعلى"},
        {"Ctrl↘", "أسفل"},
        {"Ctrl⇧N", "مجلد جديد"},
        {"CtrlE", "توسيط"},
        {"Ctrl↩", "إرسال"},
        {"Ctrl⇧V", "لصق بلا تنسيق"},
        {"Alt←", "رجوع"},
        {"Alt→", "تقدّم"},
        {"Ctrl/", "تعليق"},
        {"esc", "خروج"},
    };
    return table;
}

Keystrokes::Keystrokes(Platform& platform, Settings& settings, const MakeSurface& makeSurface, QObject* parent)
    : QObject(parent), platform_(platform), s_(settings), makeSurface_(makeSurface)
{}

KeySurface& Keystrokes::surface()
{
    if (!panel_)
        panel_ = makeSurface_(model);
    return *panel_;
}

Keystrokes::~Keystrokes()
{
    if (isActive())
        platform_.keyMonitor->remove();
}

bool Keystrokes::trusted() const
{
    return platform_.keyMonitor && platform_.keyMonitor->available();
}

bool Keystrokes::isActive() const
{
    return platform_.keyMonitor && platform_.keyMonitor->installed();
}

void Keystrokes::setActive(bool on)
{
    KeyMonitor* monitor = platform_.keyMonitor.get();
    if (!monitor)
        return;
    if (on) {
        if (monitor->installed() || !monitor->available())
            return;
        QPointer<Keystrokes> self(this);
        monitor->install([self](const KeyPress& key) {
            if (self)
                self->handle(key);
        });
        return;
    }
    if (!monitor->installed())
        return;
    monitor->remove();
    ++repeatWork_;
    if (panel_)
        panel_->orderOut();
}

void Keystrokes::handle(const KeyPress& key)
{
    if (key.up) {
        if (key.code == repeating_.code)
            ++repeatWork_;
        return;
    }
    // The server repeats only the newest key, and only while it is held: a repeat is shown as
    // another press, counted in the capsule, since the key's own events carry none.
    ++repeatWork_;
    if (!present(key))
        return;
    KeyMonitor* monitor = platform_.keyMonitor.get();
    const std::optional<KeyRepeat> repeat = monitor ? monitor->repeatOf(key.code) : std::nullopt;
    if (!repeat)
        return;
    repeating_ = key;
    repeatInterval_ = std::max(repeat->interval, 0.001);
    const unsigned work = repeatWork_;
    platform_.scheduler->after(std::max(repeat->delay, 0.0), this, [this, work] { repeatFrame(work); });
}

void Keystrokes::repeatFrame(unsigned work)
{
    if (work != repeatWork_)
        return;
    KeyMonitor* monitor = platform_.keyMonitor.get();
    const bool held = monitor && monitor->installed() && monitor->stillHeld(repeating_.code);
    if (work != repeatWork_)
        return; // what the monitor read meanwhile ended this repeat
    if (!held) {
        ++repeatWork_;
        return;
    }
    if (!present(repeating_)) {
        ++repeatWork_;
        return;
    }
    platform_.scheduler->after(repeatInterval_, this, [this, work] { repeatFrame(work); });
}

bool Keystrokes::present(const KeyPress& key)
{
    const auto name = names().find(key.code);
    if (name == names().end())
        return false;
    if (!s_.enabled())
        return false;
    const bool shortcut = key.modifiers & (InputSnapshot::Control | InputSnapshot::Alt | InputSnapshot::Super);
    if (!shortcut && key.code != escCode && !s_.keysAll())
        return false;

    QStringList keys;
    if (key.modifiers & InputSnapshot::Control)
        keys << "Ctrl";
    if (key.modifiers & InputSnapshot::Alt)
        keys << "Alt";
    if (key.modifiers & InputSnapshot::Shift)
        keys << "⇧";
    if (key.modifiers & InputSnapshot::Super)
        keys << "Super";
    keys << name->second;
    const QString sig = keys.join(QString());
    const double t = platform_.clock->now();

    if (sig == lastSig_ && t - lastTime_ < repeatWindow && model.combo()) {
        Combo again = *model.combo();
        ++again.count;
        again.burst = false;
        model.setCombo(std::move(again));
    } else {
        const auto label = labels().find(sig);
        const bool burst = model.combo() && t - lastTime_ < burstWindow;
        model.setCombo(Combo{keys, label == labels().end() ? std::nullopt : std::optional(label->second), 1, burst});
    }
    lastSig_ = sig;
    lastTime_ = t;
    show();
    return true;
}

void Keystrokes::show()
{
    const QList<ScreenInfo> screens = platform_.screens->screens();
    const Point pointer = platform_.input->poll().pointer;
    const ScreenInfo* target = screenAt(screens, pointer);
    // Else the primary screen: the one at the origin of the global space.
    for (const ScreenInfo& s : screens)
        if (!target && s.frame.topLeft() == QPointF(0, 0))
            target = &s;
    if (!target && !screens.isEmpty())
        target = &screens.front();
    if (!target) {
        qCDebug(lcKeys) << "no screen to show the keys on";
        return;
    }
    const QRectF& f = target->frame;
    KeySurface& panel = surface();
    panel.setFrame({f.center().x() - panelWidth / 2, f.y() + liftAboveScreenBottom, panelWidth, panelHeight});

    // A key during the fade stops it where it is: only a fade that ran to its end hides the panel.
    ++fadeWork_;
    fading_ = false;
    if (!panel.isVisible() || panel.alpha() < 1) {
        panel.setAlpha(1);
        panel.orderFront();
    }

    const unsigned work = ++hideWork_;
    platform_.scheduler->after(hideDelay, this, [this, work] {
        if (work == hideWork_)
            startFade();
    });
}

void Keystrokes::startFade()
{
    fading_ = true;
    fadeStart_ = platform_.clock->now();
    const unsigned fade = ++fadeWork_;
    platform_.scheduler->after(fadeStep, this, [this, fade] { fadeFrame(fade); });
}

void Keystrokes::fadeFrame(unsigned fade)
{
    if (fade != fadeWork_)
        return;
    const double elapsed = platform_.clock->now() - fadeStart_;
    const double remaining = fadeDuration - elapsed;
    if (remaining > 1e-6) {
        panel_->setAlpha(std::clamp(remaining / fadeDuration, 0.0, 1.0));
        platform_.scheduler->after(std::min(fadeStep, remaining), this, [this, fade] { fadeFrame(fade); });
        return;
    }
    fading_ = false;
    panel_->setAlpha(0);
    panel_->orderOut();
    model.setCombo(std::nullopt);
}

} // namespace brixol
