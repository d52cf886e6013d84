// Text recognition of a screen region with the real engine: the engine's load (once, at the
// first job), one 800x200 region of drawn Arabic and English text once it is loaded, and the
// resident memory with the engine loaded. Run with OMP_THREAD_LIMIT=1 on a shared machine.

#include "platform/linux/TesseractRecognizer.h"
#include "support/TextFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <optional>

using namespace brixol;

namespace {

Recognition recognizeNow(TextRecognizer& recognizer, const QImage& image)
{
    QObject owner;
    std::optional<Recognition> result;
    QEventLoop loop;
    recognizer.recognize(image, &owner, [&](Recognition r) {
        result = std::move(r);
        loop.quit();
    });
    loop.exec();
    return result.value_or(Recognition{});
}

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

TesseractRecognizer& engine()
{
    static TesseractRecognizer recognizer;
    return recognizer;
}

void BM_EngineLoad(benchmark::State& state)
{
    const QImage tiny = fixtures::renderLines({"a"}, 24, Qt::black, Qt::white);
    for (auto _ : state) {
        const double before = residentMegabytes();
        TesseractRecognizer fresh;
        QElapsedTimer timer;
        timer.start();
        recognizeNow(fresh, tiny);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["rss_growth_MB"] = residentMegabytes() - before;
    }
}
BENCHMARK(BM_EngineLoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Region800x200(benchmark::State& state)
{
    const QImage image = region();
    recognizeNow(engine(), image); // loads the engine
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
BENCHMARK(BM_Region800x200)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
