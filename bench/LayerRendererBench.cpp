// One frame of a typical overlay on a 1920x1080 screen: the halo ring with its shadow following
// the pointer along a circle, a 40-point trail behind it and a few ink strokes standing still.
// Compares repainting the whole screen with repainting only the dirty rectangles.

#include "core/Layer.h"
#include "overlay/LayerRenderer.h"
#include "overlay/OverlayView.h"
#include "platform/fake/Fakes.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <numbers>

using namespace brixol;

namespace {

const QColor accent(0, 122, 255);
const QColor edge(255, 255, 255);

std::shared_ptr<ShapeLayer> ring(double r, double s, QColor colour, double width)
{
    auto l = ShapeLayer::make();
    l->setFrame({0, 0, s, s});
    QPainterPath path;
    path.addEllipse(QRectF(s / 2 - r, s / 2 - r, 2 * r, 2 * r));
    l->setPath(path);
    l->setFillColor(Qt::transparent);
    l->setStrokeColor(colour);
    l->setLineWidth(width);
    return l;
}

std::shared_ptr<ShapeLayer> stroke(QColor colour, double width, bool shadow, double y0)
{
    auto l = ShapeLayer::make();
    QPainterPath path;
    path.moveTo(300, y0);
    for (int i = 1; i <= 60; ++i)
        path.lineTo(300 + i * 20, y0 + 60 * std::sin(i / 6.0));
    l->setPath(path);
    l->setFillColor(Qt::transparent);
    l->setStrokeColor(colour);
    l->setLineWidth(width);
    l->setLineCap(LineCap::round);
    l->setLineJoin(LineJoin::round);
    if (shadow) {
        l->setShadowColor(Qt::white);
        l->setShadowOpacity(0.7);
        l->setShadowRadius(1.5);
        l->setShadowOffset({0, 0});
    }
    return l;
}

struct Overlay {
    static constexpr double width = 1920;
    static constexpr double height = 1080;

    Overlay()
    {
        root->setFrame({0, 0, width, height});
        ink->setFrame({0, 0, width, height});
        trailBox->setFrame({0, 0, width, height});
        root->addSublayer(ink);
        root->addSublayer(trailBox);
        root->addSublayer(halo);
        ink->addSublayer(stroke(QColor(255, 59, 48), 4.5, true, 200));
        ink->addSublayer(stroke(QColor(255, 204, 0, 77), 20, false, 420));
        ink->addSublayer(stroke(accent, 5, true, 640));
        for (int i = 0; i < 44; ++i) {
            auto seg = ShapeLayer::make();
            seg->setLineCap(LineCap::round);
            seg->setFillColor(Qt::transparent);
            seg->setStrokeColor(accent);
            seg->setHidden(true);
            trailBox->addSublayer(seg);
            pool.push_back(seg);
        }
        const double r = 22;
        const double s = 2 * r + 16;
        halo->setBounds({0, 0, s, s});
        halo->setShadowColor(Qt::black);
        halo->setShadowOpacity(0.22);
        halo->setShadowRadius(6);
        halo->setShadowOffset({0, -2});
        halo->addSublayer(ring(r, s, edge, 7));
        halo->addSublayer(ring(r, s, accent, 3.5));
    }

    // The pointer one tick further along a circle, the trail following it.
    void tick()
    {
        clock.t += 1.0 / 120;
        ++step;
        const double a = step * 2 * std::numbers::pi / 240;
        const QPointF p(960 + 300 * std::cos(a), 540 + 300 * std::sin(a));
        trail.push_back(p);
        if (trail.size() > 40)
            trail.pop_front();
        halo->setPosition({std::round(p.x()), std::round(p.y())});
        const std::size_t n = trail.size();
        const std::size_t m = n < 2 ? 0 : std::min<std::size_t>(44, n - 1);
        for (std::size_t i = 0; i < pool.size(); ++i) {
            if (i >= m) {
                pool[i]->setHidden(true);
                continue;
            }
            const std::size_t j = n - 1 - m + i;
            const double k = double(j + 1) / double(n);
            QPainterPath path;
            path.moveTo(trail[j]);
            path.lineTo(trail[j + 1]);
            pool[i]->setPath(path);
            pool[i]->setLineWidth(std::max(8 * k, 1.0));
            pool[i]->setOpacity(0.85 * k);
            pool[i]->setHidden(false);
        }
    }

    FakeClock clock;
    std::shared_ptr<Layer> root = Layer::make();
    std::shared_ptr<Layer> ink = Layer::make();
    std::shared_ptr<Layer> trailBox = Layer::make();
    std::shared_ptr<Layer> halo = Layer::make();
    std::vector<std::shared_ptr<ShapeLayer>> pool;
    std::deque<QPointF> trail;
    int step = 0;
};

void runFrames(benchmark::State& state, bool full)
{
    Overlay overlay;
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    LayerRenderer renderer(overlay.clock);
    for (int i = 0; i < 60; ++i) { // a full trail and warm caches
        overlay.tick();
        renderer.render(*overlay.root, target);
    }
    qint64 pixels = 0;
    const int builds = renderer.rasterBuilds();
    for (auto _ : state) {
        overlay.tick();
        if (full)
            renderer.invalidate();
        const QRegion painted = renderer.render(*overlay.root, target);
        for (const QRect& r : renderer.lastPaintedRects())
            pixels += qint64(r.width()) * r.height();
        benchmark::DoNotOptimize(painted);
    }
    state.counters["px/frame"] = benchmark::Counter(double(pixels) / double(state.iterations()));
    state.counters["rasters/frame"] =
        benchmark::Counter(double(renderer.rasterBuilds() - builds) / double(state.iterations()));
    state.counters["rects/frame"] = benchmark::Counter(double(renderer.lastPaintedRects().size()));
}

void BM_OverlayFrameFullRepaint(benchmark::State& state)
{
    runFrames(state, true);
}

void BM_OverlayFrameDirtyRepaint(benchmark::State& state)
{
    runFrames(state, false);
}

// The bookkeeping alone: settling animations, walking the tree and working out the dirty region.
void BM_OverlayFramePrepareOnly(benchmark::State& state)
{
    Overlay overlay;
    LayerRenderer renderer(overlay.clock);
    renderer.setTarget({1920, 1080});
    for (int i = 0; i < 60; ++i)
        overlay.tick();
    for (auto _ : state) {
        overlay.tick();
        benchmark::DoNotOptimize(renderer.prepareFrame(*overlay.root));
    }
}

// Drawing mode: a long shadowed pen stroke whose path is rebuilt on every mouse move, the case where
// the shadow raster cannot be reused.
void BM_PenStrokeBeingDrawn(benchmark::State& state)
{
    const int points = int(state.range(0));
    Overlay overlay;
    auto pen = stroke(QColor(255, 59, 48), 4.5, true, 300);
    overlay.ink->addSublayer(pen);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    LayerRenderer renderer(overlay.clock);
    renderer.render(*overlay.root, target);
    int move = 0;
    for (auto _ : state) {
        ++move;
        QPainterPath path;
        path.moveTo(200, 300);
        for (int i = 1; i < points; ++i) {
            const double x = 200 + 1400.0 * i / points;
            const double y = 300 + 250 * std::sin(i / 9.0) + (i == points - 1 ? move % 7 : 0);
            path.quadTo(QPointF(x - 2, y + 3), QPointF(x, y));
        }
        pen->setPath(path);
        benchmark::DoNotOptimize(renderer.render(*overlay.root, target));
    }
}

// Drawing mode as the user sees it: a pen stroke drawn through the overlay view, one mouse move and
// one frame at a time, with `range(0)` points already in the stroke. Each move appends a point, the
// view adds a curve to the path, and the renderer repaints what changed. A fixed number of moves, so
// the stroke's length while timed is known.
void BM_PenStrokeDrawnInTheView(benchmark::State& state)
{
    const int before = int(state.range(0));
    FakePlatform fake;
    Settings s(*fake.defaults, *fake.loginItem);
    s.setDrawing(true);
    s.setTool(Tool::pen);
    OverlayView view({1920, 1080}, s, *fake.clock, *fake.scheduler);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    LayerRenderer renderer(*fake.clock);
    renderer.render(*view.root(), target);
    // A curve that wanders over most of the screen, 4 to 8 points per move.
    const auto at = [](int i) { return Point{960 + 800 * std::sin(i / 157.0), 540 + 420 * std::sin(i / 97.0)}; };
    view.mouseDown(at(0));
    for (int i = 1; i < before; ++i) {
        view.mouseDragged(at(i));
        fake.clock->t += 1.0 / 120;
        renderer.render(*view.root(), target);
    }
    int i = before;
    qint64 pixels = 0;
    for (auto _ : state) {
        view.mouseDragged(at(i++));
        fake.clock->t += 1.0 / 120;
        benchmark::DoNotOptimize(renderer.render(*view.root(), target));
        for (const QRect& r : renderer.lastPaintedRects())
            pixels += qint64(r.width()) * r.height();
    }
    state.counters["px/frame"] = benchmark::Counter(double(pixels) / double(state.iterations()));
}

// The layer changes of a tick without any drawing, to tell the renderer's share from the rest.
void BM_OverlayTickOnly(benchmark::State& state)
{
    Overlay overlay;
    for (auto _ : state)
        overlay.tick();
}

} // namespace

BENCHMARK(BM_PenStrokeDrawnInTheView)
    ->Arg(300)
    ->Arg(2000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_OverlayTickOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayFrameFullRepaint)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_OverlayFrameDirtyRepaint)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_OverlayFramePrepareOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PenStrokeBeingDrawn)
    ->Arg(50)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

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
