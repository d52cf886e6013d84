#include "stage/CardMeasurer.h"

#include "core/ArabicScript.h"
#include "settings/Font_.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace brixol {

QFont CardMeasurer::font(double size)
{
    return Font_::head(size, "Black");
}

double CardMeasurer::linePitch(double size)
{
    return QFontMetricsF(font(size)).height() + StageLayout::lineGap;
}

Size CardMeasurer::measure(const QString& text, double size, double width) const
{
    QString shown = withDirectionMark(text);
    shown.replace(QChar('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font(size));
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(isArabicScript(text) ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    const double pitch = linePitch(size);
    double widest = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        widest = std::max(widest, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    const double height = lines == 0 ? 0 : (lines - 1) * pitch + QFontMetricsF(font(size)).height();
    return {std::ceil(widest), std::ceil(height)};
}

} // namespace brixol
