#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

#include <functional>
#include <list>

namespace brixol {

// Thumbnails of the box's images, decoded on worker threads and kept while they fit in a byte
// budget: the least recently used go first when a new one would exceed it. A decode never runs on
// the GUI thread, so a grid of large screenshots opens and scrolls without waiting for files.
class ThumbnailCache final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 defaultBound = qint64(32) << 20;
    // The longest side of a thumbnail, in pixels.
    static constexpr int side = 220;

    using Decode = std::function<QImage()>;

    explicit ThumbnailCache(qint64 bound = defaultBound, QObject* parent = nullptr);
    ~ThumbnailCache() override; // waits for the decodes under way; their results are dropped

    // The thumbnail when it is cached (and it becomes the most recently used), else null.
    QImage get(const QUuid& id);
    // Decodes on a worker unless the thumbnail is cached, already under way, or failed before;
    // `ready` follows on the GUI thread when it succeeded.
    void request(const QUuid& id, Decode decode);
    // Forgets the thumbnail at once; a decode under way for it is dropped when it ends.
    void remove(const QUuid& id);
    // Waits until no decode is under way and their results are in (for tests and benchmarks).
    void waitForDecodes();

    qint64 bytes() const { return bytes_; }
    qint64 bound() const { return bound_; }
    int count() const { return int(entries_.size()); }
    int pending() const { return int(pending_.size()); }

    // Scales `image` down so that neither side exceeds `side`.
    static QImage fit(QImage image);

signals:
    void ready(const QUuid& id);

private:
    struct Entry {
        QUuid id;
        QImage image;
        qint64 bytes;
    };
    void finish(const QUuid& id, quint64 token, const QImage& image);
    void evictTo(qint64 budget);

    const qint64 bound_;
    qint64 bytes_ = 0;
    std::list<Entry> entries_; // most recently used first
    QHash<QUuid, std::list<Entry>::iterator> index_;
    QHash<QUuid, quint64> pending_; // id -> token of the decode under way
    QSet<QUuid> failed_;
    quint64 nextToken_ = 1;
    QThreadPool pool_;
};

} // namespace brixol
