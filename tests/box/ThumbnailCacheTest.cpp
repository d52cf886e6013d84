// Thumbnails: decoded on workers, kept within their byte budget, least recently used first out.

#include "box/ThumbnailCache.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace brixol;

namespace {

QImage square(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

TEST(ThumbnailCache, DecodesOffTheGuiThreadAndScalesTo220)
{
    ThumbnailCache cache;
    std::atomic<int> onGui{0};
    QThread* gui = QThread::currentThread();
    QSignalSpy ready(&cache, &ThumbnailCache::ready);
    const QUuid id = QUuid::createUuid();
    cache.request(id, [&] {
        onGui += QThread::currentThread() == gui;
        return square(1000);
    });
    EXPECT_TRUE(cache.get(id).isNull()) << "nothing before the worker is done";
    cache.waitForDecodes();
    EXPECT_EQ(onGui, 0);
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(cache.get(id).size(), QSize(220, 220));
    cache.request(id, [] { return square(10); }); // cached: no second decode
    cache.waitForDecodes();
    EXPECT_EQ(ready.count(), 1);
}

TEST(ThumbnailCache, EvictsTheLeastRecentlyUsedPastItsBound)
{
    const qint64 one = square(100).sizeInBytes();
    ThumbnailCache cache(3 * one);
    QList<QUuid> ids;
    for (int i = 0; i < 3; ++i) {
        ids << QUuid::createUuid();
        cache.request(ids.back(), [] { return square(100); });
        cache.waitForDecodes();
    }
    EXPECT_FALSE(cache.get(ids[0]).isNull()); // now the most recently used
    ids << QUuid::createUuid();
    cache.request(ids.back(), [] { return square(100); });
    cache.waitForDecodes();
    EXPECT_EQ(cache.count(), 3);
    EXPECT_LE(cache.bytes(), cache.bound());
    EXPECT_TRUE(cache.get(ids[1]).isNull()) << "the least recently used went";
    EXPECT_FALSE(cache.get(ids[0]).isNull());
    EXPECT_FALSE(cache.get(ids[3]).isNull());
}

TEST(ThumbnailCache, RemovedWhileDecodingIsDroppedAndFailuresAreNotRetried)
{
    ThumbnailCache cache;
    QSignalSpy ready(&cache, &ThumbnailCache::ready);
    const QUuid gone = QUuid::createUuid(), broken = QUuid::createUuid();
    cache.request(gone, [] {
        QThread::msleep(50);
        return square(50);
    });
    cache.remove(gone);
    std::atomic<int> attempts{0};
    auto fail = [&] {
        ++attempts;
        return QImage();
    };
    cache.request(broken, fail);
    cache.waitForDecodes();
    cache.request(broken, fail);
    cache.waitForDecodes();
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.bytes(), 0);
    EXPECT_EQ(attempts, 1);
}
