#pragma once

// Pictures of text for the recognition tests and benchmarks, drawn with the bundled fonts: Noto
// Sans Arabic for Arabic, DejaVu Sans for Latin.

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace brixol::fixtures {

inline void registerFonts()
{
    static const bool done = [] {
        for (const char* file : {"NotoSansArabic-Regular.ttf", "DejaVuSans.ttf"})
            QFontDatabase::addApplicationFont(QString(":/fonts/") + file);
        return true;
    }();
    (void)done;
}

inline bool isArabicText(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

inline QFont fontFor(int pixelSize)
{
    registerFonts();
    QFont f;
    f.setFamilies({"Noto Sans Arabic", "DejaVu Sans"});
    f.setPixelSize(pixelSize);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The lines drawn one under the other, each in its own direction, with a margin of about one
// line around them; at least `minSize`.
inline QImage renderLines(const QStringList& lines, int pixelSize, QColor ink, QColor paper, QSize minSize = {})
{
    const QFont font = fontFor(pixelSize);
    const QFontMetricsF fm(font);
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    const double lineHeight = fm.height() * 1.4;
    const int margin = int(std::ceil(fm.height()));
    const QSize size(std::max(minSize.width(), int(std::ceil(width)) + 2 * margin),
                     std::max(minSize.height(), int(std::ceil(lineHeight * lines.size())) + 2 * margin));
    QImage image(size, QImage::Format_RGB32);
    image.fill(paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(ink);
    for (int i = 0; i < lines.size(); ++i) {
        QTextOption option;
        const bool rtl = isArabicText(lines[i]);
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        const QRectF box(margin, margin + i * lineHeight, size.width() - 2 * margin, lineHeight);
        p.drawText(box, lines[i], option);
    }
    return image;
}

} // namespace brixol::fixtures
