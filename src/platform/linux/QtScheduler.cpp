#include "platform/linux/QtScheduler.h"

#include <QMetaObject>
#include <QTimer>

#include <cmath>

namespace brixol {

void QtScheduler::defer(QObject* owner, std::function<void()> job)
{
    QMetaObject::invokeMethod(owner, std::move(job), Qt::QueuedConnection);
}

void QtScheduler::after(double seconds, QObject* owner, std::function<void()> job)
{
    const int ms = int(std::lround(std::max(0.0, seconds) * 1000));
    QTimer::singleShot(ms, Qt::PreciseTimer, owner, std::move(job));
}

} // namespace brixol
