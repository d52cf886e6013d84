#include "settings/Ink.h"

#include "settings/Tokens.h"

namespace brixol {

QColor DynColor::resolve(bool darkAppearance) const
{
    return hexColor(darkAppearance ? dark : light);
}

QColor Ink::red()
{
    return hexColor(0xFF3B30);
}

QColor Ink::night()
{
    return hexColor(0x0A0A0B);
}

InkPalette::InkPalette(Appearance& appearance, QObject* parent) : QObject(parent), appearance_(appearance)
{
    appearance_.onChanged([this] { emit changed(); });
}

QColor InkPalette::hex(uint value, qreal alpha) const
{
    return hexColor(value, alpha);
}

} // namespace brixol
