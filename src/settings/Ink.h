#pragma once

#include "platform/Appearance.h"

#include <QColor>
#include <QObject>

namespace brixol {

// A colour with a light and a dark value, resolved against the desktop's colour scheme each time
// it is drawn.
struct DynColor {
    quint32 light;
    quint32 dark;
    QColor resolve(bool darkAppearance) const;
};

constexpr DynColor dyn(quint32 light, quint32 dark)
{
    return {light, dark};
}

// The interface palette.
struct Ink {
    static constexpr DynColor card = dyn(0xFFFFFF, 0x1C1C1F);
    static constexpr DynColor text = dyn(0x0B0B0C, 0xF4F4F5);
    static constexpr DynColor mute = dyn(0x8C8C92, 0x8E8E95);
    static constexpr DynColor line = dyn(0xEDEDF0, 0x2A2A2E);
    static constexpr DynColor chip = dyn(0xF0F0F2, 0x2A2A2E);
    static constexpr DynColor onText = dyn(0xFFFFFF, 0x0B0B0C);
    static QColor red();   // the missing-permission warning
    static QColor night(); // the spotlight's dimming
};

// The palette for the views, resolved for the current scheme and re-announced when it changes.
class InkPalette : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor card READ card NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor mute READ mute NOTIFY changed)
    Q_PROPERTY(QColor line READ line NOTIFY changed)
    Q_PROPERTY(QColor chip READ chip NOTIFY changed)
    Q_PROPERTY(QColor onText READ onText NOTIFY changed)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor night READ night CONSTANT)
public:
    explicit InkPalette(Appearance& appearance, QObject* parent = nullptr);

    bool dark() const { return appearance_.dark(); }
    QColor card() const { return Ink::card.resolve(dark()); }
    QColor text() const { return Ink::text.resolve(dark()); }
    QColor mute() const { return Ink::mute.resolve(dark()); }
    QColor line() const { return Ink::line.resolve(dark()); }
    QColor chip() const { return Ink::chip.resolve(dark()); }
    QColor onText() const { return Ink::onText.resolve(dark()); }
    QColor red() const { return Ink::red(); }
    QColor night() const { return Ink::night(); }

    Q_INVOKABLE QColor dyn(uint light, uint darkValue) const { return DynColor{light, darkValue}.resolve(dark()); }
    Q_INVOKABLE QColor hex(uint value, qreal alpha = 1.0) const;

signals:
    void changed();

private:
    Appearance& appearance_;
};

} // namespace brixol
