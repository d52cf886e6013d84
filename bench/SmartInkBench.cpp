// Shape recognition runs on the main thread when a pen stroke ends, between two ticks of the
// 120 Hz loop; it should stay well inside one tick (8.3 ms) even for a very long stroke.

#include "core/SmartInk.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

using brixol::Point;
using brixol::SmartInk;

namespace {

constexpr double pi = std::numbers::pi;

// A circle with a wobbly radius: decided by the ellipse error, no corner search.
std::vector<Point> circle(int n)
{
    std::vector<Point> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * pi * i / (n - 1);
        const double r = 150 * (1 + 0.03 * std::sin(7 * a));
        out.push_back({400 + r * std::cos(a), 400 + r * std::sin(a)});
    }
    return out;
}

// A hand-drawn rectangle: the corner search decides.
std::vector<Point> rectangle(int n)
{
    const Point v[4] = {{0, 0}, {400, 0}, {400, 250}, {0, 250}};
    std::vector<Point> out;
    const int perSide = n / 4;
    for (int s = 0; s < 4; ++s)
        for (int j = 0; j < perSide; ++j) {
            const double t = double(j) / perSide;
            const Point a = v[s], b = v[(s + 1) % 4];
            out.push_back({a.x + (b.x - a.x) * t + 3 * std::sin(40 * t), a.y + (b.y - a.y) * t + 3 * std::cos(40 * t)});
        }
    out.push_back(v[0]);
    return out;
}

// A closed scribble over a 300 x 200 area: many corners, no shape, the most work per point.
std::vector<Point> scribble(int n)
{
    std::vector<Point> out;
    for (int i = 0; i < n; ++i) {
        const double t = 60.0 * i / n;
        out.push_back({150 + 140 * std::sin(1.3 * t), 100 + 90 * std::sin(2.9 * t + 0.5)});
    }
    out.push_back(out.front());
    return out;
}

// A closed spiral of many turns: the corner search keeps and then drops many gentle bends.
std::vector<Point> spiral(int n)
{
    std::vector<Point> out;
    for (int i = 0; i < n; ++i) {
        const double a = 60 * 2 * pi * i / n;
        const double r = 10 + 190.0 * i / n;
        out.push_back({300 + r * std::cos(a), 300 + r * std::sin(a)});
    }
    out.push_back(out.front());
    return out;
}

template <std::vector<Point> (*Make)(int)> void recognize(benchmark::State& state)
{
    const auto stroke = Make(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SmartInk::recognize(stroke));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(stroke.size()));
}

} // namespace

BENCHMARK(recognize<circle>)->Arg(200)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(recognize<rectangle>)->Arg(200)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(recognize<scribble>)->Arg(200)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(recognize<spiral>)->Arg(2'000)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
