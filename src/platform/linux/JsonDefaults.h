#pragma once

#include "platform/UserDefaults.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QThreadPool>
#include <QTimer>

#include <optional>

namespace brixol {

// A preference domain kept as one JSON object in a file. Values keep their JSON type. Changes
// are in the domain at once and reach the disk on the next turn of the event loop (coalesced),
// atomically, and at the latest when the domain is destroyed.
//
// A long text (the teleprompter's script) would make the small file large and slow to rewrite at
// every keystroke: such keys are named with a file of their own, which holds the text as it is
// (UTF-8) and is written by a worker thread, the newest text winning.
class JsonDefaults final : public UserDefaults {
public:
    // `ownFiles`: key -> the path of the file that holds that key's string value.
    explicit JsonDefaults(QString path, QHash<QString, QString> ownFiles = {});
    ~JsonDefaults() override;

    QJsonValue value(const QString& key) const override;
    void setValue(const QString& key, const QJsonValue& value) override;
    void remove(const QString& key) override;
    void setString(const QString& key, const QString& value) override;
    QStringList keys() const override;
    bool unreadableAtOpen() const override { return unreadable_; }
    void keepCopy() override;

    // Writes pending changes of the JSON file now and hands the own files to the writer; false
    // when the JSON file could not be written.
    bool flush();
    // flush(), then waits until the own files are on disk too.
    bool sync();
    QString path() const { return path_; }

    // A file larger than this, or not a regular file at all, is treated as unreadable.
    static constexpr qint64 maxFileSize = 1 << 20;
    // The same for a key's own file. A value whose UTF-8 is larger is never written.
    static constexpr qint64 maxOwnFileSize = 4 << 20;

private:
    struct OwnFile {
        QString path;
        std::optional<QString> text; // absent: the key is not set
        bool dirty = false;
    };

    void load();
    void loadOwnFile(const QString& key, OwnFile& file);
    // Schedules a flush; `json`: the settings file itself changed, not only a file of its own.
    void changed(bool json = true);
    void write(const QString& path, const std::optional<QString>& text);
    void drainWrites();

    QString path_;
    QJsonObject values_;
    QHash<QString, OwnFile> own_;
    bool dirty_ = false;
    bool unreadable_ = false;
    bool copied_ = false;
    QTimer flushTimer_;

    // The own files' writer: the newest text per path, written in turn on one worker thread.
    QMutex writeMutex_;
    QHash<QString, std::optional<QString>> pendingWrites_;
    bool writing_ = false;
    QThreadPool writer_;
};

} // namespace brixol
