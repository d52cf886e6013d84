// The shell's tick with every pointer effect on and two screens, the X round trip replaced by a
// fake: the feed alone, and the feed with both overlays rendered into offscreen images.

#include "overlay/LayerRenderer.h"
#include "platform/fake/Fakes.h"
#include "shell/AppDelegate.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace brixol;

namespace {

struct Scene {
    FakePlatform fake;
    Settings s{*fake.defaults, *fake.loginItem};
    AppDelegate delegate{fake.platform, s};
    int step = 0;

    Scene()
    {
        fake.screens->list = {{"a", QRectF(0, 0, 1920, 1080), 1}, {"b", QRectF(1920, 0, 1920, 1080), 1}};
        for (const ScreenInfo& screen : fake.screens->list)
            delegate.overlays.push_back(
                {screen, nullptr, std::make_shared<OverlayView>(Size{1920, 1080}, s, *fake.clock, *fake.scheduler)});
        s.setPointer(true);
        s.setTrail(!qEnvironmentVariableIsSet("NO_TRAIL"));
        s.setSpotlight(!qEnvironmentVariableIsSet("NO_SPOT"));
        s.setSounds(true);
    }

    // The pointer runs round a circle, with a click every second.
    void tick()
    {
        ++step;
        fake.clock->t += 1.0 / 120;
        const double a = step * 0.05;
        // X reports the pointer in whole pixels.
        fake.input->state.pointer = {std::round(960 + 300 * std::cos(a)), std::round(540 + 300 * std::sin(a))};
        fake.input->state.left = step % 120 < 6;
        delegate.tick();
        fake.scheduler->runPending();
    }
};

void BM_Tick(benchmark::State& state)
{
    Scene scene;
    for (int i = 0; i < 240; ++i)
        scene.tick();
    for (auto _ : state)
        scene.tick();
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

void BM_TickAndRender(benchmark::State& state)
{
    Scene scene;
    std::vector<QImage> images(2, QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied));
    std::vector<std::unique_ptr<LayerRenderer>> renderers;
    for (int i = 0; i < 2; ++i)
        renderers.push_back(std::make_unique<LayerRenderer>(*scene.fake.clock));
    auto frame = [&] {
        scene.tick();
        for (std::size_t i = 0; i < 2; ++i)
            renderers[i]->render(*scene.delegate.overlays[i].view->root(), images[i]);
    };
    for (int i = 0; i < 240; ++i)
        frame();
    double pixels = 0;
    double rects = 0;
    int frames = 0;
    for (auto _ : state) {
        frame();
        for (const auto& r : renderers)
            for (const QRect& rect : r->lastPaintedRects()) {
                pixels += double(rect.width()) * rect.height();
                ++rects;
            }
        ++frames;
    }
    state.counters["repainted_px"] = pixels / std::max(frames, 1);
    state.counters["rects"] = rects / std::max(frames, 1);
}
BENCHMARK(BM_TickAndRender)->Unit(benchmark::kMicrosecond);

// The modifier-key gestures' share of a tick: idle (no modifier held), and with Shift held alone
// (both Shift machines running, the key map read once a tick through the fake). The hold is let
// go every 40 ticks, so it never fires and stays in progress.
void BM_Gestures(benchmark::State& state)
{
    Scene scene;
    const bool holding = state.range(0) != 0;
    InputSnapshot input;
    input.pointer = {960, 540};
    input.keys.set(50);
    int step = 0;
    for (auto _ : state) {
        scene.fake.clock->t += 1.0 / 120;
        input.modifiers = holding && ++step % 40 != 0 ? InputSnapshot::Shift : 0;
        scene.delegate.runGestures(scene.fake.clock->t, input);
        benchmark::DoNotOptimize(scene.delegate.gestures);
    }
    state.counters["key_map_reads_per_tick"] = benchmark::Counter(
        double(scene.fake.input->keyMapReads) / double(std::max<benchmark::IterationCount>(state.iterations(), 1)));
}
BENCHMARK(BM_Gestures)->Arg(0)->Arg(1)->ArgNames({"hold"})->Unit(benchmark::kNanosecond);

// The whole tick with Shift held alone, beside BM_Tick.
void BM_TickHoldingShift(benchmark::State& state)
{
    Scene scene;
    scene.fake.input->state.keys.set(50);
    for (int i = 0; i < 240; ++i)
        scene.tick();
    int step = 0;
    for (auto _ : state) {
        scene.fake.input->state.modifiers = ++step % 40 != 0 ? InputSnapshot::Shift : 0;
        scene.tick();
    }
}
BENCHMARK(BM_TickHoldingShift)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
