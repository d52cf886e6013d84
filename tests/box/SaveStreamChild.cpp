// Helper for the crash tests: records into a store in the folder given as the first argument, one
// save after another, until it is killed.
//   texts:  entry n holds "n:" and a long filler, so a snapshot is whole exactly when its entries
//           count down one by one from the top.
//   images: a new picture each time, so once the box is full every addition trims the oldest
//           image and deletes its file; "trimming" is printed when that begins.

#include "box/BoxStore.h"
#include "platform/fake/Fakes.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdio>

using namespace brixol;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const bool images = argc > 2 && qstrcmp(argv[2], "images") == 0;
    FakePlatform fp;
    MemoryDefaults domain;
    FakeLoginItem login;
    Settings settings(domain, login);
    BoxStore store(BoxStore::Services{*fp.clipboard, *fp.shotWatch, *fp.wallClock, *fp.scheduler,
                                      *fp.screenshotDefaults, settings},
                   BoxStore::Places{QString::fromLocal8Bit(argv[1]), {}, {}});
    if (images) {
        bool told = false;
        for (unsigned n = 1;; ++n) {
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(QRgb(n * 2654435761u));
            store.addImage(picture);
            if (!told && store.items().size() >= BoxStore::maxUnpinned) {
                told = true;
                std::puts("trimming");
                std::fflush(stdout);
            }
        }
    }
    const QString filler(3000, QChar(u'ب'));
    // Goes on from the history an earlier, killed run left.
    const long first = store.items().isEmpty() ? 1 : store.items().front().text->section(':', 0, 0).toLong() + 1;
    for (long n = first;; ++n) {
        store.addText(QString("%1:").arg(n) + filler);
        if (n % 8 == 0)
            store.flush(); // keeps the writer busy with fresh snapshots
    }
}
