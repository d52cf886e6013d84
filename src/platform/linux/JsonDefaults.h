#pragma once

#include "platform/UserDefaults.h"

#include <QJsonObject>
#include <QTimer>

namespace brixol {

// A preference domain kept as one JSON object in a file. Values keep their JSON type. Changes
// are in the domain at once and reach the disk on the next turn of the event loop (coalesced),
// atomically, and at the latest when the domain is destroyed.
class JsonDefaults final : public UserDefaults {
public:
    explicit JsonDefaults(QString path);
    ~JsonDefaults() override;

    QJsonValue value(const QString& key) const override;
    void setValue(const QString& key, const QJsonValue& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;

    // Writes pending changes now; false when the file could not be written.
    bool flush();
    QString path() const { return path_; }

    // A file larger than this, or not a regular file at all, is treated as unreadable.
    static constexpr qint64 maxFileSize = 1 << 20;

private:
    void load();
    void changed();

    QString path_;
    QJsonObject values_;
    bool dirty_ = false;
    QTimer flushTimer_;
};

} // namespace brixol
