#pragma once

#include "box/BoxItem.h"
#include "box/ThumbnailCache.h"
#include "core/Scheduler.h"
#include "platform/Clipboard.h"
#include "platform/DirectoryWatch.h"
#include "platform/UserDefaults.h"
#include "platform/WallClock.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUrl>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QMimeData;

namespace brixol {

class Settings;
struct Platform;

// The history as a list model for the views: one row per entry, most recent activity first.
class BoxItems final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, KindRole, TextRole, FileRole, DateRole, PinnedRole, WRole, HRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(list_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<BoxItem>& list() const { return list_; }
    int indexOf(const BoxItem& item) const { return int(list_.indexOf(item)); }

    void reset(QList<BoxItem> items);
    void insertFront(BoxItem item);
    void removeAt(int row);
    void moveToFront(int row, double date);
    void setPinned(int row, bool pinned);
    // Removes every entry `drop` selects, keeping the order of the rest.
    void removeWhere(const std::function<bool(const BoxItem&)>& drop);

private:
    QList<BoxItem> list_;
};

// Writes snapshots of the history to the index on its own thread, one after another in the order
// they were handed over. A snapshot that is overtaken before its turn is skipped: the file always
// ends with the newest. Each write replaces the file atomically, so a crash leaves the old or the
// new index, never a torn one. Image files of dropped entries are deleted only once an index that
// no longer names them is on disk: a crash in between leaves a file no record names (swept at the
// next load), never a record whose file is gone.
class BoxWriter {
public:
    explicit BoxWriter(QString indexPath);
    ~BoxWriter(); // writes what is still pending
    BoxWriter(const BoxWriter&) = delete;
    BoxWriter& operator=(const BoxWriter&) = delete;

    // `unneeded`: files that `snapshot` no longer names, deleted once it (or a newer one) is written.
    void submit(QList<BoxItem> snapshot, QStringList unneeded = {});
    // Returns once every snapshot handed over so far is written (or failed).
    void flush();

    // Temporary file in the same folder (mode 0600), flushed to disk, renamed over `path`.
    static bool writeAtomically(const QString& path, const QByteArray& data);

private:
    void run();

    const QString path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::optional<QList<BoxItem>> pending_;
    QStringList unneeded_;
    std::uint64_t submitted_ = 0;
    std::uint64_t written_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

// Looks through the screenshot folder and copies new screenshots into the box folder, on a thread
// of its own: a burst of files (or a folder full of junk named *.png) never holds up the GUI
// thread. A folder is scanned once however many requests arrive while a scan runs (one more scan
// follows it), and each version of a file is examined once: a file that was turned down is looked
// at again only when its size or modification time changes.
class ShotScanner {
public:
    struct Found {
        QString source;          // the screenshot's path
        QString file;            // the copy's name in the box folder
        std::optional<int> w, h; // pixel size
        QString signature;       // of its pixels, to merge with a clipboard copy of the same shot
    };

    ShotScanner(QString boxDir, double launched, std::function<void()> foundSome);
    ~ShotScanner(); // stops after the file in hand
    ShotScanner(const ShotScanner&) = delete;
    ShotScanner& operator=(const ShotScanner&) = delete;

    void request(const QString& folder);
    // What was found since the last call, oldest first, at most `max`.
    std::vector<Found> take(std::size_t max);
    // Returns once no scan runs or is asked for.
    void waitIdle();

private:
    struct Stamp {
        qint64 size;
        qint64 mtime;
        quint64 inode;
        bool operator==(const Stamp&) const = default;
    };
    void run();
    void scan(const QString& folder);
    std::optional<Found> examine(const QString& folder, const QString& name);

    const QString boxDir_;
    const double launched_;
    const std::function<void()> foundSome_;
    // Worker's own: imported paths, and the files turned down as they were when examined.
    QSet<QString> seen_;
    QHash<QString, Stamp> turnedDown_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<QString> asked_;
    bool scanning_ = false;
    bool stopping_ = false;
    std::vector<Found> found_;
    std::thread thread_;
};

// The clipboard history: records what is copied and new screenshots, keeps at most 120 unpinned
// entries younger than the keep time, and rewrites the index after every change.
class BoxStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel* items READ itemsModel CONSTANT)
public:
    struct Services {
        Clipboard& clipboard;
        DirectoryWatch& shotWatch;
        WallClock& wall;
        Scheduler& scheduler;
        UserDefaults& screenshotDefaults; // "location": the screenshot tool's folder
        Settings& settings;
    };
    struct Places {
        QString dir;      // the box folder; made 0700 if missing
        QString home;     // for a "~" in the screenshot location
        QString pictures; // the user's pictures folder
    };

    static constexpr int maxUnpinned = 120;
    static constexpr int maxFilesPerChange = 6;
    static constexpr double expiryInterval = 30;
    static constexpr double scanDelay = 0.2;
    // Screenshots taken into the list per turn of the event loop.
    static constexpr std::size_t drainBatch = 8;
    static constexpr qint64 maxFileBytes = qint64(256) << 20;
    // A copied text larger than this (UTF-8) is not recorded; the clipboard keeps it.
    static constexpr qint64 maxTextBytes = qint64(256) << 10;
    // A copied image whose owner sends more than this (encoded) is not recorded.
    static constexpr qint64 maxImageBytes = qint64(64) << 20;
    // A clipboard manager re-taking the clipboard with the same content within this time makes no
    // second entry.
    static constexpr double retakeWindow = 2;
    // A clipboard image and a screenshot of the same pixels this close together are one entry.
    static constexpr double shotMergeWindow = 3;

    // Reads the index in `places.dir`; an unreadable one is set aside first.
    BoxStore(Services services, Places places, QObject* parent = nullptr);
    BoxStore(Platform& platform, Settings& settings, Places places, QObject* parent = nullptr);
    ~BoxStore() override; // the pending snapshot reaches the disk before the store goes

    // The store of the running program (made once by install()).
    static BoxStore& shared();
    static BoxStore& install(Platform& platform, Settings& settings, Places places);

    const QList<BoxItem>& items() const { return items_.list(); }
    QAbstractListModel* itemsModel() { return &items_; }
    const QString& dir() const { return dir_; }
    double launched() const { return launched_; }
    const QString& watchedDir() const { return watchedDir_; }

    void start();
    void pause(double seconds);
    void addText(const QString& text);
    // Always recorded as kind image; false when nothing was recorded.
    bool addImage(const QImage& image, BoxItem::Kind kind = BoxItem::Kind::image);
    // The same, with the image already encoded as PNG (encoded here when empty).
    bool addImage(const QImage& image, QByteArray png, BoxItem::Kind kind = BoxItem::Kind::image);
    std::optional<BoxItem> addImageFile(const QUrl& url, BoxItem::Kind kind);
    void trim();
    void expire();
    void save();
    // Puts the entry back on the clipboard and moves it to the top. False, with the clipboard and
    // the list untouched, when there is nothing to put there (its image file is gone or unreadable).
    bool copyToPasteboard(const BoxItem& item);
    void togglePin(const BoxItem& item);
    void deleteItem(const BoxItem& item);
    // Forgets the thumbnail now; the file is deleted after the next save has reached the disk.
    void removeFile(const BoxItem& item);
    void clearAll();
    // The entry's thumbnail when it is cached; otherwise null, and its decoding starts off the GUI
    // thread (`thumbnailReady` follows).
    QImage thumbnail(const BoxItem& item);
    ThumbnailCache& thumbnails() { return thumbs_; }
    // Data for dragging the entry out (the caller owns it); empty when there is nothing to drag.
    QMimeData* provider(const BoxItem& item) const;
    // The entry's file inside the box folder; none without a file or for a name the store would
    // never have made.
    std::optional<QUrl> url(const BoxItem& item) const;
    static bool isImage(const QUrl& url);

    // Blocks until the index holds the newest snapshot.
    void flush();

    // Records the clipboard's content when it has changed since the last look (once started, the
    // store looks by itself whenever the clipboard says it changed).
    void pollClipboard();
    // The clipboard's content is being read (off the main thread); a change meanwhile waits.
    bool readingClipboard() const { return capturing_; }
    void startScreenshotWatch();
    // Asks the scanner to look through the watched folder; what it finds joins the list on later
    // turns of the event loop.
    void scanShots();
    // Blocks until the scans asked for have run, then takes in what they found (tests, benchmarks).
    void finishScans();
    QString screenshotFolder() const;

signals:
    // A screenshot was imported ("brixol.boxShotSaved").
    void shotSaved(const brixol::BoxItem& item);
    void thumbnailReady(const QUuid& id);

private:
    struct RecentImage {
        QUuid id;
        double at;
        QString signature; // of the ARGB32 pixels: the picture itself is not kept
    };

    void load();
    void clearStaleTemporaries();
    void removeOrphans();
    void setAside(const QString& why);
    void lookSoon(); // pollClipboard on a later turn, once however often asked
    void scheduleExpiry();
    void record(const ClipboardContent& content);
    // With `png` (the image already encoded), the pixels are hashed and the file written off the
    // main thread, and the entry follows.
    bool recordImage(const QImage& image, const QByteArray& png = {});
    void recordEncodedImage(const QImage& image, const QByteArray& png);
    void insertImage(const QString& name, int w, int h);
    bool isRetake(const QString& signature) const;
    void remember(const QString& signature);
    std::optional<BoxItem> importBytes(const QString& extension, const QByteArray& bytes, BoxItem::Kind kind);
    void takeShots(std::size_t max);
    void acceptShot(const ShotScanner::Found& found);
    const QString& textKey(const BoxItem& item);
    void forget(const BoxItem& item);
    void pruneRecent();

    Clipboard& clipboard_;
    DirectoryWatch& shotWatch_;
    WallClock& wall_;
    Scheduler& scheduler_;
    UserDefaults& screenshotDefaults_;
    Settings& settings_;
    const QString dir_;
    const QString home_;
    const QString pictures_;

    BoxItems items_;
    std::uint64_t lastChange_;
    std::optional<std::uint64_t> ignoreChange_;
    ThumbnailCache thumbs_;
    const double launched_;
    double pausedUntil_ = -1e300;
    QString watchedDir_;
    QString missingShotFolder_; // logged once, not at every retry
    bool scanQueued_ = false;
    bool started_ = false;
    bool capturing_ = false; // a capture of the clipboard is on its way
    bool lookQueued_ = false;
    bool indexWritable_ = true;
    QString lastSignature_;
    double lastSignatureAt_ = -1e300;
    QHash<QUuid, QString> textKeys_; // canonical (NFC) form of each text entry, for the de-duplication
    std::vector<RecentImage> recentClipImages_;
    std::vector<RecentImage> recentShots_;
    QStringList unneeded_; // files of dropped entries, handed to the writer with the next save
    std::unique_ptr<BoxWriter> writer_;
    std::unique_ptr<ShotScanner> scanner_;
    QThreadPool imageWork_; // one thread: clipboard images, one after another
};

} // namespace brixol
