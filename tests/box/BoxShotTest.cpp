// Screenshot import: which folder, which files, when, and the one-entry rule for GNOME's double
// delivery (file and clipboard).

#include "BoxFixture.h"

#include <QHash>

#include <sys/inotify.h>
#include <unistd.h>

using namespace brixol;

namespace {

struct ShotFixture : BoxFixture {
    ShotFixture() { QDir(pictures()).mkpath("Screenshots"); }
    QString shots() const { return QDir(pictures()).filePath("Screenshots"); }

    BoxStore& startStore()
    {
        BoxStore& s = make();
        QObject::connect(&s, &BoxStore::shotSaved, [this](const BoxItem& item) { announced.push_back(item); });
        s.start();
        fp.scheduler->advance(BoxStore::scanDelay);
        s.finishScans();
        return s;
    }
    // The folder reports a finished file; the scan follows 0.2 s later, off the GUI thread.
    void event(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            fp.shotWatch->change();
        fp.scheduler->advance(BoxStore::scanDelay);
        store->finishScans();
    }

    std::vector<BoxItem> announced;
};

} // namespace

TEST_F(ShotFixture, NewScreenshotBecomesATopShotAndIsAnnouncedOnce)
{
    BoxStore& s = startStore();
    EXPECT_EQ(fp.shotWatch->dir, shots());
    s.addText("before");
    writePicture(shots() + "/anything.png", 8, 6);
    event();
    event(); // a second event for the same file imports nothing new
    ASSERT_EQ(s.items().size(), 2);
    const BoxItem& shot = s.items().front();
    EXPECT_EQ(shot.kind, BoxItem::Kind::shot);
    EXPECT_EQ(shot.w, 8);
    EXPECT_TRUE(shot.file->endsWith(".png"));
    EXPECT_TRUE(QFileInfo::exists(filePath(shot)));
    EXPECT_TRUE(QFileInfo::exists(shots() + "/anything.png")) << "the source stays";
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced.front(), shot);
    EXPECT_EQ(index()->front(), shot);
}

TEST_F(ShotFixture, WhichFilesCount)
{
    QDir(pictures()).removeRecursively(); // no Screenshots folder: the Pictures folder itself
    QDir().mkpath(pictures());
    BoxStore& s = startStore();
    EXPECT_EQ(fp.shotWatch->dir, pictures());
    writePicture(pictures() + "/holiday.png", 2, 2);                           // not a screenshot
    writePicture(pictures() + "/.Screenshot hidden.png", 2, 2);                // hidden
    writePicture(pictures() + "/Screenshot from 2024-05-01.TIFF", 2, 2);       // upper-case extension
    writePicture(pictures() + QString::fromUtf8("/لقطة شاشة 2024.png"), 3, 3); // Arabic name
    writePicture(pictures() + "/screenshot_lower.jpg", 4, 4);                  // any case
    QFile(pictures() + "/Screenshot notes.txt").open(QIODevice::WriteOnly);    // not an image
    event();
    QStringList files;
    for (const BoxItem& item : s.items())
        files << item.file->mid(37);
    files.sort();
    EXPECT_EQ(files, (QStringList{"jpg", "png", "tiff"}));
}

TEST_F(ShotFixture, FilesFromBeforeTheLaunchAreNotImported)
{
    writePicture(shots() + "/old.png", 2, 2);
    fp.wallClock->t = realNow() + 120; // launched after the file was made
    BoxStore& s = startStore();
    event();
    EXPECT_TRUE(s.items().isEmpty());
}

TEST_F(ShotFixture, AFileThatDoesNotDecodeYetIsRetried)
{
    BoxStore& s = startStore();
    {
        QFile f(shots() + "/partial.png");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n partial");
    }
    event();
    EXPECT_TRUE(s.items().isEmpty());
    writePicture(shots() + "/partial.png", 5, 5);
    event();
    EXPECT_EQ(s.items().size(), 1);
}

TEST_F(ShotFixture, SwitchedOffNotImportedUntilALaterScan)
{
    BoxStore& s = startStore();
    settings.setBoxOn(false);
    writePicture(shots() + "/a.png", 2, 2);
    event();
    EXPECT_TRUE(s.items().isEmpty());
    settings.setBoxOn(true);
    event();
    EXPECT_EQ(s.items().size(), 1);
}

TEST_F(ShotFixture, ConfiguredFolderThatAppearsLaterIsWatchedFromTheExpiryTick)
{
    fp.screenshotDefaults->setValue("location", "~/Caps");
    BoxStore& s = startStore();
    EXPECT_FALSE(fp.shotWatch->watching());
    EXPECT_TRUE(s.watchedDir().isEmpty());
    const QString caps = tmp.filePath("home/Caps");
    writePicture(caps + "/Screenshot 1.png", 2, 2); // made by the first screenshot, before any watch
    fp.scheduler->advance(BoxStore::expiryInterval + BoxStore::scanDelay);
    s.finishScans();
    EXPECT_EQ(fp.shotWatch->dir, caps);
    EXPECT_EQ(s.items().size(), 1) << "the file that landed before the watch is picked up";

    // The location moves: followed at the next tick.
    fp.screenshotDefaults->setValue("location", tmp.filePath("elsewhere"));
    QDir().mkpath(tmp.filePath("elsewhere"));
    fp.scheduler->advance(BoxStore::expiryInterval);
    EXPECT_EQ(fp.shotWatch->dir, tmp.filePath("elsewhere"));
}

TEST_F(ShotFixture, ClipboardCopyOfTheSameScreenshotMakesOneEntry)
{
    BoxStore& s = startStore();
    // GNOME: clipboard first, file right after.
    fp.clipboard->offer({{"image/png"}, std::nullopt, {}, picture(7, 7, 3)});
    s.pollClipboard();
    ASSERT_EQ(s.items().size(), 1);
    const BoxItem fromClipboard = s.items().front();
    fp.wallClock->t += 1;
    writePicture(shots() + "/Screenshot A.png", 7, 7, 3);
    event();
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().front().kind, BoxItem::Kind::shot);
    s.flush();
    EXPECT_FALSE(QFileInfo::exists(filePath(fromClipboard)));

    // File first, clipboard right after.
    fp.wallClock->t += 10;
    writePicture(shots() + "/Screenshot B.png", 9, 9, 4);
    event();
    fp.wallClock->t += 1;
    fp.clipboard->offer({{"image/png"}, std::nullopt, {}, picture(9, 9, 4)});
    s.pollClipboard();
    EXPECT_EQ(s.items().size(), 2);

    // A different picture is its own entry; so is the same one much later.
    fp.clipboard->offer({{"image/png"}, std::nullopt, {}, picture(9, 9, 5)});
    s.pollClipboard();
    fp.wallClock->t += 10;
    fp.clipboard->offer({{"image/png"}, std::nullopt, {}, picture(9, 9, 4)});
    s.pollClipboard();
    EXPECT_EQ(s.items().size(), 4);
}

namespace {

// Counts the opens of a folder and of the files in it, as the kernel reports them.
class OpenCounter {
public:
    explicit OpenCounter(const QString& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Closes too, only so that two opens in a row are not folded into one event.
        ::inotify_add_watch(fd_, QFile::encodeName(dir).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~OpenCounter() { ::close(fd_); }
    // Opens since the last call, by name ("" for the folder itself).
    QHash<QString, int> take()
    {
        QHash<QString, int> opens;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->mask & IN_OPEN)
                    ++opens[e->len ? QString::fromLocal8Bit(e->name) : QString()];
            }
        return opens;
    }

private:
    int fd_;
};

} // namespace

TEST_F(ShotFixture, ABurstIsOneScanAndAFileTurnedDownIsNotReadAgainUntilItChanges)
{
    BoxStore& s = startStore();
    OpenCounter opens(shots());
    const int junk = 30;
    for (int i = 0; i < junk; ++i) {
        QFile f(shots() + QString("/Screenshot junk %1.png").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    writePicture(shots() + "/Screenshot good.png", 4, 4);
    opens.take(); // our own writes

    event(junk + 1); // one event per file, in one burst
    QHash<QString, int> seen = opens.take();
    EXPECT_EQ(seen.value(QString()), 1) << "one listing of the folder for the whole burst";
    for (int i = 0; i < junk; ++i)
        EXPECT_EQ(seen.value(QString("Screenshot junk %1.png").arg(i)), 1) << i;
    ASSERT_EQ(s.items().size(), 1);

    // Later events list the folder again but open none of the files already examined.
    for (int later = 0; later < 2; ++later) {
        event();
        seen = opens.take();
        EXPECT_EQ(seen.value(QString()), 1);
        EXPECT_EQ(seen.size(), 1) << seen.keys().join(", ").toStdString();
    }

    // A junk file that becomes a picture is examined again, and imported.
    writePicture(shots() + "/Screenshot junk 7.png", 6, 6);
    event();
    ASSERT_EQ(s.items().size(), 2);
    EXPECT_EQ(s.items().front().w, 6);
}
