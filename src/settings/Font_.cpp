#include "settings/Font_.h"

#include <QFontDatabase>
#include <QStringView>

#include <cmath>

namespace brixol {

namespace {

QFont make(double size, const QString& weight)
{
    QFont f;
    f.setFamilies({Font_::family, Font_::fallback});
    f.setWeight(Font_::weightOf(weight));
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

} // namespace

QFont::Weight Font_::weightOf(const QString& weight)
{
    if (weight == "Medium")
        return QFont::Medium;
    if (weight == "Bold")
        return QFont::Bold;
    if (weight == "Black")
        return QFont::Black;
    return QFont::Normal;
}

QFont Font_::head(double size, const QString& weight)
{
    return make(size, weight);
}

QFont Font_::body(double size, const QString& weight)
{
    return make(size, weight);
}

QFont Font_::mono(double size)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setWeight(QFont::Medium);
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

QFont Font_::value(const QString& text, double size)
{
    for (const char32_t c : QStringView(text).toUcs4())
        if (QChar::isLetter(c) && QChar::script(c) == QChar::Script_Arabic)
            return body(size);
    return mono(size);
}

QStringList Font_::registerBundled()
{
    QStringList failed;
    for (const char* file : {"NotoSansArabic-Regular.ttf", "NotoSansArabic-Medium.ttf", "NotoSansArabic-Bold.ttf",
                             "NotoSansArabic-Black.ttf", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const QString path = QString(":/fonts/") + file;
        if (QFontDatabase::addApplicationFont(path) < 0)
            failed << path;
    }
    return failed;
}

} // namespace brixol
