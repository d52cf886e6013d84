#include "box/ThumbnailCache.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace brixol {

ThumbnailCache::ThumbnailCache(qint64 bound, QObject* parent) : QObject(parent), bound_(bound)
{
    // Up to three decoders keep a screenful of new screenshots within a second and leave half the
    // processors to everything else.
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 3));
    pool_.setExpiryTimeout(5000);
    // Beneath the GUI thread: the panel's frames come first.
    pool_.setThreadPriority(QThread::LowPriority);
}

ThumbnailCache::~ThumbnailCache()
{
    pool_.clear();
    pool_.waitForDone();
}

QImage ThumbnailCache::get(const QUuid& id)
{
    const auto it = index_.constFind(id);
    if (it == index_.constEnd())
        return {};
    entries_.splice(entries_.begin(), entries_, *it);
    return entries_.front().image;
}

void ThumbnailCache::request(const QUuid& id, Decode decode)
{
    if (index_.contains(id) || pending_.contains(id) || failed_.contains(id))
        return;
    const quint64 token = nextToken_++;
    pending_.insert(id, token);
    pool_.start([this, id, token, decode = std::move(decode)] {
        QImage image = fit(decode());
        QMetaObject::invokeMethod(
            this, [this, id, token, image = std::move(image)] { finish(id, token, image); }, Qt::QueuedConnection);
    });
}

void ThumbnailCache::finish(const QUuid& id, quint64 token, const QImage& image)
{
    const auto it = pending_.constFind(id);
    if (it == pending_.constEnd() || *it != token)
        return; // removed while it was decoded
    pending_.erase(it);
    if (image.isNull()) {
        failed_.insert(id);
        return;
    }
    const qint64 size = image.sizeInBytes();
    if (size > bound_)
        return;
    evictTo(bound_ - size);
    entries_.push_front({id, image, size});
    index_.insert(id, entries_.begin());
    bytes_ += size;
    emit ready(id);
}

void ThumbnailCache::evictTo(qint64 budget)
{
    while (bytes_ > budget && !entries_.empty()) {
        bytes_ -= entries_.back().bytes;
        index_.remove(entries_.back().id);
        entries_.pop_back();
    }
}

void ThumbnailCache::remove(const QUuid& id)
{
    pending_.remove(id);
    failed_.remove(id);
    const auto it = index_.constFind(id);
    if (it == index_.constEnd())
        return;
    bytes_ -= (*it)->bytes;
    entries_.erase(*it);
    index_.erase(it);
}

void ThumbnailCache::waitForDecodes()
{
    pool_.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QImage ThumbnailCache::fit(QImage image)
{
    if (image.isNull() || (image.width() <= side && image.height() <= side))
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace brixol
