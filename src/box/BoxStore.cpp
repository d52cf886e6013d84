#include "box/BoxStore.h"

#include "platform/Platform.h"
#include "settings/Settings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMimeData>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace brixol {

Q_LOGGING_CATEGORY(lcBox, "brixol.box")

namespace {

BoxStore* sharedStore = nullptr;

const QStringList& concealedTypes = concealedClipboardTypes();

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Reads a regular file, never through a symbolic link and never one larger than the limit; the
// checks are made on the opened file, so a swap after the check cannot redirect the read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<QByteArray> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
        QByteArray data;
        data.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        if (got == data.size())
            result = std::move(data);
    }
    ::close(fd);
    return result;
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void syncFolder(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QImage comparable(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

QString imageSignature(const QImage& pixels)
{
    return QString("image:%1x%2:%3")
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(qHash(QByteArrayView(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes())));
}

// Creation time where the file system keeps one, else the last modification, in seconds since
// 2001-01-01 UTC; none when the file cannot be examined.
std::optional<double> creationDate(const QString& path)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &sx) !=
        0)
        return std::nullopt;
    const statx_timestamp t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9 - WallClock::referenceEpoch;
}

bool isScreenshot(const QString& folder, const QString& name)
{
    return QFileInfo(folder).fileName() == QLatin1String("Screenshots") ||
           name.startsWith(QLatin1String("Screenshot"), Qt::CaseInsensitive) ||
           name.startsWith(QStringLiteral("لقطة شاشة"));
}

// A new file of the store's own name form in `dir`; its name, or empty when it could not be written.
QString writeNewFile(const QString& dir, const QString& extension, const QByteArray& bytes)
{
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' + extension;
    const QString path = QDir(dir).filePath(name);
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcBox) << "cannot create" << path << errnoText();
        return {};
    }
    // Complete on disk before any index names it.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        qCWarning(lcBox) << "cannot write" << path << errnoText();
        ::unlink(native.constData());
        return {};
    }
    return name;
}

} // namespace

// ---- BoxItems

QVariant BoxItems::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= list_.size())
        return {};
    const BoxItem& item = list_.at(index.row());
    switch (role) {
    case IdRole: return item.id.toString(QUuid::WithoutBraces).toUpper();
    case KindRole: return BoxItem::rawValue(item.kind);
    case Qt::DisplayRole:
    case TextRole: return item.text ? QVariant(*item.text) : QVariant();
    case FileRole: return item.file ? QVariant(*item.file) : QVariant();
    case DateRole: return item.date;
    case PinnedRole: return item.pinned;
    case WRole: return item.w ? QVariant(*item.w) : QVariant();
    case HRole: return item.h ? QVariant(*item.h) : QVariant();
    default: return {};
    }
}

QHash<int, QByteArray> BoxItems::roleNames() const
{
    return {{IdRole, "id"},     {KindRole, "kind"},     {TextRole, "text"}, {FileRole, "file"},
            {DateRole, "date"}, {PinnedRole, "pinned"}, {WRole, "w"},       {HRole, "h"}};
}

void BoxItems::reset(QList<BoxItem> items)
{
    beginResetModel();
    list_ = std::move(items);
    endResetModel();
}

void BoxItems::insertFront(BoxItem item)
{
    beginInsertRows({}, 0, 0);
    list_.prepend(std::move(item));
    endInsertRows();
}

void BoxItems::removeAt(int row)
{
    beginRemoveRows({}, row, row);
    list_.removeAt(row);
    endRemoveRows();
}

void BoxItems::moveToFront(int row, double date)
{
    if (row > 0) {
        beginMoveRows({}, row, row, {}, 0);
        list_.move(row, 0);
        endMoveRows();
    }
    list_[0].date = date;
    emit dataChanged(index(0), index(0), {DateRole});
}

void BoxItems::setPinned(int row, bool pinned)
{
    list_[row].pinned = pinned;
    emit dataChanged(index(row), index(row), {PinnedRole});
}

void BoxItems::removeWhere(const std::function<bool(const BoxItem&)>& drop)
{
    // From the end, one run of neighbours at a time, so the rows announced stay valid.
    for (int last = int(list_.size()) - 1; last >= 0;) {
        if (!drop(list_.at(last))) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && drop(list_.at(first - 1)))
            --first;
        beginRemoveRows({}, first, last);
        list_.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
}

// ---- BoxWriter

BoxWriter::BoxWriter(QString indexPath) : path_(std::move(indexPath))
{
    thread_ = std::thread([this] { run(); });
}

BoxWriter::~BoxWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void BoxWriter::submit(QList<BoxItem> snapshot, QStringList unneeded)
{
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(snapshot);
        unneeded_ += unneeded;
        ++submitted_;
    }
    wake_.notify_one();
}

void BoxWriter::flush()
{
    std::unique_lock lock(mutex_);
    const std::uint64_t target = submitted_;
    done_.wait(lock, [&] { return written_ >= target; });
}

void BoxWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return pending_ || stopping_; });
        if (!pending_)
            return; // stopping, and nothing left to write
        const QList<BoxItem> snapshot = std::move(*pending_);
        pending_.reset();
        QStringList unneeded = std::exchange(unneeded_, {});
        const std::uint64_t upTo = submitted_;
        lock.unlock();
        if (writeAtomically(path_, BoxIndex::encode(snapshot))) {
            for (const QString& file : unneeded)
                ::unlink(QFile::encodeName(file).constData());
            unneeded.clear();
        }
        lock.lock();
        // The index on disk still names them: they wait for the next write that succeeds.
        unneeded_ = unneeded + unneeded_;
        written_ = upTo;
        done_.notify_all();
    }
}

bool BoxWriter::writeAtomically(const QString& path, const QByteArray& data)
{
    // A fresh file of a new name each time, made here or not at all: whatever lies at an older
    // name (a leftover, a link, a folder) can neither block the write nor redirect it.
    int fd = -1;
    QByteArray tempName;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tempName = QFile::encodeName(path + QStringLiteral(".tmp-") +
                                     QString::number(QRandomGenerator::system()->generate64(), 36));
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        qCWarning(lcBox) << "cannot write the index" << path << errnoText();
        return false;
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tempName.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        qCWarning(lcBox) << "cannot write the index" << path << errnoText();
        ::unlink(tempName.constData());
        return false;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

// ---- BoxStore

BoxStore::BoxStore(Services s, Places places, QObject* parent)
    : QObject(parent), clipboard_(s.clipboard), shotWatch_(s.shotWatch), wall_(s.wall), scheduler_(s.scheduler),
      screenshotDefaults_(s.screenshotDefaults), settings_(s.settings), dir_(std::move(places.dir)),
      home_(std::move(places.home)), pictures_(std::move(places.pictures)), lastChange_(clipboard_.changeCount()),
      launched_(wall_.now())
{
    connect(&thumbs_, &ThumbnailCache::ready, this, &BoxStore::thumbnailReady);
    imageWork_.setMaxThreadCount(1);
    load();
    writer_ = std::make_unique<BoxWriter>(QDir(dir_).filePath("index.json"));
    scanner_ = std::make_unique<ShotScanner>(dir_, launched_, [this] {
        // On the scanner's thread: the GUI thread takes the finds at its next turn.
        QMetaObject::invokeMethod(
            this, [this] { takeShots(drainBatch); }, Qt::QueuedConnection);
    });
    // Quitting (also on SIGTERM, which ends the event loop) must not lose the newest change.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &BoxStore::flush);
}

BoxStore::BoxStore(Platform& p, Settings& settings, Places places, QObject* parent)
    : BoxStore(Services{*p.clipboard, *p.shotWatch, *p.wallClock, *p.scheduler, *p.screenshotDefaults, settings},
               std::move(places), parent)
{}

BoxStore::~BoxStore()
{
    if (started_)
        clipboard_.setOnChanged(nullptr);
    scanner_.reset();
    imageWork_.waitForDone(); // what it still posts is dropped with the store
    writer_.reset();          // writes what is pending
    if (sharedStore == this)
        sharedStore = nullptr;
}

BoxStore& BoxStore::shared()
{
    Q_ASSERT_X(sharedStore, "BoxStore::shared", "the store is made by BoxStore::install at start-up");
    return *sharedStore;
}

BoxStore& BoxStore::install(Platform& platform, Settings& settings, Places places)
{
    if (!sharedStore)
        sharedStore = new BoxStore(platform, settings, std::move(places));
    return *sharedStore;
}

void BoxStore::load()
{
    // Clipboard history is private: the folder is the owner's alone.
    if (!QDir().mkpath(dir_))
        qCWarning(lcBox) << "cannot create the box folder" << dir_;
    ::chmod(QFile::encodeName(dir_).constData(), 0700);

    clearStaleTemporaries();
    const QString path = QDir(dir_).filePath("index.json");
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT)
            setAside(errnoText());
        else
            removeOrphans(); // an image saved before the first index was cut short
        return;              // first launch: an empty history
    }
    const auto data = readRegularFile(path, std::numeric_limits<qint64>::max());
    if (!data) {
        setAside("not a readable regular file");
        return;
    }
    QString error;
    auto decoded = BoxIndex::decode(*data, &error);
    if (!decoded) {
        setAside(error);
        return;
    }
    items_.reset(std::move(*decoded));
    removeOrphans();
}

void BoxStore::clearStaleTemporaries()
{
    // Left by a write that was cut short; nothing else writes files of these names.
    const QDir dir(dir_);
    for (const QString& name :
         dir.entryList({"index.json.tmp", "index.json.tmp-*"}, QDir::AllEntries | QDir::System | QDir::Hidden)) {
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode) ? ::rmdir(native.constData()) != 0 : ::unlink(native.constData()) != 0)
            qCInfo(lcBox) << "a stale temporary file stays:" << name << errnoText();
    }
}

void BoxStore::removeOrphans()
{
    // A file the store made (its own name form) that no record names: an image save cut short
    // before its record was written. Anything else in the folder is left alone.
    static const QRegularExpression ownName(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.[a-z0-9]{1,5}$"));
    QSet<QString> named;
    for (const BoxItem& item : items())
        if (item.file)
            named.insert(*item.file);
    const QDir dir(dir_);
    for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (named.contains(name) || !ownName.match(name).hasMatch())
            continue;
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlink(native.constData()) == 0)
            qCInfo(lcBox) << "removed a file no record names:" << name;
    }
}

void BoxStore::setAside(const QString& why)
{
    const QString path = QDir(dir_).filePath("index.json");
    const QString base = path + ".unreadable-" + QString::number(qint64(wall_.now() + WallClock::referenceEpoch));
    QString aside = base;
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + "-" + QString::number(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
        qCWarning(lcBox) << "unreadable box index (" << why << ") moved to" << aside << "; starting empty";
        return;
    }
    // Writing now would replace the only copy of the user's history.
    indexWritable_ = false;
    qCWarning(lcBox) << "unreadable box index (" << why << ") could not be moved aside:" << errnoText()
                     << "; the history is kept in memory only";
}

void BoxStore::start()
{
    if (started_)
        return;
    started_ = true;
    // The clipboard says when it changes: nothing wakes the program to ask.
    clipboard_.setOnChanged([this] { lookSoon(); });
    lookSoon(); // a copy made since the store was made
    scheduleExpiry();
    startScreenshotWatch();
    expire();
}

void BoxStore::lookSoon()
{
    // The change may be told from inside a write of our own, before the caller could mark it.
    if (lookQueued_)
        return;
    lookQueued_ = true;
    scheduler_.defer(this, [this] {
        lookQueued_ = false;
        pollClipboard();
    });
}

void BoxStore::scheduleExpiry()
{
    scheduler_.after(expiryInterval, this, [this] {
        expire();
        // A screenshot folder that did not exist yet, or a changed location, is picked up here.
        startScreenshotWatch();
        scheduleExpiry();
    });
}

void BoxStore::pause(double seconds)
{
    pausedUntil_ = wall_.now() + seconds;
}

void BoxStore::pollClipboard()
{
    // The content being read now is the newest the store knows of; a change meanwhile is looked
    // at once that read has landed.
    if (capturing_)
        return;
    const std::uint64_t count = clipboard_.changeCount();
    if (count == lastChange_)
        return;
    lastChange_ = count;
    if (!(wall_.now() > pausedUntil_))
        return;
    if (!settings_.boxOn())
        return;
    if (ignoreChange_ && count == *ignoreChange_)
        return;
    capturing_ = true;
    clipboard_.capture(this, {maxTextBytes, maxImageBytes}, [this](ClipboardContent content) {
        capturing_ = false;
        record(content);
        if (started_ && clipboard_.changeCount() != lastChange_)
            lookSoon();
    });
}

void BoxStore::record(const ClipboardContent& content)
{
    const QStringList& types = content.types;
    for (const QString& type : types)
        if (concealedTypes.contains(type))
            return;

    // A copied web address is text, not a file.
    QList<QUrl> files;
    for (const QUrl& u : content.urls)
        if (u.isLocalFile())
            files.push_back(u);
    if (!files.isEmpty()) {
        files = files.mid(0, maxFilesPerChange);
        QString signature = QStringLiteral("files:");
        for (const QUrl& f : files)
            signature += f.toString() + u'\n';
        if (isRetake(signature))
            return;
        remember(signature);
        for (const QUrl& f : files)
            if (isImage(f))
                addImageFile(f, BoxItem::Kind::image);
        return;
    }

    const std::optional<QString>& s = content.text;
    if (!s) {
        if (!content.image.isNull())
            recordImage(content.image, content.png);
        else if (content.textTooLong)
            qCInfo(lcBox) << "a copied text of more than" << maxTextBytes << "bytes is not recorded";
        return;
    }
    if (s->startsWith(QLatin1String("http")) && !s->contains(u' ') && !content.image.isNull()) {
        if (recordImage(content.image, content.png))
            return;
    }
    if (s->trimmed().isEmpty())
        return;
    // A huge text (a whole log, a data dump) would make every later index write as large.
    if (s->size() > maxTextBytes || s->toUtf8().size() > maxTextBytes) {
        qCInfo(lcBox) << "a copied text of" << s->size() << "characters is not recorded";
        return;
    }
    const QString signature = QStringLiteral("text:") + *s;
    if (isRetake(signature))
        return;
    remember(signature);
    addText(*s);
}

bool BoxStore::recordImage(const QImage& image, const QByteArray& png)
{
    if (image.isNull())
        return false;
    if (!png.isEmpty()) {
        recordEncodedImage(image, png);
        return true;
    }
    const QImage pixels = comparable(image);
    const QString signature = imageSignature(pixels);
    if (isRetake(signature))
        return true;
    pruneRecent();
    // The screenshot tool put its shot on the clipboard as well: the imported shot is the entry.
    for (const RecentImage& shot : recentShots_)
        if (shot.signature == signature)
            return true;
    if (!addImage(image, png))
        return false;
    remember(signature);
    recentClipImages_.push_back({items().front().id, wall_.now(), signature});
    return true;
}

void BoxStore::recordEncodedImage(const QImage& image, const QByteArray& png)
{
    // A screenshot's pixels take long to hash and its file long to reach the disk. The next
    // content waits for this one, so the entries keep the order of the copies.
    capturing_ = true;
    imageWork_.start([this, image, png] {
        const QString signature = imageSignature(comparable(image));
        const QString name = writeNewFile(dir_, QStringLiteral("png"), png);
        QMetaObject::invokeMethod(
            this,
            [this, signature, name, w = image.width(), h = image.height()] {
                capturing_ = false;
                if (name.isEmpty())
                    return;
                pruneRecent();
                bool known = isRetake(signature);
                // The screenshot tool put its shot on the clipboard as well: the imported shot
                // is the entry.
                for (const RecentImage& shot : recentShots_)
                    known = known || shot.signature == signature;
                if (known) {
                    QFile::remove(QDir(dir_).filePath(name));
                    return;
                }
                insertImage(name, w, h);
                remember(signature);
                recentClipImages_.push_back({items().front().id, wall_.now(), signature});
            },
            Qt::QueuedConnection);
    });
}

bool BoxStore::isRetake(const QString& signature) const
{
    return signature == lastSignature_ && wall_.now() - lastSignatureAt_ <= retakeWindow;
}

void BoxStore::remember(const QString& signature)
{
    lastSignature_ = signature;
    lastSignatureAt_ = wall_.now();
}

void BoxStore::pruneRecent()
{
    const double since = wall_.now() - shotMergeWindow;
    auto old = [since](const RecentImage& r) { return r.at < since; };
    std::erase_if(recentClipImages_, old);
    std::erase_if(recentShots_, old);
}

const QString& BoxStore::textKey(const BoxItem& item)
{
    auto it = textKeys_.find(item.id);
    if (it == textKeys_.end())
        it = textKeys_.insert(item.id, item.text->normalized(QString::NormalizationForm_C));
    return *it;
}

void BoxStore::addText(const QString& text)
{
    const QString key = text.normalized(QString::NormalizationForm_C);
    const QList<BoxItem>& list = items();
    int found = -1;
    for (int i = 0; i < list.size() && found < 0; ++i) {
        const BoxItem& item = list.at(i);
        if (item.kind == BoxItem::Kind::text && item.text && (*item.text == text || textKey(item) == key))
            found = i;
    }
    if (found >= 0) {
        items_.moveToFront(found, wall_.now());
    } else {
        BoxItem item{.id = QUuid::createUuid(),
                     .kind = BoxItem::Kind::text,
                     .text = text,
                     .file = {},
                     .date = wall_.now(),
                     .pinned = false,
                     .w = {},
                     .h = {}};
        textKeys_.insert(item.id, key);
        items_.insertFront(std::move(item));
    }
    trim();
    save();
}

bool BoxStore::addImage(const QImage& image, BoxItem::Kind kind)
{
    return addImage(image, {}, kind);
}

bool BoxStore::addImage(const QImage& image, QByteArray png, BoxItem::Kind)
{
    if (image.isNull())
        return false;
    if (png.isEmpty()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            qCWarning(lcBox) << "a clipboard image could not be encoded as PNG";
            return false;
        }
    }
    const QString name = writeNewFile(dir_, QStringLiteral("png"), png);
    if (name.isEmpty())
        return false;
    insertImage(name, image.width(), image.height());
    return true;
}

void BoxStore::insertImage(const QString& name, int w, int h)
{
    items_.insertFront({.id = QUuid::createUuid(),
                        .kind = BoxItem::Kind::image,
                        .text = {},
                        .file = name,
                        .date = wall_.now(),
                        .pinned = false,
                        .w = w,
                        .h = h});
    trim();
    save();
}

std::optional<BoxItem> BoxStore::addImageFile(const QUrl& url, BoxItem::Kind kind)
{
    if (!url.isLocalFile() || !isImage(url))
        return std::nullopt;
    const QString path = url.toLocalFile();
    const auto bytes = readRegularFile(path, maxFileBytes);
    if (!bytes) {
        qCInfo(lcBox) << "not imported (not a regular file of at most 256 MiB):" << path;
        return std::nullopt;
    }
    return importBytes(QFileInfo(path).suffix().toLower(), *bytes, kind);
}

std::optional<BoxItem> BoxStore::importBytes(const QString& extension, const QByteArray& bytes, BoxItem::Kind kind)
{
    const QString name = writeNewFile(dir_, extension, bytes);
    if (name.isEmpty())
        return std::nullopt;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    BoxItem item{.id = QUuid::createUuid(),
                 .kind = kind,
                 .text = {},
                 .file = name,
                 .date = wall_.now(),
                 .pinned = false,
                 .w = {},
                 .h = {}};
    if (size.isValid()) {
        item.w = size.width();
        item.h = size.height();
    }
    items_.insertFront(item);
    trim();
    save();
    if (kind == BoxItem::Kind::shot)
        emit shotSaved(item);
    return item;
}

void BoxStore::forget(const BoxItem& item)
{
    textKeys_.remove(item.id);
    removeFile(item);
}

void BoxStore::trim()
{
    QSet<QUuid> drop;
    int unpinned = 0;
    for (const BoxItem& item : items()) {
        if (item.pinned || ++unpinned <= maxUnpinned)
            continue;
        forget(item);
        drop.insert(item.id);
    }
    if (!drop.isEmpty())
        items_.removeWhere([&](const BoxItem& item) { return drop.contains(item.id); });
}

void BoxStore::expire()
{
    // A stored value a hand could have broken (negative, not a number) would drop every unpinned
    // entry, or none: the default hour holds instead.
    const double stored = settings_.keepHours();
    const double hours = std::isnan(stored) || stored < 0 ? 1.0 : stored;
    const double cutoff = wall_.now() + hours * -3600.0;
    auto old = [cutoff](const BoxItem& item) { return !item.pinned && item.date < cutoff; };
    bool any = false;
    for (const BoxItem& item : items()) {
        if (old(item)) {
            forget(item);
            any = true;
        }
    }
    if (!any)
        return;
    items_.removeWhere(old);
    save();
}

void BoxStore::save()
{
    if (!indexWritable_)
        return;
    writer_->submit(items(), std::exchange(unneeded_, {}));
}

void BoxStore::flush()
{
    writer_->flush();
}

bool BoxStore::copyToPasteboard(const BoxItem& item)
{
    if (item.text) {
        if (!clipboard_.setText(*item.text))
            return false;
        remember(QStringLiteral("text:") + *item.text);
    } else {
        const auto where = url(item);
        const auto bytes = where ? readRegularFile(where->toLocalFile(), maxFileBytes) : std::nullopt;
        const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
        if (image.isNull()) {
            qCWarning(lcBox) << "the entry's image is gone or unreadable; the clipboard is left as it was";
            return false;
        }
        if (!clipboard_.setImage(image))
            return false;
        remember(imageSignature(comparable(image)));
    }
    ignoreChange_ = clipboard_.changeCount();
    const int row = items_.indexOf(item);
    if (row >= 0) {
        items_.moveToFront(row, wall_.now());
        save();
    }
    return true;
}

void BoxStore::togglePin(const BoxItem& item)
{
    const int row = items_.indexOf(item);
    if (row < 0)
        return;
    items_.setPinned(row, !item.pinned);
    save();
}

void BoxStore::deleteItem(const BoxItem& item)
{
    const int row = items_.indexOf(item);
    if (row < 0)
        return;
    const BoxItem victim = item; // `item` may live in the list
    items_.removeAt(row);
    forget(victim);
    save();
}

void BoxStore::removeFile(const BoxItem& item)
{
    thumbs_.remove(item.id);
    const auto where = url(item);
    if (!where)
        return;
    if (indexWritable_)
        unneeded_ << where->toLocalFile(); // goes with the next save, once the index lets go of it
    else
        ::unlink(QFile::encodeName(where->toLocalFile()).constData());
}

void BoxStore::clearAll()
{
    for (const BoxItem& item : items())
        if (!item.pinned)
            forget(item);
    items_.removeWhere([](const BoxItem& item) { return !item.pinned; });
    save();
}

QImage BoxStore::thumbnail(const BoxItem& item)
{
    if (QImage cached = thumbs_.get(item.id); !cached.isNull())
        return cached;
    const auto where = url(item);
    if (!where)
        return {};
    thumbs_.request(item.id, [path = where->toLocalFile()] {
        auto bytes = readRegularFile(path, maxFileBytes);
        if (!bytes)
            return QImage();
        QBuffer buffer(&*bytes);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        constexpr int side = ThumbnailCache::side;
        if (size.isValid() && (size.width() > side || size.height() > side))
            reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
        return reader.read(); // the cache scales down a reader that ignored the scaled size
    });
    return {};
}

QMimeData* BoxStore::provider(const BoxItem& item) const
{
    auto* data = new QMimeData;
    if (item.text) {
        data->setText(*item.text);
    } else if (const auto where = url(item); where && QFileInfo(where->toLocalFile()).isFile()) {
        data->setUrls({*where});
        // Kept for the drag source; X11 drops carry no file name of their own.
        data->setProperty("suggestedName",
                          item.kind == BoxItem::Kind::shot ? QStringLiteral("لقطة شاشة") : QStringLiteral("صورة"));
    }
    return data;
}

std::optional<QUrl> BoxStore::url(const BoxItem& item) const
{
    if (!item.file || !BoxItem::isStoreFileName(*item.file))
        return std::nullopt;
    return QUrl::fromLocalFile(QDir(dir_).filePath(*item.file));
}

bool BoxStore::isImage(const QUrl& url)
{
    return BoxItem::imageExtensions().contains(QFileInfo(url.path()).suffix().toLower());
}

// ---- screenshots

QString BoxStore::screenshotFolder() const
{
    QString location = screenshotDefaults_.value("location").toString();
    if (location == u'~' || location.startsWith(QLatin1String("~/")))
        location = home_ + location.mid(1);
    if (!location.isEmpty() && QDir::isAbsolutePath(location))
        return QDir::cleanPath(location);
    const QString gnome = QDir(pictures_).filePath("Screenshots");
    return QFileInfo(gnome).isDir() ? gnome : QDir::cleanPath(pictures_);
}

void BoxStore::startScreenshotWatch()
{
    const QString folder = screenshotFolder();
    if (folder == watchedDir_ && shotWatch_.watching())
        return;
    // A burst of files makes one scan: the first event schedules it, the rest find it queued.
    const bool ok = shotWatch_.watch(folder, [this] {
        if (scanQueued_)
            return;
        scanQueued_ = true;
        scheduler_.after(scanDelay, this, [this] {
            scanQueued_ = false;
            scanShots();
        });
    });
    if (!ok) {
        // Not there yet (GNOME makes its folder at the first screenshot): the expiry tick retries.
        if (missingShotFolder_ != folder)
            qCInfo(lcBox) << "screenshot folder not watchable yet:" << folder;
        missingShotFolder_ = folder;
        watchedDir_.clear();
        return;
    }
    watchedDir_ = folder;
    missingShotFolder_.clear();
    // Screenshots saved while no watch was in place.
    scheduler_.after(scanDelay, this, [this] { scanShots(); });
}

void BoxStore::scanShots()
{
    if (!settings_.boxOn())
        return;
    if (watchedDir_.isEmpty())
        return;
    scanner_->request(watchedDir_);
    startScreenshotWatch();
}

void BoxStore::finishScans()
{
    scanner_->waitIdle();
    takeShots(std::numeric_limits<std::size_t>::max());
}

void BoxStore::takeShots(std::size_t max)
{
    std::vector<ShotScanner::Found> found = scanner_->take(max);
    for (const ShotScanner::Found& f : found)
        acceptShot(f);
}

void BoxStore::acceptShot(const ShotScanner::Found& found)
{
    BoxItem shot{.id = QUuid::createUuid(),
                 .kind = BoxItem::Kind::shot,
                 .text = {},
                 .file = found.file,
                 .date = wall_.now(),
                 .pinned = false,
                 .w = found.w,
                 .h = found.h};
    items_.insertFront(shot);
    trim();
    save();
    emit shotSaved(shot);
    pruneRecent();
    recentShots_.push_back({shot.id, wall_.now(), found.signature});
    // The same screenshot recorded from the clipboard a moment ago: one screenshot, one entry.
    for (auto it = recentClipImages_.begin(); it != recentClipImages_.end(); ++it) {
        if (it->signature != found.signature)
            continue;
        const auto row =
            std::find_if(items().begin(), items().end(), [&](const BoxItem& item) { return item.id == it->id; });
        if (row != items().end())
            deleteItem(*row);
        recentClipImages_.erase(it);
        break;
    }
}

// ---- ShotScanner

ShotScanner::ShotScanner(QString boxDir, double launched, std::function<void()> foundSome)
    : boxDir_(std::move(boxDir)), launched_(launched), foundSome_(std::move(foundSome))
{
    thread_ = std::thread([this] { run(); });
}

ShotScanner::~ShotScanner()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ShotScanner::request(const QString& folder)
{
    {
        std::lock_guard lock(mutex_);
        asked_ = folder;
    }
    wake_.notify_one();
}

std::vector<ShotScanner::Found> ShotScanner::take(std::size_t max)
{
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(max, found_.size());
    std::vector<Found> out(std::make_move_iterator(found_.begin()), std::make_move_iterator(found_.begin() + n));
    found_.erase(found_.begin(), found_.begin() + n);
    // What is left is handed over at a later turn, so the GUI thread keeps serving events between.
    if (!found_.empty() && foundSome_)
        foundSome_();
    return out;
}

void ShotScanner::waitIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return (!asked_ && !scanning_) || stopping_; });
}

void ShotScanner::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return asked_ || stopping_; });
        if (stopping_)
            break;
        const QString folder = std::move(*asked_);
        asked_.reset();
        scanning_ = true;
        lock.unlock();
        scan(folder);
        lock.lock();
        scanning_ = false;
        idle_.notify_all();
    }
    scanning_ = false;
    idle_.notify_all();
}

void ShotScanner::scan(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return;
    const QStringList names = dir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        std::optional<Found> found = examine(folder, name);
        if (!found)
            continue;
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            first = found_.empty();
            found_.push_back(std::move(*found));
        }
        if (first && foundSome_)
            foundSome_();
    }
}

std::optional<ShotScanner::Found> ShotScanner::examine(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    if (!BoxStore::isImage(QUrl::fromLocalFile(path)) || seen_.contains(path) || !isScreenshot(folder, name))
        return std::nullopt;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    const Stamp stamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      quint64(st.st_ino)};
    if (const auto it = turnedDown_.constFind(path); it != turnedDown_.cend() && *it == stamp)
        return std::nullopt; // examined as it is now already
    auto turnDown = [&] {
        turnedDown_.insert(path, stamp);
        return std::nullopt;
    };
    const std::optional<double> created = creationDate(path);
    if (!created || !(*created > launched_))
        return turnDown();
    const auto bytes = readRegularFile(path, BoxStore::maxFileBytes);
    if (!bytes)
        return turnDown();
    // Still being written by a tool that does not write in one go: its next write changes the
    // stamp and brings it back.
    const QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        return turnDown();
    seen_.insert(path);
    turnedDown_.remove(path);
    const QString extension = QFileInfo(path).suffix().toLower();
    const QString file = writeNewFile(boxDir_, extension, *bytes);
    if (file.isEmpty())
        return std::nullopt; // remembered as seen: a copy that failed is not tried again
    return Found{path, file, image.width(), image.height(), imageSignature(comparable(image))};
}

} // namespace brixol
