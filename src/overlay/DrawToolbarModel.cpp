#include "overlay/DrawToolbarModel.h"

#include <QVariantMap>

namespace brixol {

DrawToolbarModel::DrawToolbarModel(Settings& settings, QObject* parent) : QObject(parent), s(settings)
{
    connect(&s, &Settings::drawingChanged, this, &DrawToolbarModel::drawingChanged);
    connect(&s, &Settings::toolChanged, this, &DrawToolbarModel::toolChanged);
    connect(&s, &Settings::smartInkChanged, this, &DrawToolbarModel::smartInkChanged);
    connect(&s, &Settings::markStyleChanged, this, &DrawToolbarModel::markStyleChanged);
    // Which colour the swatches mark depends on the tool as much as on the two colours.
    connect(&s, &Settings::toolChanged, this, &DrawToolbarModel::currentAccentChanged);
    connect(&s, &Settings::penAccentChanged, this, &DrawToolbarModel::currentAccentChanged);
    connect(&s, &Settings::markAccentChanged, this, &DrawToolbarModel::currentAccentChanged);
}

QVariantList DrawToolbarModel::tools() const
{
    QVariantList out;
    for (Tool t : allTools())
        out << QVariantMap{{"raw", rawValue(t)}, {"icon", icon(t)}};
    return out;
}

QVariantList DrawToolbarModel::markStyles() const
{
    QVariantList out;
    for (MarkStyle m : allCases<MarkStyle>())
        out << QVariantMap{{"raw", rawValue(m)}, {"icon", icon(m)}};
    return out;
}

QVariantList DrawToolbarModel::accents() const
{
    QVariantList out;
    for (Accent a : allCases<Accent>())
        out << QVariantMap{{"raw", rawValue(a)}, {"color", color(a)}};
    return out;
}

QString DrawToolbarModel::smartInkHelp()
{
    return "الحبر الذكي: يرتّب الدوائر والمربعات والخطوط";
}

QString DrawToolbarModel::currentAccent() const
{
    return rawValue(s.tool() == Tool::marker ? s.markAccent() : s.penAccent());
}

void DrawToolbarModel::chooseTool(int raw)
{
    if (const auto t = toolFromRawValue(raw))
        s.setTool(*t);
}

void DrawToolbarModel::toggleSmartInk()
{
    s.setSmartInk(!s.smartInk());
}

void DrawToolbarModel::chooseMarkStyle(const QString& raw)
{
    if (const auto m = fromRawValue<MarkStyle>(raw))
        s.setMarkStyle(*m);
}

void DrawToolbarModel::chooseAccent(const QString& raw)
{
    const auto a = fromRawValue<Accent>(raw);
    if (!a)
        return;
    if (s.tool() == Tool::marker)
        s.setMarkAccent(*a);
    else
        s.setPenAccent(*a);
}

void DrawToolbarModel::undo()
{
    if (onUndo)
        onUndo();
}

void DrawToolbarModel::clear()
{
    if (onClear)
        onClear();
}

void DrawToolbarModel::close()
{
    s.setDrawing(false);
}

} // namespace brixol
