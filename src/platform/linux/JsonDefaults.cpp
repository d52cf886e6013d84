#include "platform/linux/JsonDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>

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

void JsonDefaults::load()
{
    QFile file(path_);
    if (!file.exists())
        return;
    QJsonParseError error{};
    QJsonDocument doc;
    if (file.open(QIODevice::ReadOnly))
        doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (file.isOpen() && error.error == QJsonParseError::NoError && doc.isObject()) {
        values_ = doc.object();
        return;
    }
    // Keep what the user had: move the unreadable file aside instead of overwriting it.
    const QString aside = path_ + ".unreadable-" + QString::number(QDateTime::currentSecsSinceEpoch());
    file.close();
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
