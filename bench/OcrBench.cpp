// Text recognition of a screen region with the real engine: the engine's load (once, at the
// first job), one 800x200 region of drawn Arabic and English text once it is loaded, and the
// resident memory with the engine loaded. Under scripts/xsession it also measures the user's
// whole path: the grab of the region of a window on the screen, then its recognition.

#include "RecognizeNow.h"
#include "platform/linux/TesseractRecognizer.h"
#include "platform/linux/XCompositeCapture.h"
#include "support/TextFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <optional>

using namespace brixol;

namespace {

double residentMegabytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// The region a presenter would drag over a slide: two lines, Arabic with English inside, and
// English, 24 px, on 800x200.
QImage region()
{
    return fixtures::renderLines({QString::fromUtf8("افتح ملف Hello World الآن"), "The quick brown fox jumps"}, 24,
                                 Qt::black, Qt::white, {800, 200})
        .copy(0, 0, 800, 200);
}

double baselineMegabytes = 0; // before any engine was made

// OCR_BENCH_MODELS and OCR_BENCH_WORKERS measure other model sets and pool sizes than the
// program's own.
TesseractRecognizer& engine()
{
    static TesseractRecognizer recognizer(
        qEnvironmentVariable("OCR_BENCH_MODELS", TesseractRecognizer::defaultLanguages),
        qEnvironmentVariableIntValue("OCR_BENCH_WORKERS") > 0 ? qEnvironmentVariableIntValue("OCR_BENCH_WORKERS")
                                                              : TesseractRecognizer::defaultWorkers());
    return recognizer;
}

// Each iteration reads IMAGE once with the loaded engine; the lines read and the resident memory
// go with the figures.
void timeReadings(benchmark::State& state, const QImage& image)
{
    std::size_t lines = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        lines = recognizeNow(engine(), image).lines.size();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["lines"] = double(lines);
    state.counters["rss_MB"] = residentMegabytes();
}

void BM_EngineLoad(benchmark::State& state)
{
    const QImage tiny = fixtures::renderLines({"a"}, 24, Qt::black, Qt::white);
    for (auto _ : state) {
        TesseractRecognizer fresh;
        QElapsedTimer timer;
        timer.start();
        recognizeNow(fresh, tiny);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_EngineLoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Region800x200(benchmark::State& state)
{
    const QImage image = region();
    recognizeNow(engine(), image); // loads the engine
    timeReadings(state, image);
    state.counters["rss_before_engine_MB"] = baselineMegabytes;
}
BENCHMARK(BM_Region800x200)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// A whole 1920x1080 slide: a title and eleven lines of Arabic, English and mixed text.
QImage slide()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(0x2a5db0));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::white);
    const QStringList body{QString::fromUtf8("مرحبا بكم في العرض اليوم"),
                           QString::fromUtf8("سنتحدث عن خمس دقائق فقط"),
                           "Quarterly results beat expectations",
                           QString::fromUtf8("افتح ملف Hello World الآن"),
                           QString::fromUtf8("نتائج الربع الثالث أفضل من المتوقع"),
                           "Open the file and press Save",
                           QString::fromUtf8("يبدأ الاجتماع في الساعة العاشرة"),
                           QString::fromUtf8("نسخ النص من Google Chrome بسرعة"),
                           "Next step: review the design",
                           QString::fromUtf8("الخطوة التالية هي مراجعة التصميم"),
                           QString::fromUtf8("شكرا لكم على حسن الاستماع")};
    QFont title = fixtures::fontFor(64);
    p.setFont(title);
    QTextOption option;
    option.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    option.setTextDirection(Qt::RightToLeft);
    p.drawText(QRectF(120, 40, 1680, 110), QString::fromUtf8("خطة العمل للربع القادم"), option);
    p.setFont(fixtures::fontFor(40));
    for (int i = 0; i < body.size(); ++i) {
        const bool rtl = fixtures::isArabicText(body[i]);
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        p.drawText(QRectF(120, 170 + i * 80, 1680, 80), body[i], option);
    }
    return image;
}

void BM_Slide1920x1080(benchmark::State& state)
{
    const QImage image = slide();
    recognizeNow(engine(), image);
    timeReadings(state, image);
}
BENCHMARK(BM_Slide1920x1080)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The same region read as light text on a dark slide.
void BM_Region800x200LightOnDark(benchmark::State& state)
{
    QImage image = region();
    image.invertPixels();
    recognizeNow(engine(), image);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(recognizeNow(engine(), image));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_Region800x200LightOnDark)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The region on the screen: a window showing the picture, grabbed without our own windows (none
// here but the one shown, which is not ours to the capture) and read.
class Picture final : public QRasterWindow {
public:
    explicit Picture(QImage image) : image_(std::move(image)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

private:
    QImage image_;
};

void BM_GrabAndRead800x200(benchmark::State& state)
{
    if (QGuiApplication::platformName() != "xcb") {
        state.SkipWithError("needs the X server (scripts/xsession)");
        return;
    }
    Picture window(region());
    window.setFlag(Qt::FramelessWindowHint);
    window.setGeometry(200, 200, 800, 200);
    window.show();
    QEventLoop settle;
    QTimer::singleShot(800, &settle, &QEventLoop::quit);
    settle.exec();
    XCompositeCapture capture([] { return std::vector<std::uint32_t>{}; });
    const QScreen* screen = QGuiApplication::primaryScreen();
    const ScreenInfo info{screen->name(), QRectF(QPointF(0, 0), screen->size()), 1};
    // Global points, y up: the window's rectangle.
    const Rect rect{200, screen->size().height() - 400.0, 800, 200};
    QObject owner;
    recognizeNow(engine(), region());
    std::size_t lines = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        capture.grab(info, rect, &owner, [&](QImage image, std::optional<CaptureError> error) {
            if (error || image.isNull()) {
                loop.quit();
                return;
            }
            engine().recognize(image, &owner, [&](Recognition r) {
                lines = r.lines.size();
                loop.quit();
            });
        });
        loop.exec();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_GrabAndRead800x200)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    baselineMegabytes = residentMegabytes();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
