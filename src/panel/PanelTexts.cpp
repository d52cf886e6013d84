#include "panel/PanelTexts.h"

#include <cstring>

namespace brixol {

const std::vector<PanelText>& panelTexts()
{
    static const std::vector<PanelText> table{
        // The frame.
        {"tabShow", "العرض"},
        {"tabText", "النصوص"},
        {"tabBox", "الصندوق"},
        {"tabGeneral", "عام"},
        {"paused", "بريكسول متوقف مؤقتاً"},
        {"resume", "تشغيل"},
        {"tileDraw", "الرسم"},
        {"tilePrompter", "الملقّن"},
        {"tileStage", "كبيراً"},
        {"tileOcr", "نسخ نص"},
        {"hubHint", "اضغط مطوّلاً في أي مكان لمركز الأوامر"},
        // The display page.
        {"secPointer", "المؤشر"},
        {"pointerTitle", "إبراز المؤشر"},
        {"pointerSub", "حلقة وموجات تتبع المؤشر"},
        {"meetingBefore", "يعمل الآن تلقائياً لأن "},
        {"meetingAfter", " مفتوح"},
        {"chipRing", "حلقة"},
        {"chipClicks", "موجة النقر"},
        {"chipSounds", "صوت النقر"},
        {"chipTrail", "أثر"},
        {"chipShake", "هزّ للعثور"},
        {"pillRing", "حلقة"},
        {"pillDisc", "قرص"},
        {"size", "الحجم"},
        {"autoMeeting", "تلقائياً أثناء الاجتماعات (Zoom · Teams · Webex)"},
        {"secFocus", "التركيز"},
        {"spotTitle", "الكشّاف"},
        {"spotSub", "يعتّم كل شيء إلا ما تشير إليه"},
        {"radius", "القطر"},
        {"dim", "التعتيم"},
        {"zoomTitle", "التكبير"},
        {"zoomSub", "يكبّر الشاشة ويتبع المؤشر"},
        {"zoomStrength", "قوة التكبير"},
        {"secAudience", "للحضور"},
        {"keysTitle", "عرض الاختصارات"},
        {"keysSub", "يرى الحضور ما تضغطه، مثل Ctrl+C نسخ"},
        {"keysAll", "كل المفاتيح أثناء الكتابة، لا الاختصارات فقط"},
        // The text page.
        {"trustNeeded", "تحتاج إذن «تسهيلات الاستخدام» مرة واحدة"},
        {"grantTrust", "منح الإذن"},
        {"layoutTitle", "مصحّح اللغة"},
        {"layoutSub", "اكتب ثم اضغط ⇧ مرتين ليُصحَّح السطر"},
        {"ocrTitle", "نسخ النص من الشاشة"},
        {"ocrSub", "حدّد منطقة فيُنسخ ما فيها من نص"},
        {"selTitle", "لون تحديد النص"},
        {"selSub", "يتغير في برامج GTK التي تُفتح بعده · "},
        {"previewLead", "هكذا يبدو "},
        {"previewText", "النص حين تحدده"},
        // The box page.
        {"boxTitle", "الصندوق"},
        {"boxSub", "يحفظ ما تنسخه ولقطات الشاشة"},
        {"boxBadge", "⇧ مطوّلاً"},
        {"keep", "مدة الاحتفاظ"},
        {"keepPinned", "المثبّت يبقى دائماً"},
        {"keepHour", "ساعة"},
        {"keepDay", "يوم"},
        {"keepWeek", "أسبوع"},
        {"autoPaste", "لصق تلقائي عند اختيار عنصر"},
        {"openBox", "افتح الصندوق"},
        {"clearBox", "مسح الكل"},
        {"boxNote1", "زر الماوس الأيمن على أي صورة فيه: انسخ النص منها، أو ثبّتها."},
        {"boxNote2", "كل شيء يبقى على جهازك فقط، وكلمات المرور لا تُحفظ."},
        // The general page.
        {"secGestures", "الإيماءات"},
        {"gestureHub", "مركز الأوامر: كل الأدوات بحرف واحد"},
        {"held", "مطوّلاً"},
        {"gestureBox", "الصندوق"},
        {"twice", "نقرتان"},
        {"gestureFix", "تصحيح لغة ما كتبته"},
        {"gestureEsc", "إغلاق أي أداة"},
        {"secDrawing", "الرسم"},
        {"smartInk", "الحبر الذكي: يرتّب الدوائر والمربعات والخطوط"},
        {"autoFade", "الرسم يتلاشى تلقائياً بعد ثوانٍ"},
        {"secStart", "التشغيل"},
        {"login", "يبدأ مع تسجيل الدخول"},
        {"name", "بريكسول "},
        {"quit", "خروج"},
    };
    return table;
}

QString panelText(const char* key)
{
    for (const PanelText& t : panelTexts())
        if (std::strcmp(t.key, key) == 0)
            return QString::fromUtf8(t.text);
    return {};
}

QVariantMap panelTextMap()
{
    QVariantMap out;
    for (const PanelText& t : panelTexts())
        out.insert(QString::fromLatin1(t.key), QString::fromUtf8(t.text));
    return out;
}

} // namespace brixol
