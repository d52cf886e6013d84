#include "panel/PanelModel.h"
#include "panel/PanelTexts.h"
#include "platform/fake/Fakes.h"
#include "ui/Kit.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brixol;

namespace {

struct Panel : ::testing::Test {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    std::vector<std::string> calls;
    bool trusted = true;

    PanelModel::Actions actions()
    {
        PanelModel::Actions a;
        a.close = [this] { calls.push_back("close"); };
        a.showPrompter = [this] { calls.push_back("prompter"); };
        a.toggleStage = [this] { calls.push_back("stage"); };
        a.ocr = [this] { calls.push_back("ocr"); };
        a.showBox = [this] { calls.push_back("box"); };
        a.clearBox = [this] { calls.push_back("clear"); };
        a.trusted = [this] { return trusted; };
        a.askTrust = [this] { calls.push_back("askTrust"); };
        a.quit = [this] { calls.push_back("quit"); };
        return a;
    }
};

TEST(PanelValueTexts, TruncateWhatTheUserSetAndNeverShowGarbage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        const char* percent;
    } percents[] = {
        {1.0, "100٪"}, {1.15, "115٪"}, {0.29, "29٪"}, {0.55, "55٪"},   {1.799, "179٪"},
        {0.6, "60٪"},  {nan, "100٪"},  {inf, "100٪"}, {1e300, "100٪"}, {-0.5, "-50٪"},
    };
    for (const Case& c : percents)
        EXPECT_EQ(PanelModel::percentText(c.v, 1.0), QString::fromUtf8(c.percent)) << c.v;

    EXPECT_EQ(PanelModel::integerText(150, 150), "150");
    EXPECT_EQ(PanelModel::integerText(299.9, 150), "299");
    EXPECT_EQ(PanelModel::integerText(nan, 150), "150");
    EXPECT_EQ(PanelModel::integerText(-inf, 150), "150");

    // The multiplication sign stays before the number in the right-to-left panel.
    const QString lrm = QString(QChar(0x200E));
    EXPECT_EQ(PanelModel::zoomText(2.0, 2.0), lrm + QString::fromUtf8("×2.0"));
    EXPECT_EQ(PanelModel::zoomText(5.0, 2.0), lrm + QString::fromUtf8("×5.0"));
    EXPECT_EQ(PanelModel::zoomText(2.96, 2.0), lrm + QString::fromUtf8("×3.0"));
    EXPECT_EQ(PanelModel::zoomText(nan, 2.0), lrm + QString::fromUtf8("×2.0"));
}

TEST_F(Panel, ValueTextsFollowTheStore)
{
    PanelModel m(s, *fake.scheduler, actions());
    int sizeTexts = 0;
    QObject::connect(&m, &PanelModel::sizeTextChanged, [&] { ++sizeTexts; });
    s.setSize(1.15);
    s.setDim(0.29);
    s.setZoom(5.0);
    EXPECT_EQ(m.sizeText(), QString::fromUtf8("115٪"));
    EXPECT_EQ(m.dimText(), QString::fromUtf8("29٪"));
    EXPECT_EQ(m.zoomText(), QString(QChar(0x200E)) + QString::fromUtf8("×5.0"));
    EXPECT_EQ(sizeTexts, 1);
}

TEST(PanelTabs, MarkedTabAndPageForEveryIndex)
{
    struct Case {
        int tab, marked, page;
    } cases[] = {{-1, -1, 3}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, -1, 3}, {9, -1, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(Kit::markedTab(c.tab, 4), c.marked) << c.tab;
        EXPECT_EQ(PanelModel::pageFor(c.tab), c.page) << c.tab;
    }
    EXPECT_EQ(Kit::markedTab(0, 0), -1);
}

TEST_F(Panel, FirstTabComesFromDebugTabWhichIsNeverWritten)
{
    {
        PanelModel m(s, *fake.scheduler, actions());
        EXPECT_EQ(m.tab(), 0);
        EXPECT_EQ(m.page(), 0);
    }
    fake.defaults->values.insert("debugTab", 2);
    {
        PanelModel m(s, *fake.scheduler, actions());
        EXPECT_EQ(m.tab(), 2);
        m.setTab(1);
        EXPECT_EQ(m.markedTab(), 1);
    }
    fake.defaults->values.insert("debugTab", 9);
    PanelModel m(s, *fake.scheduler, actions());
    EXPECT_EQ(m.markedTab(), -1);
    EXPECT_EQ(m.page(), 3);
    EXPECT_EQ(fake.defaults->values.value("debugTab").toInt(), 9);
    EXPECT_EQ(fake.defaults->writes.count("debugTab"), 0u);
}

TEST_F(Panel, TilesActAtOnceOrAQuarterSecondAfterClosing)
{
    struct Case {
        int tile;
        std::vector<std::string> atOnce;
        std::vector<std::string> later;
        bool drawing;
    } cases[] = {
        {0, {"close"}, {}, true},
        {1, {"close", "prompter"}, {}, false},
        {2, {"close"}, {"stage"}, false},
        {3, {"close"}, {"ocr"}, false},
    };
    for (const Case& c : cases) {
        calls.clear();
        s.setDrawing(false);
        PanelModel m(s, *fake.scheduler, actions());
        m.runTile(c.tile);
        EXPECT_EQ(calls, c.atOnce) << c.tile;
        EXPECT_EQ(s.drawing(), c.drawing) << c.tile;
        fake.scheduler->advance(0.24);
        EXPECT_EQ(calls, c.atOnce) << c.tile << ": too early";
        fake.scheduler->advance(0.02);
        std::vector<std::string> all = c.atOnce;
        all.insert(all.end(), c.later.begin(), c.later.end());
        EXPECT_EQ(calls, all) << c.tile;
    }
}

TEST_F(Panel, AToolTheProgramLacksIsDisabledAndDoesNothing)
{
    PanelModel::Actions a = actions();
    a.toggleStage = nullptr;
    a.ocr = nullptr;
    a.showBox = nullptr;
    PanelModel m(s, *fake.scheduler, a);
    EXPECT_TRUE(m.tileAvailable(0));
    EXPECT_FALSE(m.tileAvailable(2));
    EXPECT_FALSE(m.canCopyText());
    m.runTile(2);
    m.copyTextFromScreen();
    m.openBox();
    fake.scheduler->advance(1);
    EXPECT_TRUE(calls.empty());

    // Wired later: available from then on.
    int changes = 0;
    QObject::connect(&m, &PanelModel::toolsChanged, [&] { ++changes; });
    m.setTools(
        nullptr, [this] { calls.push_back("stage"); }, nullptr, nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(m.tileAvailable(2));
    m.runTile(2);
    fake.scheduler->advance(0.25);
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "stage"}));
}

TEST_F(Panel, RowsThatCloseThePopover)
{
    PanelModel m(s, *fake.scheduler, actions());
    m.copyTextFromScreen();
    EXPECT_EQ(calls, (std::vector<std::string>{"close"}));
    fake.scheduler->advance(0.25);
    EXPECT_EQ(calls.back(), "ocr");

    calls.clear();
    m.openBox(); // at once, without the delay
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "box"}));

    calls.clear();
    m.clearBox(); // the popover stays
    EXPECT_EQ(calls, (std::vector<std::string>{"clear"}));

    calls.clear();
    m.grantTrust();
    EXPECT_EQ(calls, (std::vector<std::string>{"askTrust", "close"}));
}

TEST_F(Panel, TrustIsReadAgainOnlyWhenThePanelComesOnScreen)
{
    trusted = false;
    PanelModel m(s, *fake.scheduler, actions());
    EXPECT_FALSE(m.trusted());
    trusted = true;
    EXPECT_FALSE(m.trusted());
    m.shown();
    EXPECT_TRUE(m.trusted());

    PanelModel::Actions none = actions();
    none.trusted = nullptr; // X11: no such permission
    EXPECT_TRUE(PanelModel(s, *fake.scheduler, none).trusted());
}

TEST_F(Panel, PointerSubtitleNamesTheMeetingOnlyWhileItSwitchedTheHighlightOn)
{
    PanelModel m(s, *fake.scheduler, actions());
    const QString plain = QString::fromUtf8("حلقة وموجات تتبع المؤشر");
    EXPECT_EQ(m.pointerSubtitle(), plain);
    s.setMeetingApp(QString("Zoom"));
    s.setPointer(false);
    s.setAutoMeeting(true);
    EXPECT_EQ(m.pointerSubtitle(), QString::fromUtf8("يعمل الآن تلقائياً لأن Zoom مفتوح"));
    s.setPointer(true);
    EXPECT_EQ(m.pointerSubtitle(), plain);
    s.setPointer(false);
    s.setAutoMeeting(false);
    EXPECT_EQ(m.pointerSubtitle(), plain);
}

TEST_F(Panel, VersionComesFromTheBuild)
{
    QCoreApplication::setApplicationVersion("1.2.3");
    EXPECT_EQ(PanelModel::versionText(), QString::fromUtf8("بريكسول 1.2.3"));
    QCoreApplication::setApplicationVersion("");
    EXPECT_EQ(PanelModel::versionText(), QString::fromUtf8("بريكسول "));
}

TEST_F(Panel, LoginRowShowsWhatTheLoginServiceFound)
{
    PanelModel m(s, *fake.scheduler, actions());
    fake.loginItem->statusAfterRegister = LoginItem::Status::RequiresApproval;
    m.setLogin(true);
    EXPECT_FALSE(s.loginEnabled());
    EXPECT_EQ(fake.defaults->values.value("loginOff"), QJsonValue(false));

    fake.loginItem->current = LoginItem::Status::Enabled;
    fake.loginItem->unregisterFails = true;
    m.setLogin(false);
    EXPECT_TRUE(s.loginEnabled()); // still registered, and the row says so
    EXPECT_EQ(fake.defaults->values.value("loginOff"), QJsonValue(true));
}

TEST(PanelTexts, EveryTextByteForByte)
{
    const std::pair<const char*, const char*> expected[] = {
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
    EXPECT_EQ(panelTexts().size(), std::size(expected));
    for (const auto& [key, text] : expected)
        EXPECT_EQ(panelText(key).toUtf8().toStdString(), std::string(text)) << key;
}

} // namespace

namespace {

TEST(KitSlider, ValueFromPressPositionClampsButNeverSnaps)
{
    // A slider 218 wide: its track runs from 9 to 209.
    struct Case {
        double x, value;
    } cases[] = {{-40, 0.6}, {0, 0.6}, {9, 0.6}, {109, 1.2}, {59, 0.9}, {209, 1.8}, {500, 1.8}};
    for (const Case& c : cases)
        EXPECT_NEAR(Kit::sliderValue(c.x, 218, 0.6, 1.8), c.value, 1e-12) << c.x;
    EXPECT_EQ(Kit::sliderValue(209, 218, 0.6, 1.8), 1.8); // exactly the bound
    EXPECT_EQ(Kit::sliderValue(50, 10, 70, 300), 70);     // no track at all
}

TEST(KitSlider, StoredValuesOutsideTheRangeAreDrawnOutsideTheTrack)
{
    EXPECT_NEAR(Kit::sliderFraction(1.2, 0.6, 1.8), 0.5, 1e-12);
    EXPECT_NEAR(Kit::sliderFraction(2.4, 0.6, 1.8), 1.5, 1e-12);
    EXPECT_NEAR(Kit::sliderFraction(0.3, 0.6, 1.8), -0.25, 1e-12);
    EXPECT_EQ(Kit::sliderFraction(std::nan(""), 0.6, 1.8), 0);
    EXPECT_EQ(Kit::sliderFraction(1, 1, 1), 0);
}

} // namespace
