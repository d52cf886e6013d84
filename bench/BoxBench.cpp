// The clipboard box's figures: loading a 5,000-entry index (under 50 ms), one addText with 120
// entries including the hand-over to the writer (under 1 ms on the main thread), and a poll with
// no change (under 20 microseconds).

#include "box/BoxStore.h"
#include "platform/fake/Fakes.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace brixol;

namespace {

struct Env {
    QTemporaryDir tmp;
    FakePlatform fp;
    MemoryDefaults domain;
    FakeLoginItem login;
    Settings settings{domain, login};

    std::unique_ptr<BoxStore> make()
    {
        return std::make_unique<BoxStore>(BoxStore::Services{*fp.clipboard, *fp.shotWatch, *fp.wallClock, *fp.scheduler,
                                                             *fp.screenshotDefaults, settings},
                                          BoxStore::Places{tmp.filePath("Box"), {}, {}});
    }
};

// Typical entries: texts of a sentence or two, every fourth an image.
QList<BoxItem> history(int n)
{
    QList<BoxItem> items;
    for (int i = 0; i < n; ++i) {
        BoxItem item{.id = QUuid::createUuid(),
                     .kind = BoxItem::Kind::text,
                     .text = {},
                     .file = {},
                     .date = 700000000.0 + i * 1.25,
                     .pinned = i % 50 == 0,
                     .w = {},
                     .h = {}};
        if (i % 4 == 3) {
            item.kind = BoxItem::Kind::image;
            item.file = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png";
            item.w = 1920;
            item.h = 1080;
        } else {
            item.text = QString("Entry %1: نص منسوخ من برنامج آخر with some Latin text too").arg(i);
        }
        items.push_back(item);
    }
    return items;
}

void BM_LoadIndex5000(benchmark::State& state)
{
    Env env;
    QDir().mkpath(env.tmp.filePath("Box"));
    QFile f(env.tmp.filePath("Box/index.json"));
    f.open(QIODevice::WriteOnly);
    f.write(BoxIndex::encode(history(5000)));
    f.close();
    for (auto _ : state) {
        auto store = env.make();
        benchmark::DoNotOptimize(store->items().size());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadIndex5000)->Unit(benchmark::kMillisecond);

void BM_AddTextWith120(benchmark::State& state)
{
    Env env;
    auto store = env.make();
    for (int i = 0; i < 120; ++i)
        store->addText(QString("Entry %1: نص منسوخ من برنامج آخر with some Latin text too").arg(i));
    long n = 0;
    for (auto _ : state)
        store->addText(QString("new text number %1").arg(++n)); // trims the oldest, hands a snapshot over
    state.SetLabel(std::to_string(store->items().size()) + " entries");
}
BENCHMARK(BM_AddTextWith120)->Unit(benchmark::kMicrosecond);

void BM_IdlePoll(benchmark::State& state)
{
    Env env;
    auto store = env.make();
    for (auto _ : state)
        store->pollClipboard();
}
BENCHMARK(BM_IdlePoll)->Unit(benchmark::kNanosecond);

} // namespace
