#pragma once

// A store over fake services in a private temporary folder.

#include "box/BoxStore.h"
#include "platform/fake/Fakes.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace brixol {

class BoxFixture : public ::testing::Test {
public:
    BoxFixture()
    {
        QDir(tmp.path()).mkpath("home");
        QDir(tmp.path()).mkpath("Pictures");
        fp.wallClock->t = realNow() - 60;
    }

    static double realNow() { return QDateTime::currentMSecsSinceEpoch() / 1000.0 - WallClock::referenceEpoch; }

    QString dir() const { return tmp.filePath("data/Brixol/Box"); }
    QString pictures() const { return tmp.filePath("Pictures"); }

    BoxStore& make()
    {
        store.reset();
        store = std::make_unique<BoxStore>(BoxStore::Services{*fp.clipboard, *fp.shotWatch, *fp.wallClock,
                                                              *fp.scheduler, *fp.screenshotDefaults, settings},
                                           BoxStore::Places{dir(), tmp.filePath("home"), pictures()});
        return *store;
    }

    QByteArray indexBytes()
    {
        if (store)
            store->flush();
        QFile f(QDir(dir()).filePath("index.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::optional<QList<BoxItem>> index() { return BoxIndex::decode(indexBytes()); }

    QString filePath(const BoxItem& item) const { return QDir(dir()).filePath(*item.file); }

    // A PNG of the given size, filled with `seed`'s colour.
    static QImage picture(int w, int h, int seed = 1)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(QRgb(0x102030u * unsigned(seed))));
        return image;
    }
    QString writePicture(const QString& path, int w, int h, int seed = 1)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(picture(w, h, seed).save(path));
        return path;
    }

    QTemporaryDir tmp;
    FakePlatform fp;
    MemoryDefaults domain;
    FakeLoginItem login;
    Settings settings{domain, login};
    std::unique_ptr<BoxStore> store;
};

} // namespace brixol
