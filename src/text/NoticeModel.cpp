#include "text/NoticeModel.h"

namespace brixol {

namespace notices {

NoticeText textCopied(const QString& recognised)
{
    QString sub = recognised;
    sub.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return {"doc.on.doc.fill", "نُسخ النص", sub};
}
NoticeText textNotCopied()
{
    return {"doc.on.doc.fill", "تعذّر نسخ النص", "أخذ برنامج آخر الحافظة في اللحظة نفسها"};
}
NoticeText noTextInRegion()
{
    return {"text.viewfinder", "لم أجد نصاً في هذه المنطقة", {}};
}
NoticeText noTextInImage()
{
    return {"text.viewfinder", "لم أجد نصاً في الصورة", {}};
}
NoticeText selectSentenceFirst()
{
    return {"textformat.size.larger", "حدّد جملة أولاً", {}};
}
NoticeText hubHint()
{
    return {"command", "جديد: اضغط Ctrl مطوّلاً", "مركز الأوامر: كل أدوات بريكسول بحرف واحد"};
}
NoticeText selectTextFirst()
{
    return {"character.bubble", "حدّد نصاً أولاً", {}};
}
NoticeText translationCopied()
{
    return {"doc.on.doc.fill", "نُسخت الترجمة", {}};
}
NoticeText keyboardHeldElsewhere()
{
    return {"hand.raised.fill", "برنامج آخر يمسك لوحة المفاتيح", "لم تُرسل أي مفاتيح إليه"};
}

} // namespace notices

void NoticeModel::setNotice(std::optional<Notice> notice)
{
    if (notice == notice_)
        return;
    notice_ = std::move(notice);
    emit noticeChanged();
}

} // namespace brixol
