// A store killed with SIGKILL in the middle of a stream of saves leaves an index that reads back
// whole: one complete snapshot, never a torn file, and never a record whose image file is gone.

#include "box/BoxItem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace brixol;

TEST(BoxCrash, KilledWhileSavingLeavesAWholeIndex)
{
    QTemporaryDir tmp;
    const QString index = tmp.filePath("Box/index.json");
    int checked = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(BOX_SAVE_STREAM_CHILD, {tmp.filePath("Box")});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(index) && waited.elapsed() < 5000)
            QThread::msleep(1);
        QThread::msleep(QRandomGenerator::global()->bounded(1, 40));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished());

        QFile f(index);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString error;
        const auto items = BoxIndex::decode(f.readAll(), &error);
        ASSERT_TRUE(items) << "torn index: " << error.toStdString();
        ASSERT_FALSE(items->isEmpty());
        const long top = items->front().text->section(':', 0, 0).toLong();
        for (qsizetype i = 0; i < items->size(); ++i)
            ASSERT_EQ(items->at(i).text->section(':', 0, 0).toLong(), top - i) << "mixed snapshots";
        ++checked;
        // The next round starts from this index: what survived must load.
    }
    EXPECT_EQ(checked, 40);
}

TEST(BoxCrash, KilledWhileTrimmingLeavesEveryRecordWithItsFile)
{
    QTemporaryDir tmp;
    const QString box = tmp.filePath("Box");
    int trimmedRounds = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(BOX_SAVE_STREAM_CHILD, {box, "images"});
        ASSERT_TRUE(child.waitForStarted());
        // Every addition from here on drops the oldest image: the kill lands among the deletions.
        while (!child.canReadLine())
            ASSERT_TRUE(child.waitForReadyRead(30000)) << "the child never filled its box";
        QThread::msleep(QRandomGenerator::global()->bounded(1, 30));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished());

        QFile f(QDir(box).filePath("index.json"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto items = BoxIndex::decode(f.readAll());
        ASSERT_TRUE(items);
        ASSERT_FALSE(items->isEmpty());
        for (const BoxItem& item : *items) {
            ASSERT_TRUE(item.file);
            ASSERT_TRUE(QFileInfo::exists(QDir(box).filePath(*item.file))) << "a record names a deleted file";
        }
        ++trimmedRounds;
    }
    EXPECT_EQ(trimmedRounds, 40);
}
