#include "settings/Tokens.h"

namespace brixol {

QColor hexColor(quint32 hex, double alpha)
{
    return QColor::fromRgbF(float((hex >> 16) & 0xFF) / 255.f, float((hex >> 8) & 0xFF) / 255.f,
                            float(hex & 0xFF) / 255.f, float(alpha));
}

quint32 hex(Accent a)
{
    switch (a) {
    case Accent::ink: return 0x111111;
    case Accent::white: return 0xFFFFFF;
    case Accent::red: return 0xFF3B30;
    case Accent::blue: return 0x0A84FF;
    case Accent::yellow: return 0xFFCC00;
    case Accent::green: return 0x30D158;
    }
    return 0x111111;
}

QColor color(Accent a)
{
    return hexColor(hex(a));
}

QColor edge(Accent a)
{
    return (a == Accent::white || a == Accent::yellow) ? hexColor(0x111111) : hexColor(0xFFFFFF);
}

QString icon(MarkStyle m)
{
    switch (m) {
    case MarkStyle::fill: return "highlighter";
    case MarkStyle::underline: return "underline";
    case MarkStyle::box: return "rectangle.dashed";
    }
    return {};
}

QString icon(Tool t)
{
    switch (t) {
    case Tool::pen: return "pencil.tip";
    case Tool::marker: return "highlighter";
    case Tool::arrow: return "arrow.up.right";
    case Tool::rect: return "rectangle";
    }
    return {};
}

} // namespace brixol
