#include "platform/linux/JsonDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brixol {

Q_LOGGING_CATEGORY(lcDefaults, "brixol.defaults")

JsonDefaults::JsonDefaults(QString path) : path_(std::move(path))
{
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    QObject::connect(&flushTimer_, &QTimer::timeout, [this] { flush(); });
    load();
}

JsonDefaults::~JsonDefaults()
{
    flush();
}

namespace {

// A preference file is a small regular file. Anything else in its place (a FIFO, a device, a link
// to one, a huge file) is not read at all: opened without blocking, checked, and set aside.
std::optional<QByteArray> readPreferenceFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> out;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= JsonDefaults::maxFileSize) {
        QByteArray bytes(qsizetype(JsonDefaults::maxFileSize) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool ended = false; // a file grown past the limit since fstat never reaches its end here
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
        if (ended) {
            bytes.truncate(filled);
            out = std::move(bytes);
        }
    }
    ::close(fd);
    return out;
}

} // namespace

void JsonDefaults::load()
{
    struct stat link {};
    if (::lstat(QFile::encodeName(path_).constData(), &link) != 0)
        return;
    QJsonParseError error{};
    QJsonDocument doc;
    const std::optional<QByteArray> bytes = readPreferenceFile(path_);
    if (bytes)
        doc = QJsonDocument::fromJson(*bytes, &error);
    if (bytes && error.error == QJsonParseError::NoError && doc.isObject()) {
        values_ = doc.object();
        return;
    }
    // Keep what the user had: move the unreadable file aside instead of overwriting it.
    const QString aside = path_ + ".unreadable-" + QString::number(QDateTime::currentSecsSinceEpoch());
    QFile::rename(path_, aside);
    qCWarning(lcDefaults) << "unreadable preferences" << path_ << "moved to" << aside << "; starting from defaults";
}

QJsonValue JsonDefaults::value(const QString& key) const
{
    return values_.value(key);
}

void JsonDefaults::setValue(const QString& key, const QJsonValue& value)
{
    values_.insert(key, value);
    changed();
}

void JsonDefaults::remove(const QString& key)
{
    if (values_.contains(key)) {
        values_.remove(key);
        changed();
    }
}

QStringList JsonDefaults::keys() const
{
    return values_.keys();
}

void JsonDefaults::changed()
{
    dirty_ = true;
    if (QCoreApplication::instance())
        flushTimer_.start();
    else
        flush();
}

bool JsonDefaults::flush()
{
    flushTimer_.stop();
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

} // namespace brixol
