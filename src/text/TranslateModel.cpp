#include "text/TranslateModel.h"

#include <QStringView>

namespace brixol {

QString TranslateModel::unavailableText()
{
    return QStringLiteral("تعذّرت الترجمة: لا يتوفر على هذا النظام محرك ترجمة بين العربية والإنجليزية.");
}

QString TranslateModel::label() const
{
    return toArabic_ ? QStringLiteral("ترجمة إلى العربية") : QStringLiteral("ترجمة إلى الإنجليزية");
}

bool TranslateModel::towardsArabic(const QString& text)
{
    int arabic = 0;
    int other = 0;
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (!QChar::isLetter(c))
            continue;
        if ((c >= 0x600 && c <= 0x6FF) || (c >= 0x750 && c <= 0x77F) || (c >= 0xFB50 && c <= 0xFDFF) ||
            (c >= 0xFE70 && c <= 0xFEFF))
            ++arabic;
        else
            ++other;
    }
    return !(arabic > other);
}

void TranslateModel::start(const QString& text)
{
    text_ = text;
    result_.reset();
    error_.reset();
    toArabic_ = towardsArabic(text);
    emit changed();
}

void TranslateModel::setResult(const QString& result)
{
    result_ = result;
    emit changed();
}

void TranslateModel::setError(const QString& error)
{
    error_ = error;
    emit changed();
}

void TranslateModel::setShown(bool shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    emit changed();
}

QUuid TranslateModel::renew()
{
    token_ = QUuid::createUuid();
    emit changed();
    return token_;
}

} // namespace brixol
