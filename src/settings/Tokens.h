#pragma once

// The small shared vocabulary of the drawing tools: the six accent colours, the halo's and the
// marker's forms and the drawing tool, with their stored raw values and their symbol names.

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace brixol {

enum class Accent { ink, white, red, blue, yellow, green };
enum class RingStyle { ring, disc };
enum class MarkStyle { fill, underline, box };
enum class Tool { pen = 0, marker = 1, arrow = 2, rect = 3 };

template <class E> struct Cases;

template <> struct Cases<Accent> {
    static constexpr std::array all{std::pair{Accent::ink, "ink"},       std::pair{Accent::white, "white"},
                                    std::pair{Accent::red, "red"},       std::pair{Accent::blue, "blue"},
                                    std::pair{Accent::yellow, "yellow"}, std::pair{Accent::green, "green"}};
};
template <> struct Cases<RingStyle> {
    static constexpr std::array all{std::pair{RingStyle::ring, "ring"}, std::pair{RingStyle::disc, "disc"}};
};
template <> struct Cases<MarkStyle> {
    static constexpr std::array all{std::pair{MarkStyle::fill, "fill"}, std::pair{MarkStyle::underline, "underline"},
                                    std::pair{MarkStyle::box, "box"}};
};

// Every case, in declaration order.
template <class E> std::vector<E> allCases()
{
    std::vector<E> out;
    for (const auto& [c, raw] : Cases<E>::all)
        out.push_back(c);
    return out;
}

template <class E> QString rawValue(E e)
{
    for (const auto& [c, raw] : Cases<E>::all)
        if (c == e)
            return QString::fromLatin1(raw);
    return {};
}

// The case whose raw value is exactly `raw` (case-sensitive), or nothing.
template <class E> std::optional<E> fromRawValue(const QString& raw)
{
    for (const auto& [c, r] : Cases<E>::all)
        if (raw == QLatin1String(r))
            return c;
    return std::nullopt;
}

inline std::vector<Tool> allTools()
{
    return {Tool::pen, Tool::marker, Tool::arrow, Tool::rect};
}
inline int rawValue(Tool t)
{
    return int(t);
}
inline std::optional<Tool> toolFromRawValue(int raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return Tool(raw);
}

// An sRGB colour from 0xRRGGBB.
QColor hexColor(quint32 hex, double alpha = 1.0);

quint32 hex(Accent a);
QColor color(Accent a);
// The outline drawn on top of the accent: dark grey on the light accents, white on the others.
QColor edge(Accent a);

// Symbol names of the toolbar buttons.
QString icon(MarkStyle m);
QString icon(Tool t);

} // namespace brixol
