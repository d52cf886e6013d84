// The box panel on the private X server (scripts/xsession), with the Linux platform and the
// software renderer:
//   1. open to first frame with 120 entries, the 40 newest of them 1920x1080 screenshots (target
//      under 150 ms), and until every card on screen shows its thumbnail (target within 1 s);
//   2. scrolling a grid of 500 pinned screenshots from top to bottom, one step per 60 Hz frame:
//      the time from each step to its frame on screen (target within 16.7 ms), and the bytes of
//      thumbnails kept meanwhile (target at most the cache's 32 MiB).
//
//   scripts/xsession build/bench/box_panel_bench [--runs N]

#include "box/BoxController.h"
#include "box/BoxPanel.h"
#include "box/BoxStore.h"
#include "platform/linux/LinuxPlatform.h"
#include "settings/Font_.h"
#include "settings/Settings.h"
#include "support/QuickFind.h"
#include "ui/ViewEngine.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brixol;

namespace {

// A screenshot-like picture: windows, bars and lines of text, so that decoding costs what a real
// one does.
QByteArray screenshotPng(int seed)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(236, 238, 242));
    QPainter p(&image);
    QRandomGenerator rng{quint32(seed)};
    for (int i = 0; i < 30; ++i) {
        const QRect r(rng.bounded(1700), rng.bounded(900), 200 + rng.bounded(600), 120 + rng.bounded(400));
        p.fillRect(r, QColor::fromHsv(rng.bounded(360), 40 + rng.bounded(120), 200 + rng.bounded(55)));
        p.setPen(Qt::black);
        for (int y = r.top() + 20; y < r.bottom() - 10; y += 18)
            p.drawText(r.left() + 10, y, QString("Line %1 of some window text, with numbers %2").arg(y).arg(i));
    }
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Writes a box folder: `images` screenshots (newest first, pinned or not), then `texts` texts.
void writeBox(const QString& dir, int images, int texts, bool pinned)
{
    QDir().mkpath(dir);
    QList<BoxItem> items;
    std::vector<QByteArray> pngs;
    for (int i = 0; i < 4; ++i)
        pngs.push_back(screenshotPng(i + 1));
    const double now = BoxItem::currentDate();
    for (int i = 0; i < images; ++i) {
        BoxItem item;
        item.kind = BoxItem::Kind::shot;
        item.file = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png";
        item.w = 1920;
        item.h = 1080;
        item.pinned = pinned;
        item.date = now - i;
        QFile f(QDir(dir).filePath(*item.file));
        f.open(QIODevice::WriteOnly);
        f.write(pngs[std::size_t(i) % pngs.size()]);
        items.push_back(item);
    }
    for (int i = 0; i < texts; ++i) {
        BoxItem item;
        item.kind = BoxItem::Kind::text;
        item.text = QString("Copied text number %1, long enough to wrap over a few lines of its card.").arg(i);
        item.date = now - images - i;
        items.push_back(item);
    }
    QFile index(QDir(dir).filePath("index.json"));
    index.open(QIODevice::WriteOnly);
    index.write(BoxIndex::encode(items));
}

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

template <class F> bool waitFor(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

using brixol::test::findItem;

// Whether every image card the grid has built shows its thumbnail.
bool allThumbsShown(QQuickItem* grid)
{
    QQuickItem* content = grid ? grid->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return false;
    int images = 0;
    for (QQuickItem* cell : content->childItems()) {
        if (!cell->objectName().startsWith("cell") || cell->property("kind").toString() == "text")
            continue;
        ++images;
        if (cell->property("thumb").toString().isEmpty())
            return false;
    }
    return images > 0;
}

struct Env {
    Platform& platform;
    Settings& settings;
    ViewEngine& views;
    QString dir;
    std::unique_ptr<BoxStore> store;
    std::unique_ptr<BoxController> box;

    Env(Platform& p, Settings& s, ViewEngine& v, QString d) : platform(p), settings(s), views(v), dir(std::move(d))
    {
        store = std::make_unique<BoxStore>(p, s, BoxStore::Places{dir, dir, dir});
        box = std::make_unique<BoxController>(
            BoxController::Services{*p.scheduler, *p.screens, *p.input, p.buttonWatch.get(), *p.fileReveal, *store, s},
            BoxController::Hooks{},
            [&](BoxController& c) { return std::make_unique<BoxPanel>(*p.windows, &v, p.inputRegion.get(), c); },
            [&](BoxController& c) { return std::make_unique<ToastPanel>(*p.windows, &v, p.inputRegion.get(), c); });
    }
    QQuickWindow& window() { return dynamic_cast<QQuickWindow&>(box->panel()); }
    QQuickItem* grid() { return findItem(window().contentItem(), "grid"); }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (QString(argv[i]) == "--runs")
            runs = std::max(1, QString(argv[i + 1]).toInt());

    QTemporaryDir home;
    qputenv("HOME", home.filePath("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    Font_::registerBundled();
    Platform platform = makeLinuxPlatform();
    Settings settings(*platform.defaults, *platform.loginItem);
    ViewEngine views(settings, *platform.appearance);

    // 1. Opening.
    std::vector<double> opens, thumbs;
    for (int run = 0; run < runs; ++run) {
        const QString dir = home.filePath(QString("open-%1").arg(run));
        writeBox(dir, 40, 80, false);
        Env env(platform, settings, views, dir);
        wait(200);
        QElapsedTimer t;
        bool framed = false;
        QObject::connect(&env.window(), &QQuickWindow::frameSwapped, &env.window(), [&] { framed = true; });
        t.start();
        env.box->show();
        waitFor([&] { return framed; }, 5000);
        opens.push_back(double(t.nsecsElapsed()) / 1e6);
        waitFor([&] { return allThumbsShown(env.grid()) && env.store->thumbnails().pending() == 0; }, 10000);
        thumbs.push_back(double(t.nsecsElapsed()) / 1e6);
        env.box->hide();
        wait(300);
    }
    std::printf("open to first frame, 120 entries (40 screenshots 1920x1080): median %.1f ms, max %.1f ms "
                "(target < 150 ms)\n",
                percentile(opens, 0.5), percentile(opens, 1.0));
    std::printf("every card on screen with its thumbnail: median %.1f ms, max %.1f ms (target within 1000 ms)\n",
                percentile(thumbs, 0.5), percentile(thumbs, 1.0));

    // 2. Scrolling 500 pinned screenshots.
    {
        const QString dir = home.filePath("scroll");
        writeBox(dir, 500, 0, true);
        Env env(platform, settings, views, dir);
        env.box->show();
        wait(800);
        QQuickItem* grid = env.grid();
        const double end = grid->property("contentHeight").toDouble() - grid->height();
        std::vector<double> frames, intervals;
        qint64 maxBytes = 0;
        QElapsedTimer clock;
        clock.start();
        double stepAt = -1, lastSwap = -1;
        QObject::connect(&env.window(), &QQuickWindow::frameSwapped, &env.window(), [&] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (stepAt >= 0)
                frames.push_back(now - stepAt);
            if (lastSwap >= 0)
                intervals.push_back(now - lastSwap);
            lastSwap = now;
            stepAt = -1;
        });
        double y = 0;
        QTimer step;
        step.setTimerType(Qt::PreciseTimer);
        QObject::connect(&step, &QTimer::timeout, [&] {
            maxBytes = std::max(maxBytes, env.store->thumbnails().bytes());
            if (y >= end) {
                step.stop();
                stepAt = -1;
                return;
            }
            y = std::min(end, y + 40);
            stepAt = double(clock.nsecsElapsed()) / 1e6;
            grid->setProperty("contentY", y);
        });
        step.start(16);
        waitFor([&] { return !step.isActive(); }, 120000);
        env.store->thumbnails().waitForDecodes();
        wait(500);
        maxBytes = std::max(maxBytes, env.store->thumbnails().bytes());
        std::printf("scrolling 500 pinned screenshots, 40 px a step: %zu frames; step to frame median %.2f ms, "
                    "p95 %.2f ms, max %.2f ms (target within 16.7 ms)\n",
                    frames.size(), percentile(frames, 0.5), percentile(frames, 0.95), percentile(frames, 1.0));
        std::printf("  frame intervals median %.2f ms, p95 %.2f ms\n", percentile(intervals, 0.5),
                    percentile(intervals, 0.95));
        std::printf("thumbnail cache after the scroll: %.1f MiB in %d thumbnails, at most %.1f MiB on the way "
                    "(bound %.0f MiB)\n",
                    double(env.store->thumbnails().bytes()) / (1 << 20), env.store->thumbnails().count(),
                    double(maxBytes) / (1 << 20), double(env.store->thumbnails().bound()) / (1 << 20));
    }
    return 0;
}
