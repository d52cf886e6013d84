// Text recognition on the private X server (scripts/xsession): the shell, the text tools' notice
// and the real recognition engine with the Linux platform; a window of our own shows known text,
// xdotool drags over it as a user would, and xclip reads the clipboard back.

#include "core/Scheduler.h"
#include "overlay/OverlayWindow.h"
#include "platform/fake/Fakes.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/TesseractRecognizer.h"
#include "settings/Font_.h"
#include "shell/AppDelegate.h"
#include "support/TextFixtures.h"
#include "text/TextRecognition.h"
#include "text/TextTools.h"
#include "ui/ViewEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace brixol;

namespace {

bool onXcb()
{
    return QGuiApplication::platformName() == "xcb";
}

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

// xdotool with the event loop running, so that our own windows answer what it causes.
void xdotool(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return p.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(p.exitCode(), 0) << args.join(' ').toStdString();
}

// The clipboard as another program reads it; the event loop runs meanwhile, since the owner may
// be this very process.
QString readClipboard()
{
    QProcess p;
    p.start("xclip", {"-selection", "clipboard", "-o"});
    if (!p.waitForStarted() || !waitFor([&] { return p.state() == QProcess::NotRunning; }, 10000))
        return "(unreadable)";
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The screen as the user sees it, kept in $BRIXOL_SHOTS (the temporary folder when unset).
void screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("BRIXOL_SHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    QProcess p;
    p.start("import", {"-window", "root", QDir(dir).filePath(name)});
    if (p.waitForStarted())
        waitFor([&] { return p.state() == QProcess::NotRunning; }, 10000);
}

// Whether the screen, as the compositor drew it, shows a white page over all of `area` (the
// corners of the text windows below).
bool onScreen(QRect area)
{
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (shot.size() != area.size())
        return false;
    for (const QPoint p : {QPoint(1, 1), QPoint(area.width() - 2, 1), QPoint(1, area.height() - 2),
                           QPoint(area.width() - 2, area.height() - 2)})
        if (shot.pixel(p) != qRgb(255, 255, 255))
            return false;
    return true;
}

// A plain window showing lines of text, drawn with the bundled fonts.
class TextWindow final : public QRasterWindow {
public:
    TextWindow(QStringList lines, int pixelSize) : lines_(std::move(lines)), size_(pixelSize) {}
    // Where each word of the first line starts and ends, in the window's pixels (left to right).
    std::vector<std::pair<double, double>> wordSpans() const
    {
        const QFontMetricsF fm(fixtures::fontFor(size_));
        std::vector<std::pair<double, double>> spans;
        const QStringList words = lines_[0].split(' ');
        double x = margin;
        for (const QString& w : words) {
            spans.push_back({x, x + fm.horizontalAdvance(w)});
            x += fm.horizontalAdvance(w + ' ');
        }
        return spans;
    }
    // The middle of line `i`, in the window's pixels.
    double lineMiddle(int i) const { return margin + (i + 0.5) * lineHeight(); }
    double lineHeight() const { return QFontMetricsF(fixtures::fontFor(size_)).height() * 1.4; }
    static constexpr int margin = 24;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(QPoint(), size()), Qt::white);
        p.setFont(fixtures::fontFor(size_));
        p.setPen(Qt::black);
        for (int i = 0; i < lines_.size(); ++i) {
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(Qt::LeftToRight);
            option.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            p.drawText(QRectF(margin, margin + i * lineHeight(), width() - 2 * margin, lineHeight()), lines_[i],
                       option);
        }
    }

private:
    QStringList lines_;
    int size_;
};

// Passes jobs on to the real engine and notes when each arrives (right after its grab).
class WatchedRecognizer final : public TextRecognizer {
public:
    explicit WatchedRecognizer(TextRecognizer& real) : real_(real) {}
    void recognize(QImage image, QObject* owner, Done done) override
    {
        if (onJob)
            onJob();
        real_.recognize(std::move(image), owner, std::move(done));
    }
    void recognizeFile(QString path, QObject* owner, Done done) override
    {
        real_.recognizeFile(std::move(path), owner, std::move(done));
    }
    std::function<void()> onJob;

private:
    TextRecognizer& real_;
};

// The real scheduler, except that the timed jobs of one owner never run: the text tools' notice
// stays on the screen for the whole test, however long a loaded machine takes to drag under it.
class HeldScheduler final : public Scheduler {
public:
    explicit HeldScheduler(std::unique_ptr<Scheduler> real) : real_(std::move(real)) {}
    void defer(QObject* owner, std::function<void()> job) override { real_->defer(owner, std::move(job)); }
    void after(double seconds, QObject* owner, std::function<void()> job) override
    {
        if (owner != held)
            real_->after(seconds, owner, std::move(job));
    }
    QObject* held = nullptr;

private:
    std::unique_ptr<Scheduler> real_;
};

struct RecognitionX11 : ::testing::Test {
    void SetUp() override
    {
        if (!onXcb())
            GTEST_SKIP() << "needs the private X server (scripts/xsession) and QT_QPA_PLATFORM=xcb";
        if (TesseractRecognizer::tessdataDir().isEmpty())
            GTEST_SKIP() << "no recognition data installed";
        Font_::registerBundled();
        platform = makeLinuxPlatform();
        auto scheduler = std::make_unique<HeldScheduler>(std::move(platform.scheduler));
        heldScheduler = scheduler.get();
        platform.scheduler = std::move(scheduler);
        platform.loginItem = std::make_unique<FakeLoginItem>();
        platform.statusItem = std::make_unique<FakeStatusItem>();
        defaults.values.insert("welcomed", true);
        defaults.values.insert("hubIntroduced", true);
        settings = std::make_unique<Settings>(defaults, *platform.loginItem);
        settings->setAutoFade(false);
        views = std::make_unique<ViewEngine>(*settings, *platform.appearance);
        tools = std::make_unique<TextTools>(platform, views.get(), [](double) {});
        heldScheduler->held = tools.get();
        AppDelegate::Tools t;
        t.smartMark = [this](const std::shared_ptr<ShapeLayer>& stroke, const std::vector<Point>& points,
                             OverlayView& view) { text->smartMark(stroke, points, view); };
        delegate = std::make_unique<AppDelegate>(platform, *settings, t);
        delegate->views = views.get();
        delegate->applicationDidFinishLaunching();
        ASSERT_FALSE(delegate->overlays.empty());
        ASSERT_TRUE(waitFor([&] { return delegate->overlays[0].window->isExposed(); }));
        text = std::make_unique<TextRecognition>(
            *delegate, watched, *platform.clipboard,
            [this](const QString& symbol, const QString& title, const QString& subtitle) {
                notices.push_back(title + " | " + subtitle);
                tools->show(symbol, title, subtitle);
            });
    }
    void TearDown() override
    {
        if (!delegate)
            return;
        settings->setDrawing(false);
        QTest::qWait(50);
        text.reset();
        platform.tick->stop();
        platform.screens->setOnChanged({});
        platform.stackWatch->setOnForeignRestack({});
        delegate.reset();
    }

    std::unique_ptr<TextWindow> showText(const QStringList& lines, int pixelSize, QRect geometry)
    {
        auto w = std::make_unique<TextWindow>(lines, pixelSize);
        w->setFlag(Qt::FramelessWindowHint);
        w->setGeometry(geometry);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get(), 10000));
        EXPECT_TRUE(waitFor([&] { return onScreen(geometry); }, 20000)) << "the compositor never showed the window";
        return w;
    }

    // A region selection dragged from one pixel to another (Qt's y-down screen pixels).
    void dragSelection(QPoint from, QPoint to)
    {
        xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
        text->ocr();
        ASSERT_TRUE(delegate->selectionPending());
        ASSERT_TRUE(waitFor([&] { return !delegate->overlays[0].window->isInputTransparent(); }));
        QTest::qWait(100);
        xdotool({"mousedown", "1", "mousemove", QString::number((from.x() + to.x()) / 2),
                 QString::number((from.y() + to.y()) / 2), "mousemove", QString::number(to.x()),
                 QString::number(to.y()), "mouseup", "1"});
    }

    MemoryDefaults defaults;
    Platform platform;
    HeldScheduler* heldScheduler = nullptr;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ViewEngine> views;
    std::unique_ptr<TextTools> tools;
    std::unique_ptr<AppDelegate> delegate;
    TesseractRecognizer engine;
    WatchedRecognizer watched{engine};
    std::unique_ptr<TextRecognition> text;
    std::vector<QString> notices;
};

} // namespace

TEST_F(RecognitionX11, ASelectedRegionsTextGoesToTheClipboardWithTheNotice)
{
    const QString first = QString::fromUtf8("مرحبا بكم في العرض");
    const QString second = "Copy the text of a slide";
    const auto window = showText({first, second}, 28, QRect(300, 200, 700, 200));
    dragSelection({290, 190}, {1010, 410});
    ASSERT_TRUE(waitFor([&] { return !notices.empty(); }, 20000));
    EXPECT_EQ(readClipboard(), first + "\n" + second);
    EXPECT_EQ(notices.front(), QString::fromUtf8("نُسخ النص") + " | " + first + " " + second);
    EXPECT_TRUE(waitFor([&] { return tools->noticePanel() && tools->noticePanel()->isExposed(); }));
    EXPECT_TRUE(tools->notice().present());
}

TEST_F(RecognitionX11, TheNoticeOverTheTextIsNotRead)
{
    // The notice rises at the bottom centre of the screen: the text lies beneath it.
    const QString line = "Quiet text beneath";
    const int h = int(delegate->overlays[0].screen.frame.height());
    const int w = int(delegate->overlays[0].screen.frame.width());
    const auto window = showText({line}, 28, QRect(w / 2 - 220, h - 140, 440, 110));
    bool noticeShownAtGrab = false;
    watched.onJob = [&] { noticeShownAtGrab = tools->noticePanel()->isVisible() && tools->notice().present(); };
    xdotool({"mousemove", QString::number(w / 2), QString::number(h - 60)});
    tools->show("command", "NOTICE COVERS THIS", "A SUBTITLE OVER THE TEXT");
    ASSERT_TRUE(waitFor([&] { return tools->noticePanel()->isExposed() && tools->notice().present(); }));
    QTest::qWait(300);
    screenshot("recognition-notice-over-text.png");
    dragSelection({w / 2 - 225, h - 145}, {w / 2 + 225, h - 25});
    ASSERT_TRUE(waitFor([&] { return !notices.empty(); }, 20000));
    EXPECT_TRUE(noticeShownAtGrab) << "the notice was on the screen when the region was captured";
    EXPECT_EQ(readClipboard(), line);
}

TEST_F(RecognitionX11, AMarkerStrokeAlongALineIsReplacedByMarksOverItsWords)
{
    const QRect geometry(200, 300, 900, 120);
    const auto window = showText({"alpha bravo charlie delta echo"}, 32, geometry);
    const auto spans = window->wordSpans();
    settings->setDrawing(true);
    settings->setTool(Tool::marker);
    settings->setMarkStyle(MarkStyle::fill);
    ASSERT_TRUE(waitFor([&] { return !delegate->overlays[0].window->isInputTransparent(); }));
    // Right to left from the middle of "delta" to the middle of "bravo".
    const int y = geometry.y() + int(window->lineMiddle(0));
    const int from = geometry.x() + int((spans[3].first + spans[3].second) / 2);
    const int to = geometry.x() + int((spans[1].first + spans[1].second) / 2);
    QStringList drag{"mousemove", QString::number(from), QString::number(y), "mousedown", "1"};
    for (int x = from - 20; x > to; x -= 20)
        drag << "mousemove" << QString::number(x) << QString::number(y + (x / 20) % 3);
    drag << "mousemove" << QString::number(to) << QString::number(y) << "mouseup"
         << "1";
    xdotool(drag);
    ASSERT_TRUE(waitFor([&] { return delegate->strokes.size() == 1 && !delegate->overlays[0].view->current; }));
    const auto stroke = delegate->strokes[0];
    ASSERT_TRUE(waitFor([&] { return delegate->strokes[0] != stroke; }, 20000)) << "the stroke was not replaced";
    const auto& marks = delegate->strokes[0]->sublayers();
    ASSERT_EQ(marks.size(), 1u);
    QTest::qWait(500); // the marks grow
    screenshot("recognition-marks.png");
    const Rect m = marks[0]->frame();
    // The fill mark is the words' span widened by 3 on each side; its points are the screen's
    // pixels here, y up.
    const double screenHeight = delegate->overlays[0].screen.frame.height();
    EXPECT_NEAR(m.x + 3, geometry.x() + spans[1].first, 5) << "starts at bravo";
    EXPECT_NEAR(m.maxX() - 3, geometry.x() + spans[3].second, 5) << "ends at delta";
    EXPECT_LT(m.minY(), screenHeight - y);
    EXPECT_GT(m.maxY(), screenHeight - y);
    EXPECT_LT(m.height, window->lineHeight() * 1.5);
    EXPECT_EQ(marks[0]->anchorPoint(), (Point{1, 0.5})) << "drawn right to left: grows from the right";
}

namespace {

// Screen text as Qt's own label draws it, grabbed from the screen through the compositor the way a
// dragged region is, and read: every line whole, top to bottom.
struct ScreenCase {
    const char* name;
    QStringList lines;
    const char* family;
    int px;
    QColor ink, paper;
    int margin; // around the label's text: a tight drag, or a loose one
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

struct ScreenText : RecognitionX11, ::testing::WithParamInterface<ScreenCase> {};

} // namespace

TEST_P(ScreenText, EveryLineIsReadWholeAndInOrder)
{
    const ScreenCase& c = GetParam();
    QLabel label;
    label.setWindowFlag(Qt::FramelessWindowHint);
    QFont font(c.family);
    font.setPixelSize(c.px);
    label.setFont(font);
    label.setTextFormat(Qt::PlainText);
    label.setText(c.lines.join('\n'));
    label.setContentsMargins(c.margin, c.margin, c.margin, c.margin);
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, c.ink);
    palette.setColor(QPalette::Window, c.paper);
    label.setPalette(palette);
    label.setLayoutDirection(fixtures::isArabicText(c.lines.join("")) ? Qt::RightToLeft : Qt::LeftToRight);
    label.adjustSize();
    label.move(240, 160);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label, 10000));
    const ScreenInfo screen = delegate->overlays[0].screen;
    const QRect g = label.geometry();
    const Rect rect{double(g.x()), screen.frame.height() - g.y() - g.height(), double(g.width()), double(g.height())};
    // The compositor shows the label a moment after it is exposed: grab until its text is there.
    QImage grabbed;
    ASSERT_TRUE(waitFor(
        [&] {
            std::optional<QImage> shot;
            TextRecognition::capture(*platform.capture, rect, screen, &label,
                                     [&](QImage image, std::optional<CaptureError>) { shot = image; });
            if (!waitFor([&] { return shot.has_value(); }) || shot->isNull())
                return false;
            const QRgb paper = c.paper.rgb();
            bool ink = false;
            for (int y = 0; y < shot->height() && !ink; ++y)
                for (int x = 0; x < shot->width() && !ink; ++x)
                    ink = std::abs(qGray(shot->pixel(x, y)) - qGray(paper)) > 60;
            grabbed = *shot;
            return ink && qGray(shot->pixel(1, 1)) == qGray(paper);
        },
        10000));
    std::optional<Recognition> result;
    QObject owner;
    engine.recognize(grabbed, &owner, [&](Recognition r) { result = std::move(r); });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 60000));
    QStringList expected;
    for (const QString& l : c.lines)
        expected << l.simplified();
    EXPECT_EQ(TextRecognition::lines(result->lines).join('\n'), expected.join('\n')) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenText,
    ::testing::Values(ScreenCase{"arabicDejaVu24",
                                 {QString::fromUtf8("مرحبا بكم اليوم"), QString::fromUtf8("سنتحدث عن خمس دقائق")},
                                 "DejaVu Sans",
                                 24,
                                 Qt::black,
                                 Qt::white,
                                 2},
                      ScreenCase{
                          "arabicDejaVu30Light",
                          {QString::fromUtf8("سنتحدث عن العمل اليوم"), QString::fromUtf8("شكرا لكم على حسن الاستماع")},
                          "DejaVu Sans",
                          30,
                          QColor(0xeeeeee),
                          QColor(0x1e1f24),
                          20},
                      ScreenCase{"arabicNotoSans26",
                                 {QString::fromUtf8("مرحبا بكم في العرض"), QString::fromUtf8("النص العربي واضح جدا"),
                                  QString::fromUtf8("شاشة العرض تعمل الآن")},
                                 "Noto Sans Arabic",
                                 26,
                                 Qt::black,
                                 Qt::white,
                                 2},
                      ScreenCase{"arabicNaskh20Slide",
                                 {QString::fromUtf8("يبدأ الاجتماع في الساعة العاشرة"),
                                  QString::fromUtf8("قائمة المهام لهذا الأسبوع")},
                                 "Noto Naskh Arabic",
                                 20,
                                 Qt::white,
                                 QColor(0x2a5db0),
                                 20},
                      ScreenCase{"arabicKufi16",
                                 {QString::fromUtf8("تغيير اللغة من الإعدادات")},
                                 "Noto Kufi Arabic",
                                 16,
                                 Qt::black,
                                 Qt::white,
                                 2},
                      ScreenCase{"englishTight",
                                 {"A short line with more words here.", "Second line"},
                                 "DejaVu Sans",
                                 14,
                                 Qt::black,
                                 Qt::white,
                                 2},
                      ScreenCase{"englishSerif12",
                                 {"Quarterly results beat expectations", "Open the file and press Save",
                                  "Thank you for listening", "Loading data from the server"},
                                 "Liberation Serif",
                                 12,
                                 QColor(0x3a2a10),
                                 QColor(0xf6d8a8),
                                 20},
                      ScreenCase{"englishNoto9",
                                 {"Meeting starts at ten o'clock", "Next step: review the design"},
                                 "Noto Sans",
                                 9,
                                 Qt::black,
                                 Qt::white,
                                 20},
                      ScreenCase{"mixed22",
                                 {QString::fromUtf8("افتح ملف Hello World الآن"), "Copy the text of a slide"},
                                 "Noto Sans Arabic",
                                 22,
                                 Qt::black,
                                 Qt::white,
                                 2},
                      ScreenCase{"mixed40Light",
                                 {QString::fromUtf8("نسخ النص من Google Chrome بسرعة")},
                                 "DejaVu Sans",
                                 40,
                                 QColor(0xeeeeee),
                                 QColor(0x1e1f24),
                                 20}),
    [](const ::testing::TestParamInfo<ScreenCase>& p) { return std::string(p.param.name); });
