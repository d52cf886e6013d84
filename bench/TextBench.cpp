// The layout correction's two costs: converting a 2,000-character text each way, and building
// the maps from a key map (with and without compiling the key map from its names).

#include "platform/fake/Fakes.h"
#include "text/TextTools.h"

#include <benchmark/benchmark.h>

using namespace brixol;

namespace {

struct Rig {
    FakePlatform fp;
    std::unique_ptr<TextTools> tools;
    Rig()
    {
        fp.keyboardLayouts->load("us,ara");
        tools = std::make_unique<TextTools>(fp.platform, nullptr, [](double) {});
    }
};

QString sized(const QString& unit, int n)
{
    QString s;
    while (s.size() < n)
        s += unit;
    return s.left(n);
}

// 2,000 characters typed in the wrong layout, each way.
void BM_ConvertGibberish2000(benchmark::State& state, const QString& unit)
{
    Rig rig;
    const QString text = sized(unit, 2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.tools->fixer().convert(text));
}
BENCHMARK_CAPTURE(BM_ConvertGibberish2000, Latin, QStringLiteral("lvpfh hgsghl ugd;l, "))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ConvertGibberish2000, Arabic, QStringLiteral("اثممخ ضخقمي سِ لا، "))->Unit(benchmark::kMicrosecond);

void BM_BuildMaps(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
        rig.tools->fixer().build();
}
BENCHMARK(BM_BuildMaps)->Unit(benchmark::kMillisecond);

void BM_CompileKeymapAndBuildMaps(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        rig.fp.keyboardLayouts->load("us,ara");
        rig.tools->fixer().build();
    }
}
BENCHMARK(BM_CompileKeymapAndBuildMaps)->Unit(benchmark::kMillisecond);

} // namespace
