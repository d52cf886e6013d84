// Helper for the crash test: records texts into a store in the folder given as the argument, one
// save after another, until it is killed. Entry n holds "n:" and a long filler, so a snapshot is
// whole exactly when its entries count down one by one from the top.

#include "box/BoxStore.h"
#include "platform/fake/Fakes.h"
#include "settings/Settings.h"

#include <QCoreApplication>

using namespace brixol;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    FakePlatform fp;
    MemoryDefaults domain;
    FakeLoginItem login;
    Settings settings(domain, login);
    BoxStore store(BoxStore::Services{*fp.clipboard, *fp.shotWatch, *fp.wallClock, *fp.scheduler,
                                      *fp.screenshotDefaults, settings},
                   BoxStore::Places{QString::fromLocal8Bit(argv[1]), {}, {}});
    const QString filler(3000, QChar(u'ب'));
    // Goes on from the history an earlier, killed run left.
    const long first = store.items().isEmpty() ? 1 : store.items().front().text->section(':', 0, 0).toLong() + 1;
    for (long n = first;; ++n) {
        store.addText(QString("%1:").arg(n) + filler);
        if (n % 8 == 0)
            store.flush(); // keeps the writer busy with fresh snapshots
    }
}
