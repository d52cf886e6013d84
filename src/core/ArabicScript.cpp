#include "core/ArabicScript.h"

namespace brixol {

bool isArabicScript(QStringView text)
{
    // The block lies in the basic plane, where no surrogate half falls: code units suffice.
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    return false;
}

QString withDirectionMark(const QString& text)
{
    return (isArabicScript(text) ? QChar(0x200F) : QChar(0x200E)) + text;
}

} // namespace brixol
