// The teleprompter's reader with a 5,000-word Arabic script: laying it out again (each edit of
// the script, each size change) and painting one frame of it, offscreen.

#include "prompter/PrompterReader.h"
#include "settings/Font_.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace brixol;

namespace {

QString script()
{
    const QStringList words = QString::fromUtf8("الحمد لله الذي علّم بالقلم علّم الإنسان ما لم يعلم ثم").split(' ');
    QString s;
    for (int i = 0; i < 5000; ++i)
        s += words[i % words.size()] + (i % 10 == 9 ? "\n" : " ");
    return s;
}

void BM_ReaderLayout(benchmark::State& state)
{
    PrompterReader reader;
    reader.setSize(QSizeF(660, 190));
    const QString text = script();
    int i = 0;
    for (auto _ : state)
        reader.setText(text + QString(QChar(i++ % 2 ? 'a' : 'b')));
}
BENCHMARK(BM_ReaderLayout)->Unit(benchmark::kMillisecond);

void BM_ReaderFrame(benchmark::State& state)
{
    PrompterReader reader;
    reader.setSize(QSizeF(660, 190));
    reader.setText(script());
    QImage target(660, 190, QImage::Format_ARGB32_Premultiplied);
    double offset = 0;
    for (auto _ : state) {
        reader.setOffset(offset += 40.0 / 60);
        target.fill(Qt::transparent);
        QPainter p(&target);
        reader.paint(&p);
    }
}
BENCHMARK(BM_ReaderFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Font_::registerBundled();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
