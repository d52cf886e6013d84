// The stage on the private X server (scripts/xsession): from show(text) with 400 graphemes to the
// first frame on screen that holds the card, over a number of showings; prints the median and
// the slowest.
//
//   scripts/xsession build/bench/stage_bench [showings]

#include "platform/fake/Fakes.h"
#include "platform/linux/QtScheduler.h"
#include "settings/Font_.h"
#include "stage/CardMeasurer.h"
#include "stage/Stage.h"
#include "stage/StagePanel.h"
#include "ui/ViewEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brixol;

namespace {

class NoCopier final : public SelectionCopier {
public:
    bool trusted() override { return true; }
    bool busy() const override { return false; }
    void copy(std::function<void(const Result&)>) override {}
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    Font_::registerBundled();
    const int showings = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    FakePlatform fake;
    fake.platform.scheduler = std::make_unique<QtScheduler>();
    fake.input->state.pointer = {960, 540};
    Settings settings(*fake.defaults, *fake.loginItem);
    ViewEngine engine(settings, *fake.appearance);
    NoCopier copier;
    CardMeasurer measurer;
    StagePanel* panel = nullptr;
    Stage stage(fake.platform, copier, measurer,
                [&](StageModel& m, Stage& c) {
                    auto p = std::make_unique<StagePanel>(*fake.platform.windows, &engine, m, c);
                    panel = p.get();
                    return p;
                },
                {});

    // 400 graphemes of Arabic with harakat.
    QString text;
    const QString word = QString::fromUtf8("الكَلِمَةُ ");
    while (text.size() < 2000)
        text += word;
    text = stageText(text);

    std::vector<double> ms;
    for (int i = 0; i < showings; ++i) {
        QElapsedTimer clock;
        clock.start();
        stage.show(text);
        const double returned = double(clock.nsecsElapsed()) / 1e6;
        double textSet = -1;
        QMetaObject::Connection set = QObject::connect(&stage.model(), &StageModel::textChanged, [&] {
            if (textSet < 0)
                textSet = double(clock.nsecsElapsed()) / 1e6;
        });
        QEventLoop loop;
        QMetaObject::Connection done = QObject::connect(panel, &QQuickWindow::frameSwapped, &loop, [&] {
            QQuickItem* card = panel->rootObject()->findChild<QQuickItem*>("card");
            if (stage.model().present() && card && card->isVisible() && card->opacity() > 0)
                loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(done);
        QObject::disconnect(set);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (i == 0)
            std::printf("  first showing: show() returned at %.1f ms, the text was set at %.1f ms\n", returned,
                        textSet);
        stage.hide();
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("stage show(text) to the first frame with the card, %d showings of 400 graphemes:\n", showings);
    std::printf("  first %.1f ms, median %.1f ms, slowest %.1f ms, font size %.0f\n", ms.front(),
                sorted[sorted.size() / 2], sorted.back(), stage.model().fontSize());
    return 0;
}
