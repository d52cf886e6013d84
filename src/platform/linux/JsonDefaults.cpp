#include "platform/linux/JsonDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brixol {

Q_LOGGING_CATEGORY(lcDefaults, "brixol.defaults")

JsonDefaults::JsonDefaults(QString path, QHash<QString, QString> ownFiles) : path_(std::move(path))
{
    for (auto it = ownFiles.cbegin(); it != ownFiles.cend(); ++it)
        own_.insert(it.key(), OwnFile{it.value(), std::nullopt, false});
    writer_.setMaxThreadCount(1);
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    QObject::connect(&flushTimer_, &QTimer::timeout, [this] { flush(); });
    load();
}

JsonDefaults::~JsonDefaults()
{
    sync();
}

namespace {

// A preference file is a small regular file. Anything else in its place (a FIFO, a device, a link
// to one, a huge file) is not read at all: opened without blocking, checked, and set aside.
std::optional<QByteArray> readPreferenceFile(const QString& path, qint64 maxSize)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> out;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxSize) {
        QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool ended = false; // a file grown since fstat never reaches its end here
        while (filled < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ended = n == 0;
                break;
            }
            filled += n;
        }
        if (ended && filled <= maxSize) {
            bytes.truncate(filled);
            out = std::move(bytes);
        }
    }
    ::close(fd);
    return out;
}

// Keep what the user had: move an unreadable file aside instead of overwriting it.
void setAside(const QString& path)
{
    const QString aside = path + ".unreadable-" + QString::number(QDateTime::currentSecsSinceEpoch());
    QFile::rename(path, aside);
    qCWarning(lcDefaults) << "unreadable preferences" << path << "moved to" << aside << "; starting from defaults";
}

bool exists(const QString& path)
{
    struct stat link {};
    return ::lstat(QFile::encodeName(path).constData(), &link) == 0;
}

} // namespace

void JsonDefaults::load()
{
    if (exists(path_)) {
        QJsonParseError error{};
        QJsonDocument doc;
        const std::optional<QByteArray> bytes = readPreferenceFile(path_, maxFileSize);
        if (bytes)
            doc = QJsonDocument::fromJson(*bytes, &error);
        if (bytes && error.error == QJsonParseError::NoError && doc.isObject()) {
            values_ = doc.object();
        } else {
            setAside(path_);
            unreadable_ = true;
        }
    }
    for (auto it = own_.begin(); it != own_.end(); ++it)
        loadOwnFile(it.key(), it.value());
}

void JsonDefaults::loadOwnFile(const QString& key, OwnFile& file)
{
    // A value still inside the JSON file (written before the key had a file of its own) moves to
    // its own file at the next flush, unless that file already exists: the file is newer.
    const QJsonValue inline_ = values_.take(key);
    const bool moved = !inline_.isUndefined();
    if (!exists(file.path)) {
        if (moved) // kept as it was, whatever its type: the store's load rules judge it
            values_.insert(key, inline_);
        return;
    }
    dirty_ = dirty_ || moved;
    const std::optional<QByteArray> bytes = readPreferenceFile(file.path, maxOwnFileSize);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text;
    if (bytes)
        text = utf8.decode(*bytes);
    if (!bytes || utf8.hasError()) {
        setAside(file.path);
        return;
    }
    file.text = std::move(text);
}

QJsonValue JsonDefaults::value(const QString& key) const
{
    if (const auto it = own_.constFind(key); it != own_.cend() && it->text)
        return *it->text;
    return values_.value(key);
}

void JsonDefaults::setValue(const QString& key, const QJsonValue& value)
{
    if (const auto it = own_.find(key); it != own_.end()) {
        const bool inline_ = values_.contains(key);
        values_.remove(key);
        if (value.isString()) {
            it->text = value.toString();
            it->dirty = true;
            changed(inline_);
            return;
        }
        // Anything but text stays in the JSON file; the own file goes.
        if (it->text) {
            it->text.reset();
            it->dirty = true;
        }
    }
    values_.insert(key, value);
    changed();
}

void JsonDefaults::setString(const QString& key, const QString& value)
{
    const auto it = own_.find(key);
    if (it == own_.end()) {
        setValue(key, value);
        return;
    }
    // Shared, not copied: a long script is typed into a key at a time. The settings file is not
    // written again for it (with its wait for the disk) unless it held the key.
    const bool inline_ = values_.contains(key);
    values_.remove(key);
    it->text = value;
    it->dirty = true;
    changed(inline_);
}

void JsonDefaults::remove(const QString& key)
{
    if (const auto it = own_.find(key); it != own_.end() && it->text) {
        it->text.reset();
        it->dirty = true;
        changed(false);
    }
    if (values_.contains(key)) {
        values_.remove(key);
        changed();
    }
}

QStringList JsonDefaults::keys() const
{
    QStringList out = values_.keys();
    for (auto it = own_.cbegin(); it != own_.cend(); ++it)
        if (it->text)
            out << it.key();
    out.sort();
    return out;
}

void JsonDefaults::keepCopy()
{
    if (copied_ || !exists(path_))
        return;
    copied_ = true;
    const QString copy = path_ + ".before-reset-" + QString::number(QDateTime::currentSecsSinceEpoch());
    if (QFile::copy(path_, copy))
        qCWarning(lcDefaults) << "the preferences as they were are kept in" << copy;
    else
        qCWarning(lcDefaults) << "could not keep a copy of" << path_ << "in" << copy;
}

void JsonDefaults::changed(bool json)
{
    dirty_ = dirty_ || json;
    if (QCoreApplication::instance())
        flushTimer_.start();
    else
        flush();
}

bool JsonDefaults::flush()
{
    flushTimer_.stop();
    for (auto it = own_.begin(); it != own_.end(); ++it) {
        if (it->dirty) {
            it->dirty = false;
            write(it->path, it->text);
        }
    }
    if (!dirty_)
        return true;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDefaults) << "cannot write" << path_ << file.errorString();
        return false;
    }
    file.write(QJsonDocument(values_).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qCWarning(lcDefaults) << "cannot write" << path_ << file.errorString();
        return false;
    }
    dirty_ = false;
    return true;
}

bool JsonDefaults::sync()
{
    const bool ok = flush();
    writer_.waitForDone();
    return ok;
}

void JsonDefaults::write(const QString& path, const std::optional<QString>& text)
{
    QMutexLocker lock(&writeMutex_);
    pendingWrites_.insert(path, text);
    if (writing_)
        return;
    writing_ = true;
    writer_.start([this] { drainWrites(); });
}

// On the writer's thread: the newest text of each path, until none is left.
void JsonDefaults::drainWrites()
{
    for (;;) {
        QString path;
        std::optional<QString> text;
        {
            QMutexLocker lock(&writeMutex_);
            if (pendingWrites_.isEmpty()) {
                writing_ = false;
                return;
            }
            const auto first = pendingWrites_.begin();
            path = first.key();
            text = first.value();
            pendingWrites_.erase(first);
        }
        if (!text) {
            if (QFile::exists(path) && !QFile::remove(path))
                qCWarning(lcDefaults) << "cannot remove" << path;
            continue;
        }
        const QByteArray bytes = text->toUtf8();
        if (bytes.size() > maxOwnFileSize) {
            // It would not be read back: the file on disk keeps the last text that fits.
            qCWarning(lcDefaults) << "not written:" << bytes.size() << "bytes are more than" << path << "may hold";
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            qCWarning(lcDefaults) << "cannot write" << path << file.errorString();
    }
}

} // namespace brixol
