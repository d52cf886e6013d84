// The teleprompter's reader, offscreen: with a 5,000-word Arabic script, an edit at its end and
// one frame painted; a key typed into the middle of scripts up to a million characters; the
// first step of opening on one line of 100,000 letters without a space.

#include "prompter/PrompterReader.h"
#include "settings/Font_.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace brixol;

namespace {

QString script(qsizetype characters = 0)
{
    const QStringList words = QString::fromUtf8("الحمد لله الذي علّم بالقلم علّم الإنسان ما لم يعلم ثم").split(' ');
    QString s;
    for (int i = 0; characters ? s.size() < characters : i < 5000; ++i)
        s += words[i % words.size()] + (i % 10 == 9 ? "\n" : " ");
    return characters ? s.left(characters) : s;
}

void layOutWhole(PrompterReader& reader)
{
    reader.setLive(true);
    while (!reader.laidOut())
        QCoreApplication::processEvents();
}

void BM_ReaderLayout(benchmark::State& state)
{
    PrompterReader reader;
    reader.setSize(QSizeF(660, 190));
    layOutWhole(reader);
    const QString text = script();
    int i = 0;
    for (auto _ : state)
        reader.setText(text + QString(QChar(i++ % 2 ? 'a' : 'b')));
}
BENCHMARK(BM_ReaderLayout)->Unit(benchmark::kMillisecond);

// One key typed into the middle of a script of range(0) characters, as the editor hands it over.
void BM_ReaderKey(benchmark::State& state)
{
    PrompterReader reader;
    reader.setSize(QSizeF(660, 190));
    const QString base = script(state.range(0));
    reader.setText(base);
    layOutWhole(reader);
    int i = 0;
    for (auto _ : state) {
        QString typed = base;
        typed.insert(base.size() / 2, QChar(i++ % 2 ? u'ن' : u'م'));
        reader.setText(typed);
    }
}
BENCHMARK(BM_ReaderKey)->Arg(30'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Opening on one line of 100,000 letters without a space: what happens before the first frame.
void BM_ReaderOpenOnALongLine(benchmark::State& state)
{
    const QString line(100'000, QChar(u'ب'));
    for (auto _ : state) {
        PrompterReader reader;
        reader.setSize(QSizeF(660, 190));
        reader.setText(line);
        reader.setLive(true);
    }
}
BENCHMARK(BM_ReaderOpenOnALongLine)->Unit(benchmark::kMillisecond);

void BM_ReaderFrame(benchmark::State& state)
{
    PrompterReader reader;
    reader.setSize(QSizeF(660, 190));
    reader.setText(script());
    layOutWhole(reader);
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
